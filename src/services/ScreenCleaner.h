#pragma once

#include "core/Clock.h"
#include "platform/Accessibility.h"
#include "platform/EventTaps.h"
#include "platform/Screens.h"

#include <QObject>
#include <QRect>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantermoor {

class ScreenCleaner;

// One window of the screen cleaner. Destroying it orders it out.
class CleanerWindow {
public:
    virtual ~CleanerWindow() = default;
};

// Shows the screen cleaner's windows, each with the cleaner's view as its content; the view
// layer implements it. Both windows float at the screen-saver level on every space and come to
// the front as the key window.
class CleanerWindowFactory {
public:
    virtual ~CleanerWindowFactory() = default;

    // A black, borderless window over the whole frame of one screen.
    virtual std::unique_ptr<CleanerWindow> showCleaningWindow(ScreenCleaner &cleaner, const QRect &screenFrame) = 0;
    // The 400 × 240 titled panel "键盘已锁定" without window controls, which takes key presses
    // without activating the application, centred on the screen (an empty frame when there is
    // none).
    virtual std::unique_ptr<CleanerWindow> showKeyboardLockPanel(ScreenCleaner &cleaner, const QRect &screenFrame) = 0;
};

// The times the screen cleaner counts.
struct CleanerTiming {
    MonotonicClock clock = monotonicSeconds;
    std::chrono::milliseconds tick{100};  // how often the hold and the limit are checked
    double hold = 3.0;                    // seconds Escape is held to end
    double limit = 180.0;                 // seconds after which the cleaner ends by itself
};

// Screen cleaning (a black window on every screen) and keyboard lock (one small panel, screens
// and mouse usable). While active, a keyboard event tap swallows every key press; holding
// Escape for three seconds, the view's button, three minutes, or the system switching the tap
// off ends it. One cleaner lives on the main thread for the life of the process.
class ScreenCleaner final : public QObject {
    Q_OBJECT

public:
    using Timing = CleanerTiming;

    ScreenCleaner(platform::Accessibility &accessibility, platform::EventTaps &eventTaps, platform::Screens &screens,
                  CleanerWindowFactory &windows, Timing timing = {}, QObject *parent = nullptr);
    ~ScreenCleaner() override;

    // Makes the cleaner active; nothing when it already is. Fails with "屏幕清洁需要允许辅助功能访问"
    // without accessibility trust, or with "无法建立键盘拦截，请检查辅助功能访问后重试" when the
    // keyboard tap cannot be created; a failure to read the screens or to make a window is passed
    // on as it came. A failed begin is undone whole: it holds no tap, shows nothing, tells nobody
    // and leaves what the view shows as it was.
    void begin(bool keyboardOnly);
    // Makes the cleaner idle, ending everything the activation started; tells `activeChanged`
    // false on every call, also when it was idle.
    void end();

    // Active exactly while its keyboard tap is held, with or without a screen to cover.
    bool active() const { return m_tap != nullptr; }

    // What the cleaner's view shows, on the clock of `Timing`: when the current Escape hold
    // began (absent while Escape is up), the time of the latest tick, whether the current (or
    // last) activation is a keyboard lock, and how long a hold lasts.
    std::optional<double> heldSince() const { return m_heldSince; }
    double now() const { return m_now; }
    bool keyboardOnly() const { return m_keyboardOnly; }
    double holdDuration() const { return m_timing.hold; }

    // Told true when the cleaner becomes active, false whenever end() runs.
    std::function<void(bool active)> activeChanged;

signals:
    // heldSince, now or keyboardOnly changed.
    void changed();

private:
    void tick();
    void keyEvent(std::uint64_t activation, std::uint32_t type, std::int64_t keyCode);
    void tapDisabled(std::uint64_t activation);
    void tearDown();

    platform::Accessibility &m_accessibility;
    platform::EventTaps &m_eventTaps;
    platform::Screens &m_screens;
    CleanerWindowFactory &m_windowFactory;
    Timing m_timing;

    std::optional<double> m_heldSince;
    double m_now;
    bool m_keyboardOnly = false;
    double m_started;
    // Counts activations, so that work handed on by the tap of an earlier one does nothing.
    std::uint64_t m_activation = 0;

    std::vector<std::unique_ptr<CleanerWindow>> m_windows;
    std::unique_ptr<platform::EventTap> m_tap;
    QTimer m_timer;
};

} // namespace vantermoor
