/*
 * Builds the audio and Bluetooth sheet from three widget types. OutputRow paints one output as a
 * clickable row, BluetoothRow lays out one paired device, and DevicesSheet assembles both lists
 * from AppModel. The sheet reads again when shown and on each SheetPoll tick: refresh calls
 * refreshDevices, then reads the default output ID, and showSelection marks the row whose device
 * id equals that ID. Model signals drive showOutputs and showBluetooth. Each rebuilds its rows
 * only when the model's vector differs from the copy it last showed, so a poll that finds nothing
 * new leaves the existing widgets in place.
 */
#include "ui/sheets/DevicesSheet.h"

#include "app/model/AppModel.h"
#include "ui/components/InfoNote.h"
#include "ui/components/LimitedText.h"
#include "ui/components/RowDivider.h"
#include "ui/components/SettingsGroup.h"
#include "ui/components/SheetActions.h"
#include "ui/components/SheetHeading.h"
#include "ui/components/Surface.h"
#include "ui/components/SymbolBadge.h"
#include "ui/components/Text.h"
#include "ui/sheets/SheetSupport.h"
#include "ui/style/Shapes.h"
#include "ui/style/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vantermoor::ui {

namespace {

// Keys looked up in the model's busy() set. The first marks a read of the paired list in progress
// and the second a connection in progress; bluetoothState and showBluetooth read them.
const QString kBluetoothList = QStringLiteral("bluetooth-list");
const QString kBluetooth = QStringLiteral("bluetooth");

QLabel *sectionCaption(const QString &text) { return makeText(text, QuickStyle::font(12, QFont::Medium)); }

} // namespace

// MARK: Output row

OutputRow::OutputRow(AudioDeviceInfo device, QWidget *parent) : HoverButton(parent), m_device(std::move(device)) {
    // Starts as the plain name; setSelected adds the selected suffix only while this row shows the
    // default output.
    setAccessibleName(m_device.name);
    setFont(QuickStyle::font(fontSize));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void OutputRow::setSelected(bool selected) {
    // Returns early on no change, so the showSelection call after every poll does no tool-tip work
    // and no repaint for rows whose mark is unchanged.
    if (selected == m_selected) return;
    m_selected = selected;
    setAccessibleName(selected ? m_device.name + QStringLiteral("，已选择") : m_device.name);
    // The check mark takes room from the name.
    offerWholeName();
    update();
}

QSize OutputRow::sizeHint() const {
    const QFontMetricsF metrics(font());
    // The line is the taller of the font and the symbol, so a small font still leaves room for the
    // glyphs.
    const qreal line = std::max(metrics.height(), symbolSide(fontSize));
    // The width hint gives the name no room of its own: 2 × 16 padding + 20 frame + 2 × 12 spacing
    // + one check mark side. The name takes whatever width the layout gives beyond that.
    const qreal width = 2 * padding + symbolFrame + spacing + spacing + symbolSide(fontSize);
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(2 * padding + line)));
}

// Only the paddings and the symbol frame, 2 × 16 + 20 = 52 px. The row may shrink below its hint,
// and nameRect then squeezes the name to nothing.
QSize OutputRow::minimumSizeHint() const { return QSize(2 * padding + symbolFrame, sizeHint().height()); }

QRectF OutputRow::nameRect(const QRectF &box) const {
    const QRectF content = box.adjusted(padding, padding, -padding, -padding);
    qreal right = content.right();
    // Room for the check mark and its spacing is taken only while selected, so an unselected row
    // gives that width to the name.
    if (m_selected) right -= symbolSide(fontSize) + spacing;
    const qreal left = content.left() + symbolFrame + spacing;
    // Clamped at zero, so a row narrower than its fixed parts yields an empty rect instead of a
    // negative width.
    return QRectF(left, content.top(), std::max<qreal>(0, right - left), content.height());
}

void OutputRow::resizeEvent(QResizeEvent *event) {
    HoverButton::resizeEvent(event);
    // A new width can change whether the name is cut, so the tool tip is decided again.
    offerWholeName();
}

