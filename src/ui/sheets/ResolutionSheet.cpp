/*
 * Builds the screen-resolution sheet from two blocks that swap places: a keep card, shown while
 * the model has a preview pending, and a chooser (display menu, show-all toggle, scrolling mode
 * rows), shown otherwise. Reads flow one way: reload copies the model's display-mode snapshot into
 * m_displays and repairs the display and mode picks. showDisplays then refreshes the menu and
 * calls showModes, which rebuilds rows and ends in updateState, which derives visibility, chosen
 * marks and buttons from the model's token and deadline. Polls, screen changes and showing the
 * sheet trigger reads; token, deadline and clock signals trigger pendingChanged or updateState.
 * Preview, keep and restore go through the model, and the destructor asks it to restore while it
 * still exists.
 */
#include "ui/sheets/ResolutionSheet.h"

#include "app/model/AppModel.h"
#include "core/Error.h"
#include "ui/components/CheckBox.h"
#include "ui/components/InfoNote.h"
#include "ui/components/InlineError.h"
#include "ui/components/RowDivider.h"
#include "ui/components/SelectionMenu.h"
#include "ui/components/SettingRow.h"
#include "ui/components/SettingsGroup.h"
#include "ui/components/SheetActions.h"
#include "ui/components/SheetHeading.h"
#include "ui/components/Surface.h"
#include "ui/components/Text.h"
#include "ui/sheets/ChoiceRow.h"
#include "ui/sheets/SheetSupport.h"
#include "ui/style/ButtonStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace vantermoor::ui {

namespace {

// A mode counts as scaled (HiDPI) when its logical size is smaller than its pixel size in either
// direction. For example, 1440 × 900 drawn on 2880 × 1800 pixels is scaled, while 2880 × 1800 on
// 2880 × 1800 is not.
bool isScaled(const DisplayModeInfo &mode) { return mode.width < mode.pixelWidth || mode.height < mode.pixelHeight; }

QString modeSize(const DisplayModeInfo &mode) { return QStringLiteral("%1 × %2").arg(mode.width).arg(mode.height); }

// reload uses this to decide whether a user's pick survives a fresh read of the display.
bool hasMode(const DisplayInfo &display, std::int32_t id) {
    return std::any_of(display.modes.begin(), display.modes.end(), [id](const DisplayModeInfo &mode) { return mode.id == id; });
}

} // namespace

// Example with modes A (scaled), B (current, not scaled) and C (not scaled): with showAll false
// the result is [B, A], and with showAll true it is [B, A, C].
std::vector<DisplayModeInfo> ResolutionSheet::offeredModes(const DisplayInfo &display, bool showAll) {
    std::vector<DisplayModeInfo> offered;
    for (const DisplayModeInfo &mode : display.modes) {
        if (mode.id == display.currentModeID) {
            // The current mode is offered whether or not it is scaled, and it is moved to the
            // front even when the service lists it after others.
            offered.insert(offered.begin(), mode);
        } else if (showAll || isScaled(mode)) {
            offered.push_back(mode);
        }
    }
    return offered;
}

QString ResolutionSheet::displayLabel(const DisplayInfo &display) {
    return display.isMain ? display.name + QStringLiteral(" · 主显示器") : display.name;
}

