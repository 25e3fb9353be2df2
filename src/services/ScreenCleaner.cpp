#include "services/ScreenCleaner.h"

#include "core/Error.h"
#include "platform/KeyCodes.h"

#include <QMetaObject>
#include <QPointer>

namespace vantermoor {

using namespace platform;

ScreenCleaner::ScreenCleaner(Accessibility &accessibility, EventTaps &eventTaps, Screens &screens, CleanerWindowFactory &windows,
                             Timing timing, QObject *parent)
    : QObject(parent),
      m_accessibility(accessibility),
      m_eventTaps(eventTaps),
      m_screens(screens),
      m_windowFactory(windows),
      m_timing(std::move(timing)),
      m_now(m_timing.clock()),
      m_started(m_now) {
    m_timer.setInterval(m_timing.tick);
    connect(&m_timer, &QTimer::timeout, this, &ScreenCleaner::tick);
}

ScreenCleaner::~ScreenCleaner() { tearDown(); }

void ScreenCleaner::begin(bool keyboardOnly) {
    // Active means holding the tap: with no screen to cover there is no window, and counting by
    // windows would start a second tap that nothing ends.
    if (active()) return;
    if (!m_accessibility.isTrusted()) throw VantermoorError(QStringLiteral("屏幕清洁需要允许辅助功能访问"));

    const std::uint64_t activation = m_activation + 1;
    // The platform calls the tap on the main thread for every key event, and may do so inside
    // the call that produced the event; the tap only reads the event and hands the rest to the
    // main thread's queue. Work for an earlier activation, or for a cleaner that is gone, does
    // nothing.
    auto tap = m_eventTaps.createKeyboardTap(eventtap::kKeyboardEventMask, [cleaner = QPointer<ScreenCleaner>(this), activation](const TapEvent &event) {
        if (!cleaner) return TapVerdict::Pass;
        if (event.type == eventtap::kTapDisabledByTimeout || event.type == eventtap::kTapDisabledByUserInput) {
            // The tap is never switched on again: the cleaner ends and the keyboard is free.
            QMetaObject::invokeMethod(cleaner.data(), [target = cleaner.data(), activation] { target->tapDisabled(activation); }, Qt::QueuedConnection);
            return TapVerdict::Pass;
        }
        QMetaObject::invokeMethod(
            cleaner.data(), [target = cleaner.data(), activation, type = event.type, keyCode = event.keyCode] { target->keyEvent(activation, type, keyCode); },
            Qt::QueuedConnection);
        return TapVerdict::Swallow;
    });
    if (!tap) throw VantermoorError(QStringLiteral("无法建立键盘拦截，请检查辅助功能访问后重试"));
    tap->setEnabled(true);
    // Counted even when this begin fails, so that events its tap handed on never count for a
    // later activation.
    m_activation = activation;

    // All or nothing: the activation becomes the cleaner's only once every window shows. Until
    // then a failure frees what was taken, the windows and then the tap, puts back what the view
    // shows and passes the failure on; the keyboard is never left blocked without a window, a
    // timer or an owner who was told.
    const double lastStarted = m_started;
    const double lastNow = m_now;
    const bool lastKeyboardOnly = m_keyboardOnly;
    m_started = m_timing.clock();
    m_now = m_started;
    m_heldSince.reset();
    m_keyboardOnly = keyboardOnly;
    std::vector<std::unique_ptr<CleanerWindow>> windows;
    try {
        emit changed();
        const std::vector<QRect> frames = m_screens.frames();
        if (keyboardOnly) {
            windows.push_back(m_windowFactory.showKeyboardLockPanel(*this, frames.empty() ? QRect() : frames.front()));
        } else {
            for (const QRect &frame : frames) windows.push_back(m_windowFactory.showCleaningWindow(*this, frame));
        }
    } catch (...) {
        while (!windows.empty()) windows.pop_back();
        tap->setEnabled(false);
        tap->invalidate();
        tap.reset();
        m_started = lastStarted;
        m_now = lastNow;
        m_keyboardOnly = lastKeyboardOnly;
        emit changed();
        throw;
    }
    m_tap = std::move(tap);
    m_windows = std::move(windows);

    if (activeChanged) activeChanged(true);
    m_timer.start();
}

void ScreenCleaner::end() {
    tearDown();
    m_heldSince.reset();
    emit changed();
    if (activeChanged) activeChanged(false);
}

void ScreenCleaner::tearDown() {
    m_timer.stop();
    if (m_tap) {
        m_tap->setEnabled(false);
        m_tap->invalidate();
        // Destroying the tap takes its source off the main run loop.
        m_tap.reset();
    }
    m_windows.clear();
}

void ScreenCleaner::tick() {
    m_now = m_timing.clock();
    emit changed();
    if (m_heldSince && m_now - *m_heldSince >= m_timing.hold) {
        end();
        return;
    }
    if (m_now - m_started >= m_timing.limit) end();
}

void ScreenCleaner::keyEvent(std::uint64_t activation, std::uint32_t type, std::int64_t keyCode) {
    if (!active() || activation != m_activation || keyCode != keycode::kEscape) return;
    if (type == eventtap::kKeyDown) {
        // Auto-repeat while Escape is held keeps the first press's time.
        if (m_heldSince) return;
        m_heldSince = m_timing.clock();
    } else if (type == eventtap::kKeyUp) {
        m_heldSince.reset();
    } else {
        return;
    }
    emit changed();
}

void ScreenCleaner::tapDisabled(std::uint64_t activation) {
    if (active() && activation == m_activation) end();
}

} // namespace vantermoor