void OutputRow::offerWholeName() {
    // Measures the name against the same width paintEvent uses, so the tool tip appears exactly
    // when the painted name is cut.
    LimitedText::offerWhole(*this, m_device.name, LimitedText::oneLine(m_device.name, font(), nameRect(rect()).width()).cut);
}

void OutputRow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QPalette &colours = palette();
    const QRectF box = rect();
    // The band of the chosen row keeps to the rounded card the row sits on.
    if (m_selected) {
        painter.save();
        // The clip is the rounded outline of the Surface two levels up, mapped into this row's
        // coordinates. If no Surface is there, the band fills the whole row unclipped.
        if (const auto *card = qobject_cast<const Surface *>(parentWidget() ? parentWidget()->parentWidget() : nullptr)) {
            painter.setClipPath(continuousRoundedRect(QRectF(card->rect()).translated(-mapTo(card, QPoint(0, 0))), Surface::radius));
        }
        // Filled before QuietButtonStyle::paint runs, so whatever that paints lies over the band.
        // save/restore keeps the clip from reaching the button layer.
        painter.fillRect(box, QuickStyle::withOpacity(QuickStyle::accent(colours), 0.06));
        painter.restore();
    }
    QuietButtonStyle::paint(painter, box, colours, state(), [&](QPainter &layer) {
        const qreal glyph = symbolSide(fontSize);
        const QRectF content = box.adjusted(padding, padding, -padding, -padding);
        const qreal middle = content.center().y();
        // The speaker glyph is centred in the fixed symbolFrame, so the name starts at the same x
        // on every row whatever the glyph's side.
        paintSymbol(layer, QRectF(content.left() + (symbolFrame - glyph) / 2, middle - glyph / 2, glyph, glyph), QStringLiteral("speaker.wave.2"),
                    QuickStyle::primary(colours));
        if (m_selected) {
            // Right-aligned in the content box, in the space nameRect withholds from the name
            // while selected.
            paintSymbol(layer, QRectF(content.right() - glyph, middle - glyph / 2, glyph, glyph), QStringLiteral("checkmark"),
                        QuickStyle::accent(colours));
        }
        // Verbatim: no mnemonics, no markup; a name too long for the row ends in an ellipsis.
        const QRectF name = nameRect(box);
        LimitedText::paint(layer, name, LimitedText::oneLine(m_device.name, font(), name.width()), QuickStyle::primary(colours));
    });
}

// MARK: Bluetooth row

BluetoothRow::BluetoothRow(BluetoothInfo device, QWidget *parent) : QWidget(parent), m_device(std::move(device)) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    // 32 px badge; its second argument follows the connected flag.
    row->addWidget(new SymbolBadge(QStringLiteral("headphones"), m_device.connected, 32), 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout();
    column->setSpacing(4);
    column->addWidget(makeName(m_device.name, QuickStyle::font(13)));
    const QString status = m_device.connected ? QStringLiteral("已连接") : QStringLiteral("未连接");
    column->addWidget(makeText(status, QuickStyle::font(11), Tone::secondary));
    row->addLayout(column, 1);

    // Only a device that is not connected gets a button. For a connected one, connectButton()
    // stays null and showBluetooth skips it.
    if (m_device.connected) {
        row->addWidget(makeText(QStringLiteral("已连接"), QuickStyle::font(12), Tone::secondary), 0, Qt::AlignVCenter);
    } else {
        m_connect = new QPushButton(QStringLiteral("连接"));
        row->addWidget(m_connect, 0, Qt::AlignVCenter);
        // The row does not connect anything itself; it only reports its device id to whoever
        // listens.
        connect(m_connect, &QPushButton::clicked, this, [this] { emit connectRequested(m_device.id); });
    }
}

// MARK: Sheet

