#pragma once

#include "platform/Windows.h"
#include "services/ScreenCleaner.h"

namespace vantermoor {

// The screen cleaner's windows as Qt widgets showing CleanerView, with their level, spaces and
// panel behaviour applied through the platform.
class CleanerWindows final : public CleanerWindowFactory {
public:
    explicit CleanerWindows(platform::Windows &windows) : m_windows(windows) {}

    std::unique_ptr<CleanerWindow> showCleaningWindow(ScreenCleaner &cleaner, const QRect &screenFrame) override;
    std::unique_ptr<CleanerWindow> showKeyboardLockPanel(ScreenCleaner &cleaner, const QRect &screenFrame) override;

private:
    platform::Windows &m_windows;
};

} // namespace vantermoor
