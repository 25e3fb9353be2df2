/*
 * Draws a card as two layers: the Surface paints the rounded fill behind its content, which fills
 * it through a zero-margin layout, and a child Outline, sized to it by hand and kept above every
 * other child, paints the hairline over that content. Both get their colours from the static fill
 * and stroke, which paintBackground and paintBorder also use for widgets that draw their own card.
 * Only the Surface holds the selection; the Outline reads it when it paints, so setSelected
 * repaints both.
 */
#include "ui/components/Surface.h"

#include "ui/style/QuickStyle.h"
#include "ui/style/Shapes.h"

#include <QChildEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vantermoor::ui {

// The outline, a child laid over the content so it is drawn after it; it lets every click through.
class Surface::Outline : public QWidget {
public:
    explicit Outline(Surface *surface) : QWidget(surface), m_surface(surface) {
        // Clicks pass through the hairline layer to the content under it, and no background is
        // filled behind the hairline, so the content stays visible.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        Surface::paintBorder(painter, rect(), palette(), m_surface->isSelected());
    }

private:
    Surface *m_surface;
};

Surface::Surface(QWidget *content, bool selected, QWidget *parent)
    : QWidget(parent), m_content(content), m_outline(nullptr), m_selected(selected) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content) layout->addWidget(content);
    // The Outline is made after the content is in the layout and then raised, so it starts above
    // it; childEvent keeps it there for later children.
    m_outline = new Outline(this);
    m_outline->raise();
}

QColor Surface::fill(const QPalette &palette, bool selected) {
    return selected ? QuickStyle::withOpacity(QuickStyle::accent(palette), 0.07) : QuickStyle::surface(palette);
}

QColor Surface::stroke(const QPalette &palette, bool selected) {
    return selected ? QuickStyle::withOpacity(QuickStyle::accent(palette), 0.5) : QuickStyle::border(palette);
}

void Surface::paintBackground(QPainter &painter, const QRectF &rect, const QPalette &palette, bool selected) {
    fillRounded(painter, rect, radius, fill(palette, selected));
}

void Surface::paintBorder(QPainter &painter, const QRectF &rect, const QPalette &palette, bool selected) {
    strokeRoundedInside(painter, rect, radius, lineWidth, stroke(palette, selected));
}

void Surface::setSelected(bool selected) {
    // Setting the current selection again repaints nothing.
    if (selected == m_selected) return;
    m_selected = selected;
    update();
    m_outline->update();
}

void Surface::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintBackground(painter, rect(), palette(), m_selected);
}

void Surface::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The Outline is not in the layout, so it must be given the card's whole rect on each resize.
    m_outline->setGeometry(rect());
}

void Surface::childEvent(QChildEvent *event) {
    // m_outline is still null while the constructor's own Outline is being parented, which the
    // check below allows for; the Outline itself is never re-raised over itself.
    QWidget::childEvent(event);
    // Whatever is added to the card stays under its outline.
    if (event->added() && m_outline && event->child() != m_outline && event->child()->isWidgetType()) m_outline->raise();
}

// The card has no parent; whoever places it in a layout parents it.
Surface *quickSurface(QWidget *view, bool selected) { return new Surface(view, selected); }

} // namespace vantermoor::ui
