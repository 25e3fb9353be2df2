#pragma once

#include "ui/components/HoverButton.h"

class QMenu;

namespace vantermoor::ui {

// The "more" button of a card or a row: the symbol "ellipsis" (13 pt, secondary) in a borderless
// frame of `frame` whose whole rectangle takes clicks, opening its menu under it as a pull-down does
// (on the press). Its tool tip is `help` and assistive tools read `name`. The owner fills the menu
// and may refresh its entries when it is about to show.
class MoreMenuButton : public HoverButton {
    Q_OBJECT

public:
    MoreMenuButton(QSize frame, const QString &name, const QString &help, QWidget *parent = nullptr);

    QMenu *menu() const { return m_menu; }
    void showMenu();

    QSize sizeHint() const override { return m_frame; }
    QSize minimumSizeHint() const override { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize m_frame;
    QMenu *m_menu;
};

} // namespace vantermoor::ui