ResolutionSheet::ResolutionSheet(AppModel &model, SheetRoute, QWidget *parent)
    : QWidget(parent), m_model(model), m_modelAlive(&model), m_pending(model.resolutionToken().has_value()) {
    QVBoxLayout *column = sheetColumn(this, 16);
    column->addWidget(new SheetHeading(QStringLiteral("屏幕分辨率"), QStringLiteral("display"),
                                       QStringLiteral("先预览，15 秒内选择保留；未确认会自动恢复。")));
    column->addWidget(makeKeepCard());
    column->addWidget(makeChooser());
    m_error = new InlineError();
    column->addWidget(m_error);

    m_preview = new QPushButton(QStringLiteral("预览所选模式"));
    m_actions = new SheetActions(model, QStringLiteral("完成"), false, {}, {m_preview});
    column->addWidget(m_actions);
    connect(m_preview, &QPushButton::clicked, this, &ResolutionSheet::preview);

    // The poll's callback is refresh, not reload, so ticks do nothing while a preview is pending.
    m_poll = new SheetPoll(model, this, std::chrono::milliseconds(pollMilliseconds), [this] { refresh(); });
    connect(&model, &AppModel::screensChanged, this, &ResolutionSheet::refresh);
    connect(&model, &AppModel::resolutionTokenChanged, this, &ResolutionSheet::pendingChanged);
    // Deadline and clock changes only redraw the countdown and state; they never read the
    // displays.
    connect(&model, &AppModel::resolutionDeadlineChanged, this, &ResolutionSheet::updateState);
    connect(&model, &AppModel::clockChanged, this, &ResolutionSheet::updateState);
    // Sets the keep card and chooser visibility at once, so a preview already pending shows the
    // keep card before the first read. No rows exist yet, so no row is marked.
    updateState();
}

ResolutionSheet::~ResolutionSheet() {
    // The QPointer is null once the AppModel has been destroyed; m_model would then dangle, so
    // nothing is asked of it.
    if (!m_modelAlive) return;
    // What the restore announces is no longer this sheet's to show.
    QObject::disconnect(m_modelAlive, nullptr, this, nullptr);
    m_model.restoreResolution();
}

QWidget *ResolutionSheet::makeKeepCard() {
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    // Title and countdown text start empty; updateState fills them on every state change.
    m_keepTitle = makeText(QString(), QuickStyle::font(15, QFont::DemiBold));
    column->addWidget(m_keepTitle);
    // The system font's digits are of equal width, so the count keeps its place as it goes down.
    m_keepLine = makeText(QString(), QuickStyle::font(13), Tone::secondary, TextOption::wraps);
    column->addWidget(m_keepLine);
    auto *buttons = new QHBoxLayout();
    m_restore = new QPushButton(QStringLiteral("恢复原设置"));
    m_keep = new QPushButton(QStringLiteral("保留"));
    RoundedActionButtonStyle::apply(m_keep, true);
    buttons->addWidget(m_restore);
    buttons->addStretch(1);
    buttons->addWidget(m_keep);
    column->addLayout(buttons);
    connect(m_restore, &QPushButton::clicked, this, &ResolutionSheet::restore);
    connect(m_keep, &QPushButton::clicked, this, &ResolutionSheet::keep);
    m_keepCard = quickSurface(content, true);
    return m_keepCard;
}

QWidget *ResolutionSheet::makeChooser() {
    m_chooser = new QWidget();
    auto *column = new QVBoxLayout(m_chooser);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    m_displayMenu = new SelectionMenu(QStringLiteral("显示器"), QStringLiteral("未找到显示器"));
    m_displayMenu->setMaximumWidth(290);
    connect(m_displayMenu, &SelectionMenu::selectionChanged, this,
            [this](const QVariant &value) { chooseDisplay(static_cast<platform::DisplayID>(value.toUInt())); });
    column->addWidget(new SettingsGroup({new SettingRow(QStringLiteral("显示器"), QString(), m_displayMenu)}));

    m_showAllBox = new CheckBox(QStringLiteral("显示所有可用模式"));
    m_showAllBox->setLabelFont(QuickStyle::font(12));
    connect(m_showAllBox, &CheckBox::toggled, this, &ResolutionSheet::setShowAll);
    column->addWidget(m_showAllBox);

    m_rowsHolder = new QWidget();
    auto *rows = new QVBoxLayout(m_rowsHolder);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // This stretch stays the layout's last item; rows and dividers are inserted before it, so they
    // stack from the top.
    rows->addStretch(1);
    auto *scroll = new SheetScroll(listHeight, true);
    scroll->setWidget(m_rowsHolder);
    m_rowsHolder->setAutoFillBackground(false);
    Surface *list = quickSurface(scroll, false);
    roundCorners(list, Surface::radius);
    column->addWidget(list);

    m_unusable = new InfoNote(QStringLiteral("所选显示器处于镜像或休眠状态，请先在系统设置中处理。"), QStringLiteral("info.circle"), true);
    column->addWidget(m_unusable);
    return m_chooser;
}

