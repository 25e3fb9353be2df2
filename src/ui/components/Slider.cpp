/*
 * Maps a double range onto QSlider's integer steps 0 to `steps`, so arrow keys, page keys and
 * value signals come from QSlider while the exact double lives in m_value. A step the user takes
 * reaches the valueChanged handler, which turns it back into a double and emits valueEdited;
 * setValue goes the other way under a signal blocker, so an owner's value is neither echoed nor
 * rounded to a step. The mouse handlers replace QSlider's own with stepAt, and knobRect places the
 * knob from m_value for both painting and the focus ring.
 */
#include "ui/components/Slider.h"

#include "ui/style/ButtonStyles.h"
#include "ui/style/FocusRing.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Shapes.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace vantermoor::ui {

Slider::Slider(double minimum, double maximum, QWidget *parent)
    : QSlider(Qt::Horizontal, parent), m_minimum(minimum), m_maximum(maximum), m_value(minimum) {
    QSlider::setRange(0, steps);
    // 1000 / 100 = 10 steps per arrow key, a hundredth of the range; the page step 1000 / 10 = 100
    // is a tenth.
    setSingleStep(steps / 100);
    setPageStep(steps / 10);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FocusRing::attach(this, [this] { return FocusShape{knobRect(), knobDiameter / 2}; });
    // A step the user took (a drag, a press on the track, a key) is the new value.
    connect(this, &QAbstractSlider::valueChanged, this, [this](int step) {
        // The value here is the step's value, not an exact one: with a range of 0 to 2, step 250
        // gives 0 + 2 × 250 / 1000 = 0.5.
        m_value = m_minimum + (m_maximum - m_minimum) * step / steps;
        emit valueEdited(m_value);
    });
}

void Slider::setValue(double value) {
    // A number from a file may be anything: NaN shows at the start.
    m_value = std::isnan(value) ? m_minimum : std::clamp(value, m_minimum, m_maximum);
    // Without the blocker the valueChanged handler would overwrite m_value with the rounded step
    // and report the owner's own value as a user edit.
    const QSignalBlocker blocker(this);
    // With a range of 0 to 3 and value 1, the knob goes to step lround(1 / 3 × 1000) = 333 while
    // m_value stays exactly 1.
    QSlider::setValue(static_cast<int>(std::lround((m_value - m_minimum) / (m_maximum - m_minimum) * steps)));
    update();
}

QRectF Slider::knobRect() const {
    // Travel is how far the knob's left edge can move, 0 when the widget is no wider than the
    // knob; at width 116 it is 100, so a value a quarter of the way along puts the knob at x = 25.
    const qreal travel = std::max<qreal>(0, width() - knobDiameter);
    const qreal fraction = (m_value - m_minimum) / (m_maximum - m_minimum);
    return QRectF(travel * fraction, (height() - knobDiameter) / 2, knobDiameter, knobDiameter);
}

QSize Slider::sizeHint() const { return QSize(120, static_cast<int>(knobDiameter) + 4); }

QSize Slider::minimumSizeHint() const { return QSize(static_cast<int>(knobDiameter) * 2, static_cast<int>(knobDiameter) + 4); }

int Slider::stepAt(qreal x) const {
    // The pointer is read as the knob's centre, and the floor of 1 keeps the division finite on a
    // narrow widget: at width 116, x = 58 gives (58 − 8) / 100 = 0.5, step 500.
    const qreal travel = std::max<qreal>(1, width() - knobDiameter);
    return static_cast<int>(std::lround(std::clamp((x - knobDiameter / 2) / travel, 0.0, 1.0) * steps));
}

void Slider::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Marking the slider down first lets mouseMoveEvent follow the drag and darkens the knob;
    // QSlider::setValue then emits valueChanged, which updates m_value and so the knob.
    setSliderDown(true);
    QSlider::setValue(stepAt(event->position().x()));
    update();
}

void Slider::mouseMoveEvent(QMouseEvent *event) {
    // Only a drag begun by a left press on this slider moves the knob.
    if (!isSliderDown()) return;
    QSlider::setValue(stepAt(event->position().x()));
    update();
}

void Slider::mouseReleaseEvent(QMouseEvent *event) {
    // A release of another button, or one with no press of ours before it, leaves the drag as it
    // is.
    if (event->button() != Qt::LeftButton || !isSliderDown()) return;
    setSliderDown(false);
    update();
}

void Slider::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colours = palette();
    const bool dark = QuickStyle::appearance(colours) == Appearance::dark;
    const QRectF knob = knobRect();
    paintWithOpacity(painter, rect(), isEnabled() ? 1.0 : disabledButtonOpacity, [&](QPainter &layer) {
        layer.setRenderHint(QPainter::Antialiasing);
        const qreal middle = height() / 2.0;
        // The track runs between the knob centre's two extreme places, widened by trackHeight so
        // each rounded end reaches 2 past them; at width 116 it spans 6 to 110.
        const QRectF track(knobDiameter / 2 - trackHeight / 2, middle - trackHeight / 2, width() - knobDiameter + trackHeight, trackHeight);
        fillRounded(layer, track, trackHeight / 2, dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 26));
        QRectF filled = track;
        // The accent fill stops at the knob's centre, so its end is always hidden under the knob.
        filled.setRight(knob.center().x());
        fillRounded(layer, filled, trackHeight / 2, QuickStyle::accent(colours));

        // The knob: a round white button on a faint shadow.
        fillRounded(layer, knob.adjusted(-0.25, 0.25, 0.25, 0.9), knobDiameter / 2, QColor(0, 0, 0, dark ? 90 : 45));
        QColor face = dark ? QColor(0xe4, 0xe4, 0xe4) : QColor(Qt::white);
        // A held knob is drawn slightly darker.
        if (isSliderDown()) face = face.darker(106);
        fillRounded(layer, knob, knobDiameter / 2, face);
        strokeRoundedInside(layer, knob, knobDiameter / 2, 0.5, QColor(0, 0, 0, dark ? 40 : 30));
    });
}

} // namespace vantermoor::ui