DevicesSheet::DevicesSheet(AppModel &model, SheetRoute, QWidget *parent) : QWidget(parent), m_model(model) {
    QVBoxLayout *column = sheetColumn(this);
    column->addWidget(new SheetHeading(QStringLiteral("音频与蓝牙设备"), QStringLiteral("headphones"), QStringLiteral("选择音频输出，或连接已配对的蓝牙设备。")));
    column->addWidget(sectionCaption(QStringLiteral("音频输出")));

    m_noOutputs = makeText(QStringLiteral("没有可用的音频输出设备"), QuickStyle::font(13), Tone::secondary);
    m_noOutputs->setAlignment(Qt::AlignCenter);
    m_noOutputs->setContentsMargins(20, 20, 20, 20);
    // The empty-state label is the group's first row. Output rows are added after it, and
    // showOutputs toggles only its visibility.
    m_outputs = new SettingsGroup({m_noOutputs});
    column->addWidget(m_outputs);

    column->addWidget(bluetoothSection());
    m_actions = new SheetActions(model, QStringLiteral("完成"));
    column->addWidget(m_actions);

    // Each tick refreshes the outputs. It reloads Bluetooth, passing false, only once the model
    // records that it was asked for; the button click passes true instead.
    m_poll = new SheetPoll(model, this, std::chrono::milliseconds(pollMilliseconds), [this] {
        refresh();
        if (m_model.bluetoothRequested()) m_model.loadBluetooth(false);
    });

    // Filled once before the signals are connected, so the sheet shows the model's current lists
    // at once.
    showOutputs();
    showBluetooth();
    connect(&model, &AppModel::devicesChanged, this, &DevicesSheet::showOutputs);
    // The Bluetooth area depends on the list, the requested flag and the busy set, so any of the
    // three signals redraws it.
    for (auto change : {&AppModel::bluetoothChanged, &AppModel::bluetoothRequestedChanged, &AppModel::busyChanged}) {
        connect(&model, change, this, &DevicesSheet::showBluetooth);
    }
}

QWidget *DevicesSheet::bluetoothSection() {
    auto *section = new QWidget();
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);

    auto *header = new QHBoxLayout();
    header->addWidget(sectionCaption(QStringLiteral("已配对的蓝牙设备")));
    header->addStretch(1);
    m_showBluetooth = new QPushButton(QStringLiteral("显示蓝牙设备"));
    // After this call the model's bluetoothRequested flag hides the button (see showBluetooth),
    // and polls take the reloading over.
    connect(m_showBluetooth, &QPushButton::clicked, this, [this] { m_model.loadBluetooth(true); });
    header->addWidget(m_showBluetooth);
    column->addLayout(header);

    m_loading = progressLine(QStringLiteral("正在读取…"));
    column->addWidget(m_loading);

    // The list grows up to bluetoothListMaximumHeight (180 px) and scrolls beyond it.
    m_bluetoothScroll = new SheetScroll(bluetoothListMaximumHeight);
    // A card scrolled under the view's edge keeps its rounded corners.
    roundCorners(m_bluetoothScroll, Surface::radius);
    column->addWidget(m_bluetoothScroll);

    // The note's text is empty here; showBluetooth sets it for whichever empty state applies.
    m_bluetoothNote = new InfoNote(QString(), QStringLiteral("info.circle"), false);
    column->addWidget(m_bluetoothNote);
    return section;
}

void DevicesSheet::refresh() {
    m_model.refreshDevices();
    readOutput();
}

void DevicesSheet::readOutput() {
    // An empty optional, when no ID could be read, leaves every row unmarked.
    m_outputID = m_model.defaultOutputID();
    showSelection();
}

void DevicesSheet::choose(std::uint32_t id) {
    m_model.chooseOutput(id);
    // The mark follows the system, not the click.
    readOutput();
}

