#pragma once

#include "services/ScreenCleaner.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace vantermoor {

class HoldProgress;

// The content of every screen-cleaner window: on black, in the dark colour scheme, the action's
// symbol, its title and explanation, the hint to hold Escape (or, while Escape is held, how far
// the hold has come) and the button that ends the cleaner.
class CleanerView final : public QWidget {
    Q_OBJECT

public:
    explicit CleanerView(ScreenCleaner &cleaner, QWidget *parent = nullptr);

    QPushButton *exitButton() const { return m_exit; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void showAction(bool keyboardOnly);

    ScreenCleaner &m_cleaner;
    std::optional<bool> m_shownKeyboardOnly;
    QLabel *m_symbol;
    QLabel *m_title;
    QLabel *m_detail;
    QStackedLayout *m_holdArea;
    QLabel *m_hint;
    HoldProgress *m_progress;
    QPushButton *m_exit;
};

} // namespace vantermoor
