#pragma once

#include <QPainterPath>
#include <QWidget>

namespace vantermoor::ui {

// The surface of a sheet, as a Mac draws a sheet over its window: the window background with
// square upper corners (the sheet comes out from under the window's top edge) and rounded lower
// corners, edged on its sides and bottom by a hairline in the separator colour, so that it reads as
// a layer over the window even without a shadow. The content fills the surface, clipped to its
// shape; the hairline is drawn over it. A surface that is a window's only content shapes that
// window too, so what lies outside its corners is the window behind.
class SheetSurface : public QWidget {
    Q_OBJECT

public:
    explicit SheetSurface(QWidget *content, QWidget *parent = nullptr);

    static constexpr qreal cornerRadius = 10;
    static constexpr qreal edgeWidth = 1;

    QWidget *content() const { return m_content; }

    // The outline of a surface filling `rect`.
    static QPainterPath outline(const QRectF &rect);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    class Edge;

    void shape();

    QWidget *m_content;
    Edge *m_edge = nullptr;
};

} // namespace vantermoor::ui