std::optional<DisplayInfo> ResolutionSheet::selectedDisplay() const {
    // Returns a copy. The result is absent when the chosen id is not among the last read displays,
    // for example after that display went offline.
    const auto found = std::find_if(m_displays.begin(), m_displays.end(), [this](const DisplayInfo &display) { return display.id == m_displayID; });
    if (found == m_displays.end()) return std::nullopt;
    return *found;
}

bool ResolutionSheet::isPending() const { return m_model.resolutionToken().has_value(); }

QString ResolutionSheet::error() const { return m_error->message(); }

bool ResolutionSheet::canPreview() const {
    const std::optional<DisplayInfo> display = selectedDisplay();
    // Previewing needs all of these: no preview pending, a chosen display, a pick that differs
    // from that display's current mode, and a display that is neither mirrored nor asleep.
    return !isPending() && display && m_modeID != display->currentModeID && !display->isMirrored && !display->isAsleep;
}

void ResolutionSheet::reload(bool resetSelection) {
    // Whether the pick was the display's current mode before this read: then it follows the mode.
    const std::optional<DisplayInfo> before = selectedDisplay();
    std::vector<DisplayInfo> displays;
    try {
        displays = m_model.displayModes().snapshot();
    } catch (const std::exception &error) {
        // The lists and the pick stay.
        m_error->setMessage(userDescription(error));
        updateState();
        return;
    }
    m_displays = std::move(displays);
    // The chosen display vanished, or none was chosen yet: fall back to the first listed display
    // and its current mode. An empty list leaves 0 for both.
    if (!selectedDisplay()) {
        m_displayID = m_displays.empty() ? 0 : m_displays.front().id;
        m_modeID = m_displays.empty() ? 0 : m_displays.front().currentModeID;
    }
    const std::optional<DisplayInfo> display = selectedDisplay();
    const std::int32_t current = display ? display->currentModeID : 0;
    // Example: display D had current mode 5 and the pick was 5. If the new read reports current
    // mode 7, the pick becomes 7. Had the user picked 3 and D still lists 3, the pick stays 3; if
    // 3 is gone, the pick becomes 7.
    if (resetSelection || (before && m_modeID == before->currentModeID)) {
        m_modeID = current;
    } else if (!display || !hasMode(*display, m_modeID)) {
        m_modeID = current;
    }
    // The error line is cleared only after a read that succeeded.
    m_error->setMessage(QString());
    showDisplays();
}

void ResolutionSheet::refresh() {
    // A pending preview holds the lists as they were.
    if (!isPending()) reload(false);
}

void ResolutionSheet::pendingChanged() {
    const bool pending = isPending();
    // Once a preview ends, the lists show the display's mode as it is now.
    if (m_pending && !pending) reload(true);
    m_pending = pending;
    updateState();
}

void ResolutionSheet::chooseDisplay(platform::DisplayID id) {
    // Switching display drops any pick in favour of that display's current mode; an id not in the
    // list gives 0.
    m_displayID = id;
    const std::optional<DisplayInfo> display = selectedDisplay();
    m_modeID = display ? display->currentModeID : 0;
    showDisplays();
}

void ResolutionSheet::chooseMode(std::int32_t id) {
    m_modeID = id;
    updateState();
}

void ResolutionSheet::setShowAll(bool all) {
    // The pick is left as it is. If the new filter hides it, no row shows as chosen until another
    // pick is made.
    m_showAll = all;
    showModes();
}

void ResolutionSheet::preview() {
    // Only one preview at a time: while one is pending the keep card stands in for the lists.
    if (!canPreview()) return;
    m_model.previewResolution(m_displayID, m_modeID);
}

void ResolutionSheet::keep() {
    m_model.keepResolution();
    // Reads at once instead of waiting for the next poll tick.
    reload(false);
}

void ResolutionSheet::restore() {
    m_model.restoreResolution();
    reload(false);
}

