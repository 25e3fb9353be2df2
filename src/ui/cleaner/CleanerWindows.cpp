#include "ui/cleaner/CleanerWindows.h"

#include "ui/cleaner/CleanerView.h"

#include <QPointer>
#include <QWindow>

namespace vantermoor {

namespace {

// Floats above everything, the screen saver's level, on every space and beside full-screen
// windows.
constexpr platform::WindowAttributes kCleanerAttributes{
    platform::window::kScreenSaverLevel,
    platform::window::kCanJoinAllSpaces | platform::window::kFullScreenAuxiliary,
    false,
};

class ShownWindow final : public CleanerWindow {
public:
    explicit ShownWindow(QWidget *window) : m_window(window) {}
    ~ShownWindow() override {
        if (!m_window) return;
        m_window->hide();
        // Later: the cleaner may be ended from a click on this very window's button.
        m_window->deleteLater();
    }

private:
    QPointer<QWidget> m_window;
};

std::unique_ptr<CleanerWindow> present(QWidget *window, platform::Windows &windows, platform::WindowAttributes attributes) {
    window->winId();
    windows.apply(*window->windowHandle(), attributes);
    window->show();
    window->raise();
    window->activateWindow();
    return std::make_unique<ShownWindow>(window);
}

} // namespace

std::unique_ptr<CleanerWindow> CleanerWindows::showCleaningWindow(ScreenCleaner &cleaner, const QRect &screenFrame) {
    auto *window = new CleanerView(cleaner);
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window->setGeometry(screenFrame);
    return present(window, m_windows, kCleanerAttributes);
}

std::unique_ptr<CleanerWindow> CleanerWindows::showKeyboardLockPanel(ScreenCleaner &cleaner, const QRect &screenFrame) {
    auto *panel = new CleanerView(cleaner);
    // Titled, without close, minimise or zoom controls.
    panel->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    panel->setWindowTitle(QStringLiteral("键盘已锁定"));
    panel->setFixedSize(400, 240);
    if (screenFrame.isValid()) {
        // The whole window, title bar included, is centred; its frame is known once it exists.
        panel->winId();
        QRect frame = panel->frameGeometry();
        frame.moveCenter(screenFrame.center());
        panel->move(frame.topLeft());
    }
    platform::WindowAttributes attributes = kCleanerAttributes;
    attributes.nonActivatingPanel = true;
    return present(panel, m_windows, attributes);
}

} // namespace vantermoor
