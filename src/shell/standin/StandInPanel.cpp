/*
 * Builds the menu-bar panel from AppModel and keeps it current. The constructor connects twelve
 * model signals to scheduleRebuild, which queues at most one rebuild per pass of the event loop.
 * rebuild compares a signature string of what the content shows and replaces the whole content
 * widget only when that string differs. buildContent stacks the header, a scrolling body (scene
 * card, first three scenes, one row per favourite action), the feedback bar and the footer. It
 * records four of those parts, whose heights plus 1 are sent through resizePanel. StandInSwitch
 * turns itself back on each toggle, so the model's read-back decides what it shows. Model calls
 * that return tasks are started and not awaited.
 */
#include "shell/standin/StandInPanel.h"

#include "app/model/AppModel.h"
#include "shell/standin/StandInSheet.h"
#include "ui/components/Divider.h"
#include "ui/components/IconButton.h"
#include "ui/components/Surface.h"
#include "ui/components/Text.h"
#include "ui/style/ButtonStyles.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Shapes.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantermoor::standin {

using namespace vantermoor::ui;

namespace {

// Both wrappers hold the model pointer across the co_await, so the model must outlive the awaited
// call. Callers start the task and let the handle go without waiting for it.
QCoro::Task<> setSetting(AppModel *model, SettingKey key, bool on) { co_await model->set(key, on); }
QCoro::Task<> endScene(AppModel *model) { co_await model->endScene(); }

// The small rounded button shared by the scene card's buttons and by the action rows' run and
// enable buttons.
QPushButton *button(const QString &title, QWidget *parent = nullptr) {
    auto *pushButton = new QPushButton(title, parent);
    RoundedActionButtonStyle::apply(pushButton, false);
    setControlSize(pushButton, ControlSize::small);
    return pushButton;
}

} // namespace

// Fixed at sizeHint, 38 by 22, so layouts never stretch the track.
StandInSwitch::StandInSwitch(bool on, QWidget *parent) : QAbstractButton(parent) {
    setCheckable(true);
    setChecked(on);
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    // QAbstractButton has already flipped the checked state by the time toggled fires. The handler
    // flips it back with signals blocked, so this handler does not run again, and then reports the
    // wanted value. For example, a switch showing off is clicked: it becomes checked, is reset to
    // unchecked, and turned(true) is emitted. It only shows on once a rebuild makes a new switch
    // from the model's read.
    connect(this, &QAbstractButton::toggled, this, [this](bool wanted) {
        // The model's read-back decides what the switch shows.
        {
            const QSignalBlocker blocker(this);
            setChecked(!wanted);
        }
        emit turned(wanted);
    });
}

void StandInSwitch::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track is inset by 1 on each side. At the 38 by 22 size it spans 36 by 20, and a corner
    // radius of half its height gives fully round ends.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor fill = isChecked() ? QuickStyle::accent(palette()) : QuickStyle::withOpacity(QuickStyle::primary(palette()), 0.12);
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob is 4 less than the track's height (16 here), with a 2 margin. On, x is 37 − 2 − 16
    // = 19, so the knob reaches the right end. Off, x is 1 + 2 = 3.
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(QColor(Qt::white));
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

// The presenter is a QObject parented to this panel, so it is destroyed with it.
StandInPanel::StandInPanel(AppModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_presenter(new StandInSheetPresenter(model, QStringLiteral("panel"), *this)) {
    setFixedWidth(400);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Each of these model signals only queues a rebuild. The signature check then decides whether
    // anything visible actually changed.
    for (const auto signal : {&AppModel::statesChanged, &AppModel::busyChanged, &AppModel::preferencesAssigned, &AppModel::engineChanged,
                              &AppModel::sceneStartingChanged, &AppModel::sceneActionQueueChanged, &AppModel::focusInstallationChanged,
                              &AppModel::devicesChanged, &AppModel::outputIDChanged, &AppModel::quickPowerChanged,
                              &AppModel::quickDisplaysChanged, &AppModel::volumesChanged}) {
        connect(&model, signal, this, &StandInPanel::scheduleRebuild);
    }
    // Built at once so the panel has content before its first show. reportHeight does nothing yet
    // because the panel is not visible.
    rebuild();
}

void StandInPanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only a rounded 12-radius canvas is painted. Children leave their backgrounds unfilled so it
    // shows through the corners.
    fillRounded(painter, QRectF(rect()), 12, QuickStyle::canvas(palette()));
}

