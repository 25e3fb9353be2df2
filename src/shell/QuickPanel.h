#pragma once

#include <QWidget>

#include <functional>

namespace vantermoor {

// The quick panel's window: frameless and clear, floating as a tool window that takes the
// keyboard when shown (the key window) without ever becoming the application's main window.
// It is only ever ordered out, never closed. The platform's panel attributes (status-bar level,
// every space, non-activating) are applied by whoever creates it.
class QuickPanel final : public QWidget {
    Q_OBJECT

public:
    explicit QuickPanel(QWidget *parent = nullptr);

    // Told when the panel stops being the key window.
    std::function<void()> resignedKey;

protected:
    void changeEvent(QEvent *event) override;
};

} // namespace vantermoor
