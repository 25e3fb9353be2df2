/*
 * Draws the duration choices and builds the keep-awake sheet, which shows the model's keep-awake
 * state as a status row, a switch, a grid of duration buttons and a primary button. Each model
 * signal that can change the state, the stored end time, the busy sets or the engine runs
 * updateState, which rewrites all the controls. Choosing a duration only records it and redraws.
 * Turning on, by the switch or the button, goes through apply with the selected minutes, while
 * turning off writes the setting directly. On the first show the sheet preselects the duration
 * covering the time left and asks the model to refresh.
 */
#include "ui/sheets/AwakeDetailSheet.h"

#include "app/model/AppModel.h"
#include "core/Numbers.h"
#include "ui/components/FavoriteSheetButton.h"
#include "ui/components/InlineError.h"
#include "ui/components/ModelTask.h"
#include "ui/components/RowDivider.h"
#include "ui/components/SettingRow.h"
#include "ui/components/SheetActions.h"
#include "ui/components/SheetHeading.h"
#include "ui/components/Surface.h"
#include "ui/components/Switch.h"
#include "ui/components/SymbolImage.h"
#include "ui/components/Text.h"
#include "ui/sheets/SheetSupport.h"
#include "ui/tiles/UnavailableActionInfo.h"
#include "ui/style/FocusRing.h"
#include "ui/style/Shapes.h"
#include "ui/style/Symbols.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace vantermoor::ui {

namespace {

// The catalogue id of keep-awake, used for the favourite, the busy check and the unavailable
// reason.
const QString kAwake = QStringLiteral("awake");
// The longest duration: what a time left beyond every duration gets.
constexpr int kLongestMinutes = 120;
// This gap between a button's text and its checkmark is shared by sizeHint and paintEvent, so the
// hint matches the drawn content.
constexpr qreal kCheckSpacing = 6;

} // namespace

// MARK: Duration button