void ResolutionSheet::showDisplays() {
    // The compare covers every field of every display, so the menu's options are rebuilt only when
    // something really changed. Selection and label are still set on every call.
    if (m_displays != m_menuDisplays) {
        m_menuDisplays = m_displays;
        m_displayMenu->clearOptions();
        for (const DisplayInfo &display : m_displays) m_displayMenu->addOption(displayLabel(display), QVariant::fromValue(display.id));
    }
    const std::optional<DisplayInfo> display = selectedDisplay();
    m_displayMenu->setSelection(QVariant::fromValue(m_displayID));
    m_displayMenu->setValueLabel(display ? displayLabel(*display) : QStringLiteral("未找到显示器"));
    showModes();
}

void ResolutionSheet::showModes() {
    const std::optional<DisplayInfo> display = selectedDisplay();
    const std::vector<DisplayModeInfo> modes = display ? offeredModes(*display, m_showAll) : std::vector<DisplayModeInfo>();
    const std::int32_t current = display ? display->currentModeID : 0;
    auto shown = std::make_pair(m_displayID, modes);
    // Rows are rebuilt only when the display, its offered modes or its current mode differ from
    // what the rows show, so polls that bring the same data keep the existing rows.
    if (shown != m_shownModes || current != m_shownCurrent) {
        m_shownModes = std::move(shown);
        m_shownCurrent = current;
        dropRows(m_rows);
        dropRows(m_dividers);
        auto *rows = static_cast<QVBoxLayout *>(m_rowsHolder->layout());
        for (const DisplayModeInfo &mode : modes) {
            // A divider goes before every row except the first.
            if (!m_rows.isEmpty()) {
                auto *divider = new RowDivider();
                rows->insertWidget(rows->count() - 1, divider);
                m_dividers << divider;
            }
            auto *row = new ChoiceRow(modeSize(mode), mode.detail(), ChoiceRow::Look{14, 4, 0.45, 0});
            row->setAccessibleName(QStringLiteral("分辨率 ") + modeSize(mode) + QStringLiteral("，") + mode.detail());
            // Only the current mode carries the caption; offeredModes has already put it first.
            if (mode.id == current) row->setCaption(QStringLiteral("当前"));
            connect(row, &QAbstractButton::clicked, this, [this, id = mode.id] { chooseMode(id); });
            rows->insertWidget(rows->count() - 1, row);
            m_rows << row;
        }
    }
    updateState();
}

void ResolutionSheet::updateState() {
    const bool pending = isPending();
    const bool counting = m_model.resolutionDeadline().has_value();
    m_keepCard->setVisible(pending);
    // Pending without a deadline means the countdown is over but the model still holds a token, so
    // the card asks for another restore.
    m_keepTitle->setText(counting ? QStringLiteral("是否保留此分辨率？") : QStringLiteral("恢复未完成，请重试"));
    m_keepLine->setText(counting ? QStringLiteral("将在 %1 秒后恢复原设置").arg(m_model.resolutionRemaining())
                                 : QStringLiteral("可重新恢复，或在系统设置中检查显示器。"));
    m_chooser->setVisible(!pending);

    const std::optional<DisplayInfo> display = selectedDisplay();
    for (ChoiceRow *row : std::as_const(m_rows)) {
        const auto index = m_rows.indexOf(row);
        // A row's index in m_rows matches its mode's index in m_shownModes->second, because both
        // were filled in the same loop in showModes.
        row->setChosen(m_shownModes && m_shownModes->second[static_cast<std::size_t>(index)].id == m_modeID);
    }
    m_unusable->setVisible(display && (display->isMirrored || display->isAsleep));
    m_preview->setVisible(!pending);
    m_preview->setEnabled(canPreview());
    // Blocking the action bar while pending is what keeps the sheet from being closed mid-preview.
    m_actions->setBlocked(pending);
}

void ResolutionSheet::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The first showing starts with the display's current mode; showing again with its window
    // reads as a poll does.
    if (!m_appeared) {
        m_appeared = true;
        reload(true);
    } else {
        refresh();
    }
}

} // namespace vantermoor::ui
