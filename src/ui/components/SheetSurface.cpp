#include "ui/components/SheetSurface.h"

#include "ui/style/QuickStyle.h"

#include <QChildEvent>
#include <QPainter>
#include <QRegion>
#include <QVBoxLayout>

#include <algorithm>

namespace vantermoor::ui {

// The hairline, a child laid over the content so it is drawn after it; it lets every click through.
class SheetSurface::Edge : public QWidget {
public:
    explicit Edge(SheetSurface *surface) : QWidget(surface) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        // Along the inside of the sides and the bottom; the top edge is the window's.
        const qreal half = edgeWidth / 2;
        const QRectF line = QRectF(rect()).adjusted(half, -edgeWidth, -half, -half);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(QuickStyle::separator(palette()), edgeWidth);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(SheetSurface::outline(line));
    }
};

SheetSurface::SheetSurface(QWidget *content, QWidget *parent) : QWidget(parent), m_content(content) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content) layout->addWidget(content);
    m_edge = new Edge(this);
    m_edge->raise();
}

QPainterPath SheetSurface::outline(const QRectF &rect) {
    const qreal radius = std::min({cornerRadius, rect.width() / 2, rect.height()});
    const qreal diameter = 2 * radius;
    QPainterPath path;
    path.moveTo(rect.topLeft());
    path.lineTo(rect.right(), rect.top());
    path.lineTo(rect.right(), rect.bottom() - radius);
    path.arcTo(QRectF(rect.right() - diameter, rect.bottom() - diameter, diameter, diameter), 0, -90);
    path.lineTo(rect.left() + radius, rect.bottom());
    path.arcTo(QRectF(rect.left(), rect.bottom() - diameter, diameter, diameter), 270, -90);
    path.closeSubpath();
    return path;
}

void SheetSurface::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outline(rect()), QuickStyle::canvas(palette()));
}

void SheetSurface::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_edge->setGeometry(rect());
    shape();
}

void SheetSurface::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    shape();
}

void SheetSurface::childEvent(QChildEvent *event) {
    QWidget::childEvent(event);
    // Whatever is added to the surface stays under its edge.
    if (event->added() && m_edge && event->child() != m_edge && event->child()->isWidgetType()) m_edge->raise();
}

void SheetSurface::shape() {
    // The content is clipped to the rounded corners. A mask has no soft edge; the hairline drawn
    // along it gives the corners theirs.
    const QRegion region(outline(rect()).toFillPolygon().toPolygon());
    setMask(region);
    QWidget *window = parentWidget();
    if (window && window->isWindow() && geometry() == window->rect()) window->setMask(region.translated(pos()));
}

} // namespace vantermoor::ui