DurationButton::DurationButton(int minutes, QWidget *parent) : ChoiceButton(parent), m_minutes(minutes) {
    // The shown title and the spoken one differ: 120 shows in hours but is read in minutes.
    setText(title(minutes));
    setAccessibleName(accessibleTitle(minutes));
    setFixedHeight(buttonHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FocusRing::attach(this, radius);
}

// Zero means until switched off. From 60 up the title is in hours, so 60 and 120 give 1 and 2;
// below that it is in minutes, so 45 stays 45.
QString DurationButton::title(int minutes) {
    if (minutes == 0) return QStringLiteral("手动关闭");
    if (minutes > 59) return QStringLiteral("%1 小时").arg(minutes / 60);
    return QStringLiteral("%1 分钟").arg(minutes);
}

QString DurationButton::accessibleTitle(int minutes) {
    return minutes == 0 ? QStringLiteral("直到手动关闭") : QStringLiteral("保持唤醒 %1 分钟").arg(minutes);
}

QSize DurationButton::sizeHint() const {
    const QFontMetricsF metrics(QuickStyle::font(12, QFont::Medium));
    // The hint leaves room for the checkmark and 12 pt of padding on each side even when
    // unchecked, so selecting a button does not change its size.
    const qreal width = metrics.horizontalAdvance(text()) + kCheckSpacing + symbolSide(10) + 2 * 12;
    return QSize(static_cast<int>(std::ceil(width)), buttonHeight);
}

// The small minimum lets the grid's equal column stretch narrow the buttons instead of the text
// widening the grid.
QSize DurationButton::minimumSizeHint() const { return QSize(10, buttonHeight); }

void DurationButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRectF box = rect();
    const QPalette &colours = palette();
    const bool selected = isChecked();
    QuietButtonStyle::paint(painter, box, colours, state(), [&](QPainter &layer) {
        const QColor accent = QuickStyle::accent(colours);
        fillRounded(layer, box, radius, selected ? QuickStyle::withOpacity(accent, 0.08) : QuickStyle::withOpacity(QuickStyle::primary(colours), 0.025));
        if (selected) {
            strokeRoundedInside(layer, box, radius, 1, QuickStyle::withOpacity(accent, 0.6));
        } else {
            strokeRoundedInside(layer, box, radius, 0.5, QuickStyle::border(colours));
        }
        const QColor colour = selected ? accent : QuickStyle::withOpacity(QuickStyle::primary(colours), 0.85);
        const QFont font = QuickStyle::font(12, selected ? QFont::Medium : QFont::Normal);
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text());
        const qreal check = symbolSide(10);
        // Text and checkmark are centred as one block. For example, text 40 wide with a check 10
        // wide and the 6 gap gives 56, so drawing starts 28 left of centre; unchecked, only the
        // text is centred.
        const qreal content = textWidth + (selected ? kCheckSpacing + check : 0);
        const qreal x = box.center().x() - content / 2;
        layer.setFont(font);
        layer.setPen(colour);
        layer.drawText(QRectF(x, box.top(), textWidth + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        if (selected) {
            paintSymbol(layer, QRectF(x + textWidth + kCheckSpacing, box.center().y() - check / 2, check, check), QStringLiteral("checkmark"), colour);
        }
    });
}

// MARK: Sheet

AwakeDetailSheet::AwakeDetailSheet(AppModel &model, QList<int> durations, int selectedMinutes, QWidget *parent)
    : QWidget(parent), m_model(model), m_durations(std::move(durations)), m_selected(selectedMinutes) {
    QVBoxLayout *column = sheetColumn(this);
    column->addWidget(new SheetHeading(QStringLiteral("保持唤醒"), QStringLiteral("cup.and.saucer"), QStringLiteral("让 Mac 与屏幕保持唤醒，安心完成手头的事。")));
    // card must run before the connections below, because it creates m_switch, m_grid and the
    // buttons they and updateState use.
    column->addWidget(card());

    m_error = new InlineError();
    column->addWidget(m_error);

    auto *note = new QWidget();
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(0, 0, 0, 0);
    noteRow->setSpacing(5);
    const QFont noteFont = QuickStyle::font(11);
    auto *noteSymbol = new SymbolImage(QStringLiteral("info.circle"), 11, Tone::secondary);
    // Beside the first line of the text.
    noteSymbol->setFrame(QSizeF(symbolSide(11), QFontMetricsF(noteFont).height()));
    noteRow->addWidget(noteSymbol, 0, Qt::AlignTop);
    noteRow->addWidget(makeText(QStringLiteral("不阻止合盖或主动睡眠；退出青禾小舟时自动释放。"), noteFont, Tone::secondary, TextOption::wraps), 1);
    column->addWidget(note);

    m_favorite = new FavoriteSheetButton(model, kAwake);
    m_primary = new QPushButton();
    m_actions = new SheetActions(model, QStringLiteral("完成"), false, {m_favorite}, {m_primary});
    m_actions->setDefaultButton(m_primary);
    column->addWidget(m_actions);
    connect(m_primary, &QPushButton::clicked, this, &AwakeDetailSheet::apply);
    // Turning on needs the chosen duration, so it goes through apply. Turning off writes the
    // setting alone, so the lock is checked here. Either way the switch is set only by
    // updateState.
    connect(m_switch, &Switch::toggleRequested, this, [this](bool wanted) {
        if (wanted) {
            apply();
        } else if (!isLocked()) {
            runModelTask(m_model, m_model.set(SettingKey::awake, false));
        }
    });

    // This fill comes before the connections. preferencesAssigned is among them because the status
    // detail shows the stored end time.
    updateState();
    for (auto change : {&AppModel::statesChanged, &AppModel::preferencesAssigned, &AppModel::busyChanged, &AppModel::sceneStartingChanged,
                        &AppModel::engineChanged}) {
        connect(&m_model, change, this, &AwakeDetailSheet::updateState);
    }
}

QWidget *AwakeDetailSheet::card() {
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_switch = new Switch(QStringLiteral("保持唤醒"));
    m_status = new StatusSettingRow(QString(), QString(), false, m_switch);
    column->addWidget(m_status);
    column->addWidget(new RowDivider());

    auto *block = new QWidget();
    auto *durations = new QVBoxLayout(block);
    durations->setContentsMargins(16, 16, 16, 16);
    durations->setSpacing(12);
    auto *header = new QHBoxLayout();
    header->addWidget(makeText(QStringLiteral("保持时长"), QuickStyle::font(12, QFont::Medium)));
    header->addStretch(1);
    m_mode = makeText(QString(), QuickStyle::font(11), Tone::secondary);
    header->addWidget(m_mode);
    durations->addLayout(header);

    m_grid = new QWidget();
    auto *grid = new QGridLayout(m_grid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    // Three buttons per row: index 4 lands in row 1, column 1, and six durations fill two rows.
    for (qsizetype index = 0; index < m_durations.size(); ++index) {
        auto *button = new DurationButton(m_durations[index]);
        // The lambda captures the minutes rather than the button and only records the choice.
        // Nothing is written until apply.
        connect(button, &QAbstractButton::clicked, this, [this, minutes = m_durations[index]] { select(minutes); });
        grid->addWidget(button, int(index / 3), int(index % 3));
        m_buttons << button;
    }
    for (int columnIndex = 0; columnIndex < 3; ++columnIndex) grid->setColumnStretch(columnIndex, 1);
    durations->addWidget(m_grid);
    column->addWidget(block);
    return quickSurface(content, false);
}

// Returns the first duration, in list order, at least as long as the time left in whole minutes,
// rounded up and never below 1. With 15, 30, 45, 60, 120, 0 and 1900 s left, ceil(31.67) is 32,
// giving 45. A trailing 0 never matches because minutes is at least 1, and a time beyond every
// duration gives the longest. An end time already past counts as 1 minute.
int AwakeDetailSheet::durationCovering(const QList<int> &durations, double secondsLeft) {
    // In doubles: an end time from a damaged file may lie any distance away.
    const double minutes = std::max(1.0, std::ceil(secondsLeft / 60.0));
    for (const int duration : durations) {
        if (duration >= minutes) return duration;
    }
    return kLongestMinutes;
}

void AwakeDetailSheet::select(int minutes) {
    m_selected = minutes;
    updateState();
}

// Comparing with true treats an unreadable state as off; isAvailable tells the two cases apart.
bool AwakeDetailSheet::isOn() const { return readSwitch(m_model, SettingKey::awake) == true; }

bool AwakeDetailSheet::isAvailable() const { return readSwitch(m_model, SettingKey::awake).has_value(); }

// Busy means any of three things: the scene engine is running, a scene is starting, or this action
// is in progress.
bool AwakeDetailSheet::isBusy() const { return m_model.engine().busy() || m_model.sceneStarting() || m_model.busy().contains(kAwake); }

QString AwakeDetailSheet::statusDetail() const {
    if (!isOn()) return QStringLiteral("Mac 按系统设置自动睡眠");
    const std::optional<Date> until = m_model.preferences().awakeUntil;
    // A stored end time with keep-awake on means a timed session; none means it lasts until
    // switched off.
    if (!until) return QStringLiteral("持续保持，直到手动关闭");
    // Whatever the file held, the conversion is defined; a time beyond the calendar shows none.
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(saturatingInteger<qint64>(std::round((*until + kUnixToReferenceDate) * 1000.0)));
    return QStringLiteral("将在 ") + QLocale().toString(end.time(), QLocale::ShortFormat) + QStringLiteral(" 自动关闭");
}

void AwakeDetailSheet::updateState() {
    const bool on = isOn();
    const bool locked = isLocked();
    m_status->titleLabel()->setText(on ? QStringLiteral("正在保持唤醒") : QStringLiteral("保持唤醒已关闭"));
    m_status->detailLabel()->setText(statusDetail());
    m_status->setActive(on);
    m_switch->setOn(on);
    // The switch, the grid and the button share one lock, while the status text still updates when
    // locked.
    m_switch->setEnabled(!locked);
    m_grid->setEnabled(!locked);
    // This describes the selected duration, not the current state: 0 reads as until switched off,
    // anything else as ending on time.
    m_mode->setText(m_selected == 0 ? QStringLiteral("直到手动关闭") : QStringLiteral("到时自动关闭"));
    for (DurationButton *button : std::as_const(m_buttons)) {
        // Buttons are made exclusive by comparing values rather than by a button group, so a
        // selected value no button holds leaves all of them unchecked.
        button->setChecked(button->minutes() == m_selected);
        button->update();
    }
    m_primary->setText(on ? QStringLiteral("更新时长") : QStringLiteral("开启保持唤醒"));
    m_primary->setEnabled(!locked);

    // Why the controls are locked when the state is unread.
    const QString reason = isAvailable() ? QString() : UnavailableActionInfo::reason(m_model, *AppModel::definition(kAwake));
    m_error->setMessage(reason);
}

void AwakeDetailSheet::apply() {
    // The switch handler and the button both lead here, and the lock may have come on since the
    // controls were last updated.
    if (isLocked()) return;
    // The minutes chosen at the press; the model stores the end time once keep-awake reads on,
    // whether or not this sheet is still there.
    runModelTask(m_model, m_model.keepAwake(m_selected));
}

void AwakeDetailSheet::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Only the first showing preselects and refreshes, so later shows keep the user's choice.
    if (m_appeared) return;
    m_appeared = true;
    if (const std::optional<Date> until = m_model.preferences().awakeUntil) {
        // The seconds left on the model's clock pick the covering duration; for example, 50
        // minutes left selects 60. With no stored end time, the constructor's choice stays.
        select(durationCovering(m_durations, *until - m_model.wallClock()()));
    }
    // The refresh runs whether or not an end time was stored. Its results reach the controls
    // through the model's signals.
    runModelTask(m_model, m_model.refresh(false));
}

} // namespace vantermoor::ui
