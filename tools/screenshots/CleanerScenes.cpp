// The screen cleaner's view: screen cleaning and the keyboard lock, each at rest and with Escape
// held part of the way to ending it.

#include "Scenes.h"
#include "SimulatedMac.h"

#include "platform/EventTaps.h"
#include "platform/KeyCodes.h"
#include "platform/sim/SimHost.h"
#include "services/ScreenCleaner.h"
#include "ui/cleaner/CleanerView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace vantermoor;

namespace screenshots {

namespace {

// The view is drawn on its own; the cleaner opens no window.
class NoWindows final : public CleanerWindowFactory {
public:
    std::unique_ptr<CleanerWindow> showCleaningWindow(ScreenCleaner &, const QRect &) override { return std::make_unique<CleanerWindow>(); }
    std::unique_ptr<CleanerWindow> showKeyboardLockPanel(ScreenCleaner &, const QRect &) override { return std::make_unique<CleanerWindow>(); }
};

// Handles events until `done` holds (at most two seconds).
void settle(const std::function<bool()> &done) {
    const QDeadlineTimer deadline(2000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A cleaner active on the simulated Mac, on a clock of the scene's own, and its view at the size of
// the window that shows it. The cleaner ends when the scene has been drawn.
class CleanerScene final : public QWidget {
public:
    CleanerScene(bool keyboardOnly, std::optional<double> heldFor, QSize size) {
        platform::sim::SimHost &host = SimulatedMac::shared().host();
        host.setAccessibilityTrusted(true);
        m_cleaner = std::make_unique<ScreenCleaner>(host.accessibility(), host.eventTaps(), host.screens(), m_windows,
                                                    CleanerTiming{[this] { return m_clock; }, std::chrono::milliseconds(1)});
        m_cleaner->begin(keyboardOnly);
        if (heldFor) {
            // The key reaches the cleaner through the main thread's queue; once it has, the clock
            // moves on and the next tick reads it.
            host.sendKeyEvent(platform::eventtap::kKeyDown, platform::keycode::kEscape);
            settle([this] { return m_cleaner->heldSince().has_value(); });
            m_clock += *heldFor;
            settle([this] { return m_cleaner->now() == m_clock; });
        }
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new CleanerView(*m_cleaner);
        layout->addWidget(m_view);
        setFixedSize(size);
    }
    ~CleanerScene() override {
        // The view reads the cleaner until it goes.
        delete m_view;
    }

private:
    double m_clock = 1000;
    NoWindows m_windows;
    std::unique_ptr<ScreenCleaner> m_cleaner;
    CleanerView *m_view;
};

// A screen reduced to a size that shows the view whole; the keyboard lock panel is 400 × 240.
constexpr QSize screenSize(720, 450);
constexpr QSize panelSize(400, 240);

const SceneRegistration cleaning{QStringLiteral("cleaner-screen"), screenSize.width(),
                                 [] { return new CleanerScene(false, std::nullopt, screenSize); }};
const SceneRegistration cleaningHeld{QStringLiteral("cleaner-screen-escape-held"), screenSize.width(),
                                     [] { return new CleanerScene(false, 1.2, screenSize); }};
const SceneRegistration keyboardLock{QStringLiteral("cleaner-keyboard-lock"), panelSize.width(),
                                     [] { return new CleanerScene(true, std::nullopt, panelSize); }};
const SceneRegistration keyboardLockHeld{QStringLiteral("cleaner-keyboard-lock-escape-held"), panelSize.width(),
                                         [] { return new CleanerScene(true, 2.1, panelSize); }};

} // namespace

} // namespace screenshots