void DevicesSheet::showOutputs() {
    const std::vector<AudioDeviceInfo> &devices = m_model.devices();
    // Set before the equality check, so the empty label stays right even on an unchanged list.
    m_noOutputs->setVisible(devices.empty());
    // An unchanged list keeps its rows, so a poll rebuilds nothing.
    if (devices == m_shownOutputs) return;
    m_shownOutputs = devices;
    dropRows(m_outputRows);
    for (const AudioDeviceInfo &device : devices) {
        auto *row = new OutputRow(device);
        // The id is captured by value, so the slot does not depend on the row it came from.
        connect(row, &QAbstractButton::clicked, this, [this, id = device.id] { choose(id); });
        m_outputs->addRow(row);
        m_outputRows << row;
    }
    // New rows start unselected, so the mark is applied again from the last ID read.
    showSelection();
}

void DevicesSheet::showSelection() {
    for (OutputRow *row : std::as_const(m_outputRows)) row->setSelected(m_outputID && *m_outputID == row->device().id);
}

DevicesSheet::BluetoothState DevicesSheet::bluetoothState() const {
    // The order decides the state. A read in progress wins even over a held list, so with the list
    // key busy and three devices held the state is loading, and the list is hidden until the read
    // ends.
    if (m_model.busy().contains(kBluetoothList)) return BluetoothState::loading;
    if (!m_model.bluetooth().empty()) return BluetoothState::list;
    return m_model.bluetoothRequested() ? BluetoothState::requestedNoneFound : BluetoothState::notRequested;
}

void DevicesSheet::showBluetooth() {
    const BluetoothState state = bluetoothState();
    // Tied to the requested flag, not to the state, so the button stays hidden through every later
    // state once requested.
    m_showBluetooth->setVisible(!m_model.bluetoothRequested());
    m_loading->setVisible(state == BluetoothState::loading);
    m_bluetoothScroll->setVisible(state == BluetoothState::list);
    // The note serves both empty states; only its text differs.
    m_bluetoothNote->setVisible(state == BluetoothState::requestedNoneFound || state == BluetoothState::notRequested);
    m_bluetoothNote->textLabel()->setText(state == BluetoothState::requestedNoneFound ? QStringLiteral("未找到已配对的蓝牙设备，列表会自动更新。")
                                                                                       : QStringLiteral("按需显示已配对设备，首次使用可能出现蓝牙访问提示。"));

    const std::vector<BluetoothInfo> &devices = m_model.bluetooth();
    if (devices != m_shownBluetooth) {
        m_shownBluetooth = devices;
        // Only the pointers are dropped here; the row widgets go with the old content below.
        m_bluetoothRows.clear();
        auto *content = new QWidget();
        auto *rows = new QVBoxLayout(content);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (const BluetoothInfo &device : devices) {
            // A divider goes before every row but the first, so n devices get n − 1 dividers.
            if (!m_bluetoothRows.isEmpty()) rows->addWidget(new RowDivider());
            auto *row = new BluetoothRow(device);
            // The row's id goes straight to the model's connect.
            connect(row, &BluetoothRow::connectRequested, this, [this](const QString &id) { m_model.connect(id); });
            rows->addWidget(row);
            m_bluetoothRows << row;
        }
        // The old card is hidden and deleted after the current event, since this runs from model
        // signals that a click on one of its own rows may have set off.
        if (QWidget *old = m_bluetoothScroll->takeWidget()) {
            old->hide();
            old->deleteLater();
        }
        Surface *card = quickSurface(content, false);
        m_bluetoothScroll->setWidget(card);
        // Only the card is drawn: the sheet shows through around its corners.
        card->setAutoFillBackground(false);
        // The scroll area's size hint depends on the new card, so the layout is told to ask again.
        m_bluetoothScroll->updateGeometry();
    }
    // Runs on every call, not only after a rebuild, so a change in the busy set alone reaches the
    // buttons of existing rows.
    for (BluetoothRow *row : std::as_const(m_bluetoothRows)) {
        if (row->connectButton()) row->connectButton()->setEnabled(!m_model.busy().contains(kBluetooth));
    }
}

void DevicesSheet::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Reads at once on each showing instead of waiting for the first poll tick.
    refresh();
}

} // namespace vantermoor::ui
