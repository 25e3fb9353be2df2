#pragma once

#include "app/RepeatingTimer.h"
#include "core/Models.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;
class QWidget;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

// The column every sheet's content is: leading-aligned, 20 pt between its blocks, no margins of
// its own (the route sheet pads the whole).
QVBoxLayout *sheetColumn(QWidget *sheet);

// The setting's last read as on or off; absent while it is not read as either (never read, not
// readable, a level).
std::optional<bool> readSwitch(const AppModel &model, SettingKey key);

// A sheet's poll: `tick` runs every `interval` on the model's timers, only while `sheet` is shown.
// The timer starts when the sheet shows and stops when it hides or goes, so a closed sheet never
// polls.
class SheetPoll : public QObject {
    Q_OBJECT

public:
    SheetPoll(AppModel &model, QWidget *sheet, std::chrono::milliseconds interval, std::function<void()> tick);
    ~SheetPoll() override;

    bool isRunning() const { return m_timer != nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TimerFactory m_timers;
    std::chrono::milliseconds m_interval;
    std::function<void()> m_tick;
    std::unique_ptr<RepeatingTimer> m_timer;
};

} // namespace vantermoor::ui
