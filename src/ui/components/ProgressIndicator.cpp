/*
 * Draws a spinner whose spokes fade behind a current step and advances that step with a basic
 * timer that runs only while the widget is visible and not held still. Showing, hiding and
 * setStillFrame all go through updateTimer, so the timer always follows visibility and the still
 * flag. Each tick moves m_step on by one modulo spokes and repaints. The drawn size comes from the
 * control size through side(), and a style change fixes the widget to that size again.
 */
#include "ui/components/ProgressIndicator.h"

#include "ui/components/AccessibleControls.h"
#include "ui/style/QuickStyle.h"

#include <QEvent>
#include <QPainter>
#include <QTimerEvent>

#include <cmath>

namespace vantermoor::ui {

ProgressIndicator::ProgressIndicator(QWidget *parent) : QWidget(parent) {
    installAccessibleControls();
    setControlSize(this, ControlSize::small);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A value outside the listed sizes falls through the switch to the small side of 16.
int ProgressIndicator::side(ControlSize size) {
    switch (size) {
    case ControlSize::mini:
        return 10;
    case ControlSize::small:
        return 16;
    case ControlSize::regular:
    case ControlSize::large:
        return 32;
    }
    return 16;
}

void ProgressIndicator::setStillFrame(bool still) {
    m_still = still;
    // Resetting the step makes the still frame always the first one, whatever step it was on.
    if (still) m_step = 0;
    updateTimer();
    update();
}

QSize ProgressIndicator::sizeHint() const {
    const int length = side(controlSize(this));
    return QSize(length, length);
}

// The timer starts only when inactive, so a repeated show does not restart the current step's
// interval.
void ProgressIndicator::updateTimer() {
    if (isVisible() && !m_still) {
        if (!m_timer.isActive()) m_timer.start(stepMilliseconds, this);
    } else {
        m_timer.stop();
    }
}

void ProgressIndicator::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    updateTimer();
}

void ProgressIndicator::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    updateTimer();
}

void ProgressIndicator::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // Re-fixing the size here lets a new control size reach the layout, since sizeHint reads it
    // afresh.
    if (event->type() == QEvent::StyleChange) {
        setFixedSize(sizeHint());
        updateGeometry();
    }
}

void ProgressIndicator::timerEvent(QTimerEvent *event) {
    // Timers other than the spinner's own go to the base class untouched.
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // The step wraps round the circle: from 11 it goes back to 0.
    m_step = (m_step + 1) % spokes;
    update();
}

void ProgressIndicator::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal length = side(controlSize(this));
    const qreal radius = length / 2;
    // For a small spinner (16): radius 8, thickness max(1.2, 1.52) = 1.52, inner 3.68, outer 7.24;
    // for mini (10) the thickness stays at its floor of 1.2.
    const qreal thickness = std::max<qreal>(1.2, length * 0.095);
    const qreal inner = radius * 0.46;
    const qreal outer = radius - thickness / 2;
    const QColor ink = QuickStyle::primary(palette());
    painter.translate(QRectF(rect()).center());
    if (!isEnabled()) painter.setOpacity(0.45);
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // The spoke of this step is the strongest; those behind it fade.
        const int behind = (m_step - spoke + spokes) % spokes;
        QColor colour = ink;
        colour.setAlphaF(ink.alphaF() * std::max(0.18, 1.0 - behind * 0.075));
        QPen pen(colour, thickness);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // Spoke 0 points straight up (−π/2, with y growing downward) and later spokes follow
        // clockwise.
        const qreal angle = 2 * M_PI * spoke / spokes - M_PI / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(direction * inner, direction * outer);
    }
}

} // namespace vantermoor::ui
