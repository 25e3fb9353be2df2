/*
 * Turns off the area's own bars and lays a separate vertical bar over its right edge, kept in step
 * with the hidden one. The range and steps are copied from it, and values flow both ways between
 * the two.
 */
#include "ui/components/OverlayScrollArea.h"

#include <QScrollBar>
#include <QStyle>

namespace vantermoor::ui {

OverlayScrollArea::OverlayScrollArea(QWidget *parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_bar = new QScrollBar(Qt::Vertical, this);
    QScrollBar *inner = verticalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, m_bar, [this](int minimum, int maximum) {
        m_bar->setRange(minimum, maximum);
        m_bar->setPageStep(verticalScrollBar()->pageStep());
        m_bar->setSingleStep(verticalScrollBar()->singleStep());
        // The bar shows only for a non-empty range; a range of 0 to 0 hides it.
        m_bar->setVisible(maximum > minimum);
    });
    connect(inner, &QScrollBar::valueChanged, m_bar, &QScrollBar::setValue);
    // These two value links do not loop, because a scroll bar emits valueChanged only when its
    // value actually changes.
    connect(m_bar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    m_bar->hide();
}

void OverlayScrollArea::setSizeHintFromContent(bool fromContent) {
    if (fromContent == m_sizeHintFromContent) return;
    m_sizeHintFromContent = fromContent;
    updateGeometry();
}

QSize OverlayScrollArea::sizeHint() const {
    if (m_sizeHintFromContent) return QScrollArea::sizeHint();
    const int line = fontMetrics().height();
    // With a 16-px line height this asks for 576 by 384.
    return QSize(36 * line, 24 * line);
}

void OverlayScrollArea::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    const int extent = m_bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_bar);
    // It spans the full height at the right edge and is raised above the viewport so it stays over
    // the content.
    m_bar->setGeometry(width() - extent, 0, extent, height());
    m_bar->raise();
}

} // namespace vantermoor::ui
