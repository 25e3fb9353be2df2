#include "ui/sheets/SheetSupport.h"

#include "app/model/AppModel.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>

namespace vantermoor::ui {

QVBoxLayout *sheetColumn(QWidget *sheet) {
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    return column;
}

std::optional<bool> readSwitch(const AppModel &model, SettingKey key) {
    const auto found = model.states().find(key);
    if (found == model.states().end()) return std::nullopt;
    const std::optional<SettingValue> read = found->second.settingValue();
    return read ? read->boolValue() : std::nullopt;
}

SheetPoll::SheetPoll(AppModel &model, QWidget *sheet, std::chrono::milliseconds interval, std::function<void()> tick)
    : QObject(sheet), m_timers(model.timerFactory()), m_interval(interval), m_tick(std::move(tick)) {
    sheet->installEventFilter(this);
}

SheetPoll::~SheetPoll() = default;

bool SheetPoll::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Show && !m_timer) {
        // The timer belongs to this poll, which goes with the sheet: its ticks never outlive it.
        m_timer = m_timers(m_interval, [this] { m_tick(); });
    } else if (event->type() == QEvent::Hide) {
        m_timer.reset();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vantermoor::ui
