#pragma once

#include <QPointer>
#include <QWidget>

namespace vantermoor::ui {

// A popover: a rounded panel with an arrow pointing at the control it belongs to, holding
// `content`. It opens under the control, its arrow at the control's centre (above the control when
// there is no room below on the screen), kept on the screen sideways. It closes by a click outside
// it, by Escape, or by its owner; a click on the control it points at only closes it, so that the
// control can act as a switch for it. It is reused: opening again shows the same content. While
// open it fits its content anew whenever that content's layout changes (a text that grows or
// shrinks), staying on its control.
class Popover : public QWidget {
    Q_OBJECT

public:
    // `owner` is the control the popover belongs to; the popover is its child window.
    Popover(QWidget *content, QWidget *owner);

    static constexpr qreal radius = 10;
    static constexpr qreal arrowWidth = 18;
    static constexpr qreal arrowHeight = 9;
    // The transparent room around the panel that its shadow takes.
    static QMargins shadowMargins();

    QWidget *content() const { return m_content; }
    // Where the arrow points from: the top edge (the popover under its control) or the bottom.
    bool opensBelow() const { return m_below; }

    // Opens pointing at `anchor` (the owner unless another is given).
    void open(QWidget *anchor = nullptr);

    // Lays the popover out for a picture rather than as a window: pointing up from its middle at a
    // control above it.
    void showAsPicture();

signals:
    // The popover has closed, however.
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeArrow(bool below);
    void fitContent();
    // Sizes the popover to its content and places it on its anchor.
    void place();

    QWidget *m_content;
    QPointer<QWidget> m_anchor;
    bool m_below = true;
    qreal m_arrowX = 0;
};

} // namespace vantermoor::ui
