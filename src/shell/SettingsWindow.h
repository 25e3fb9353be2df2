#pragma once

#include <QMainWindow>

#include <functional>

namespace vantermoor {

// The settings window: titled, closable, miniaturizable and resizable, its menu bar the
// application's main menu (shown above it while it is the window in use). Closing it only hides
// it; the window lives as long as the application.
class SettingsWindow final : public QMainWindow {
    Q_OBJECT

public:
    explicit SettingsWindow(QWidget *parent = nullptr);

    // Told before the window closes.
    std::function<void()> willClose;

protected:
    void closeEvent(QCloseEvent *event) override;
};

} // namespace vantermoor