// The height is measured after the base class has handled the event. At that point a layout
// request or a show has sizes that reflect the current content.
bool StandInPanel::event(QEvent *event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) reportHeight();
    return handled;
}

void StandInPanel::scheduleRebuild() {
    // The flag coalesces a burst of signals into one queued rebuild. rebuild clears it first
    // thing, so a signal arriving during or after it queues another.
    if (m_rebuildQueued) return;
    m_rebuildQueued = true;
    // After the signal: a click may have started the change, and its button goes with the rebuild.
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

QString StandInPanel::signature() const {
    // What the content shows: a change of anything else leaves the widgets (and what assistive
    // tools hold of them) in place.
    QStringList parts;
    // The fields are joined with the 0x1f unit separator rather than a printable character. For
    // the active run, the scene id is followed by its recovery flag as 0 or 1. Engine busy and
    // scene starting follow.
    const auto &run = m_model.engine().active();
    parts << (run ? run->scene.id + QString::number(run->needsRecovery) : QString()) << QString::number(m_model.engine().busy())
          << QString::number(m_model.sceneStarting());
    // Every scene is included, though the strip shows only the first three.
    for (const SceneDefinition &scene : m_model.preferences().scenes) parts << scene.id << scene.name;
    // Per favourite: id, status text, whether it is on, whether it is busy, and whether its
    // setting currently reads as a boolean. That last test is the one actionRow uses to choose a
    // switch.
    for (const ActionDefinition &action : m_model.favorites()) {
        const auto key = action.interaction().key();
        const auto found = key ? m_model.states().find(*key) : m_model.states().end();
        const auto value = found == m_model.states().end() ? std::nullopt : found->second.settingValue();
        parts << action.id << m_model.actionStatus(action) << QString::number(m_model.actionIsOn(action))
              << QString::number(m_model.busy().contains(action.id)) << QString::number(value && value->boolValue());
    }
    // The footer's "panel" hotkey label; a missing hotkey contributes an empty field.
    const auto hotkey = m_model.preferences().hotkeys.find(QStringLiteral("panel"));
    parts << (hotkey == m_model.preferences().hotkeys.end() ? QString() : hotkey->second.label);
    return parts.join(QLatin1Char('\x1f'));
}

void StandInPanel::rebuild() {
    // Cleared before anything else so that a model change during the rebuild schedules a fresh
    // one.
    m_rebuildQueued = false;
    const QString shown = signature();
    // An unchanged signature keeps the existing widgets. Only the first call, when there is no
    // content yet, always builds.
    if (m_content && shown == m_signature) return;
    m_signature = shown;
    if (m_content) {
        // Hidden at once so the layout stops counting the old content. It is deleted later, once
        // control is back in the event loop.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = buildContent();
    layout()->addWidget(m_content);
    reportHeight();
}

void StandInPanel::reportHeight() {
    // Measured once laid out for showing, as the finished view is.
    if (!m_content || !isVisible()) return;
    // Starts at 1, the extra point added to the measured height. The four parts' size hints are
    // added to it: for example, 40, 250, 36 and 28 give 355.
    double height = 1;
    for (const QWidget *part : m_parts) height += part->sizeHint().height();
    // m_reported starts at −1, so the first measurement is always sent. After that, only a
    // different height reaches resizePanel.
    if (height == m_reported) return;
    m_reported = height;
    if (m_model.resizePanel) m_model.resizePanel(height);
}

QWidget *StandInPanel::buildContent() {
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Emptied before building so m_parts never points into content that is about to be deleted.
    m_parts.clear();

    auto *header = new QWidget();
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 10, 16, 12);
    headerRow->addWidget(makeText(QStringLiteral("青禾小舟"), QuickStyle::font(14, QFont::DemiBold)));
    headerRow->addStretch();
    auto *settings = new IconButton(QStringLiteral("gearshape"), QStringLiteral("打开设置"));
    // The gear button asks the model to navigate to the "settings" target.
    connect(settings, &QAbstractButton::clicked, this, [this] { m_model.navigate(QStringLiteral("settings")); });
    headerRow->addWidget(settings);
    column->addWidget(header);
    column->addWidget(new Divider());

    auto *body = new QWidget();
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(14, 14, 14, 14);
    bodyColumn->setSpacing(12);
    // Both are optional: sceneCard returns null with no active run, and sceneStrip returns null
    // with no scenes.
    if (QWidget *card = sceneCard()) bodyColumn->addWidget(card);
    if (QWidget *strip = sceneStrip()) bodyColumn->addWidget(strip);
    for (const ActionDefinition &action : m_model.favorites()) bodyColumn->addWidget(actionRow(action));
    // The trailing stretch keeps the rows at the top when the body is taller than they need.
    bodyColumn->addStretch();
    auto *scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width. Horizontal scrolling is off because the panel's width
    // is fixed at 400.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    scroll->setWidget(body);
    // Stretch factor 1 gives the scroll area whatever height the header, feedback and footer
    // leave.
    column->addWidget(scroll, 1);

    auto *feedback = new StandInFeedback(m_model);
    column->addWidget(feedback);
    auto *footer = new QWidget();
    auto *footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(0, 0, 0, 0);
    footerColumn->addWidget(new Divider());
    auto *footerRow = new QHBoxLayout();
    footerRow->setContentsMargins(14, 5, 14, 5);
    const auto hotkey = m_model.preferences().hotkeys.find(QStringLiteral("panel"));
    // With no "panel" hotkey, the footer shows "未设置快捷键" instead of a label.
    footerRow->addWidget(makeText(hotkey == m_model.preferences().hotkeys.end() ? QStringLiteral("未设置快捷键") : hotkey->second.label,
                                  QuickStyle::font(11), Tone::secondary));
    footerRow->addStretch();
    auto *help = new IconButton(QStringLiteral("questionmark.circle"), QStringLiteral("使用帮助"));
    connect(help, &QAbstractButton::clicked, this, [this] { m_model.present(SheetRoute::help()); });
    footerRow->addWidget(help);
    footerColumn->addLayout(footerRow);
    column->addWidget(footer);
    // The four measured parts: the scroll area's content at its full height, not what shows.
    m_parts = {header, body, feedback, footer};
    return content;
}

QWidget *StandInPanel::sceneCard() {
    const auto &run = m_model.engine().active();
    if (!run) return nullptr;
    // While the engine is busy or a scene is starting, the end button is disabled so a second end
    // cannot be requested.
    const bool working = m_model.engine().busy() || m_model.sceneStarting();
    auto *card = new QWidget();
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    const QString title = run->needsRecovery ? QStringLiteral("有待恢复的场景") : QStringLiteral("正在运行 · ") + run->scene.name;
    column->addWidget(makeText(title, QuickStyle::font(12, QFont::DemiBold)));
    column->addWidget(makeText(run->needsRecovery ? QStringLiteral("上次场景有未恢复项目，恢复前会再次检查设置。")
                                                  : QStringLiteral("结束时恢复原设置，保留你的手动调整。"),
                               QuickStyle::font(11), Tone::secondary, TextOption::wraps));
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    // Only the recovery case offers the "保留当前" button beside "尝试恢复". A running scene gets a single
    // "结束并恢复".
    if (run->needsRecovery) {
        auto *keep = button(QStringLiteral("保留当前"));
        connect(keep, &QAbstractButton::clicked, this, [this] { m_model.keepCurrent(); });
        buttons->addWidget(keep);
    }
    auto *end = button(run->needsRecovery ? QStringLiteral("尝试恢复") : QStringLiteral("结束并恢复"));
    end->setEnabled(!working);
    connect(end, &QAbstractButton::clicked, this, [this] {
        QCoro::Task<> task = endScene(&m_model);
        Q_UNUSED(task);
    });
    buttons->addWidget(end);
    column->addLayout(buttons);
    // The surface flag is always true here. The strip sets the same flag for the running scene,
    // and action rows set it for actions that are on.
    return quickSurface(card, true);
}

QWidget *StandInPanel::sceneStrip() {
    const auto &scenes = m_model.preferences().scenes;
    if (scenes.empty()) return nullptr;
    auto *strip = new QWidget();
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const bool disabled = m_model.engine().busy() || m_model.sceneStarting();
    const auto &run = m_model.engine().active();
    // At most three buttons: five scenes show only the first three, in preference order. Each
    // button gets an equal stretch share of the row.
    for (std::size_t index = 0; index < std::min<std::size_t>(3, scenes.size()); ++index) {
        const SceneDefinition &scene = scenes[index];
        auto *start = new QPushButton(scene.name);
        start->setAccessibleName(scene.name);
        QuietButtonStyle::apply(start);
        start->setEnabled(!disabled);
        start->setMinimumHeight(32);
        // The scene is captured by copy, so a click after preferences change or the panel rebuilds
        // does not read a stale reference into the scenes vector.
        connect(start, &QAbstractButton::clicked, this, [this, scene] { m_model.beginScene(scene); });
        row->addWidget(quickSurface(start, run && run->scene.id == scene.id), 1);
    }
    return strip;
}

QWidget *StandInPanel::actionRow(const ActionDefinition &action) {
    auto *row = new QWidget();
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(12, 6, 12, 6);
    auto *names = new QVBoxLayout();
    names->setSpacing(3);
    names->addWidget(makeText(action.name, QuickStyle::font(13, QFont::Medium)));
    names->addWidget(makeText(m_model.actionStatus(action), QuickStyle::caption(), m_model.actionIsOn(action) ? Tone::accent : Tone::secondary));
    line->addLayout(names, 1);

    // Every control made below is disabled under this same condition, including the switch and the
    // run button.
    const bool disabled = m_model.engine().busy() || m_model.sceneStarting();
    const ActionInteraction interaction = action.interaction();
    QWidget *control = nullptr;
    // Controls are chosen in order. An action in the model's busy set shows "…". A toggle shows a
    // switch when its setting reads as a boolean. The do-not-disturb toggle without such a read
    // gets an enable button. Any other toggle shows "不可用". An unavailable action shows "暂未开放".
    // Every other kind gets a run button.
    if (m_model.busy().contains(action.id)) {
        control = makeText(QStringLiteral("…"), QuickStyle::font(13), Tone::secondary);
    } else if (interaction.kind() == ActionInteraction::Case::toggle) {
        // A toggle interaction is taken to always carry a setting key; it is dereferenced without
        // a check.
        const SettingKey key = *interaction.key();
        const auto found = m_model.states().find(key);
        const auto value = found == m_model.states().end() ? std::nullopt : found->second.settingValue();
        if (value && value->boolValue()) {
            auto *toggle = new StandInSwitch(*value->boolValue());
            toggle->setAccessibleName(action.name);
            connect(toggle, &StandInSwitch::turned, this, [this, key](bool on) {
                QCoro::Task<> task = setSetting(&m_model, key, on);
                Q_UNUSED(task);
            });
            control = toggle;
        } else if (key == SettingKey::dnd) {
            auto *enable = button(QStringLiteral("开启勿扰"));
            connect(enable, &QAbstractButton::clicked, this, [this] {
                QCoro::Task<> task = setSetting(&m_model, SettingKey::dnd, true);
                Q_UNUSED(task);
            });
            control = enable;
        } else {
            control = makeText(QStringLiteral("不可用"), QuickStyle::font(11), Tone::secondary);
        }
    } else if (interaction.kind() == ActionInteraction::Case::unavailable) {
        control = makeText(QStringLiteral("暂未开放"), QuickStyle::font(11), Tone::secondary);
    } else {
        // A choice shows its current status as the button title; every other kind reads "执行". Both
        // call run with the action's id.
        auto *run = button(interaction.kind() == ActionInteraction::Case::choice ? m_model.actionStatus(action) : QStringLiteral("执行"));
        // The id is captured by copy, so the handler does not depend on the action definition
        // staying alive.
        connect(run, &QAbstractButton::clicked, this, [this, id = action.id] { m_model.run(id); });
        control = run;
    }
    control->setEnabled(!disabled);
    line->addWidget(control);
    return quickSurface(row, m_model.actionIsOn(action));
}

} // namespace vantermoor::standin
