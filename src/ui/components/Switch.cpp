/*
 * Keeps what the switch shows in m_on and where its knob is drawn in m_position, which m_slide
 * animates between 0 and 1; paintEvent derives the knob's place and every colour fade from
 * m_position alone. A click never changes m_on: it emits toggleRequested with the opposite value,
 * and the knob moves only when the owner calls setOn. The size comes from the control size set on
 * the widget, and changeEvent refixes the widget to it when a style change brings a new one.
 */
#include "ui/components/Switch.h"

#include "ui/components/AccessibleControls.h"
#include "ui/style/FocusRing.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Shapes.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace vantermoor::ui {

Switch::Switch(const QString &name, QWidget *parent) : HoverButton(parent) {
    installAccessibleControls();
    setAccessibleName(name);
    setControlSize(this, ControlSize::small);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The focus ring follows the whole capsule, with a radius of half its height.
    FocusRing::attach(this, [this] { return FocusShape{QRectF(rect()), height() / 2.0}; });
    m_slide.setDuration(160);
    m_slide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // Each animation frame stores the knob's place and repaints.
        m_position = value.toReal();
        update();
    });
    // Asking is all a click does: the owner decides what the switch shows.
    connect(this, &QAbstractButton::clicked, this, [this] { emit toggleRequested(!m_on); });
}

void Switch::setOn(bool on) {
    // Setting the shown value again starts no slide and sends no accessibility event.
    if (on == m_on) return;
    m_on = on;
    const qreal target = on ? 1 : 0;
    // Stopping first lets a reversal mid-slide start from where the knob is: stopped at 0.4 on its
    // way on, it slides back from 0.4, not from 1.
    m_slide.stop();
    // A switch not on screen would show no slide, so its knob jumps to the end.
    if (isVisible()) {
        m_slide.setStartValue(m_position);
        m_slide.setEndValue(target);
        m_slide.start();
    } else {
        m_position = target;
        update();
    }
    // Tells assistive tools that the checked state changed; only that flag is set.
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

QSize Switch::trackSize(ControlSize size) {
    switch (size) {
    case ControlSize::mini:
        return {26, 15};
    case ControlSize::small:
        return {32, 18};
    case ControlSize::regular:
    case ControlSize::large:
        return {38, 22};
    }
    // Reached only for a value outside the enum; it gives the small size.
    return {32, 18};
}

QSize Switch::sizeHint() const { return trackSize(controlSize(this)); }

void Switch::changeEvent(QEvent *event) {
    HoverButton::changeEvent(event);
    // A new control size arrives as a style change.
    if (event->type() == QEvent::StyleChange) {
        // Fixed to the hint, a layout can neither stretch nor squeeze the capsule; at the regular
        // size it is 38 × 22.
        setFixedSize(sizeHint());
        updateGeometry();
    }
}

void Switch::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colours = palette();
    const bool dark = QuickStyle::appearance(colours) == Appearance::dark;
    // The track is the control size's box at the top-left corner, cut to the widget if the widget
    // is smaller.
    const QRectF track = QRectF(QPointF(0, 0), QSizeF(trackSize(controlSize(this)))).intersected(rect());
    const qreal radius = track.height() / 2;
    paintWithOpacity(painter, rect(), isEnabled() ? 1.0 : disabledButtonOpacity, [&](QPainter &layer) {
        layer.setRenderHint(QPainter::Antialiasing);
        // The track: a grey capsule off, the accent colour on, cross-fading as the knob slides.
        fillRounded(layer, track, radius, dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 26));
        // The accent is laid over the grey at the knob's progress: half-way through a slide it
        // shows at half opacity.
        if (m_position > 0) {
            layer.save();
            layer.setOpacity(layer.opacity() * m_position);
            fillRounded(layer, track, radius, QuickStyle::accent(colours));
            layer.restore();
        }
        // The off track's faint rim fades out as the accent comes in.
        strokeRoundedInside(layer, track, radius, 0.5, QColor(0, 0, 0, qRound((dark ? 50 : 18) * (1 - m_position))));
        // While held, a faint wash of the primary colour at 8 % darkens the whole track.
        if (isDown()) fillRounded(layer, track, radius, QuickStyle::withOpacity(QuickStyle::primary(colours), 0.08));

        // The knob: a round white button; held down it stretches toward the other end.
        const qreal inset = track.height() >= 18 ? 1.5 : 1;
        // Small (32 × 18): inset 1.5, diameter 15, travel 32 − 3 − 15 = 14, so at position 1 the
        // knob spans 15.5 to 30.5; held, it widens by 3.3 and travel drops to 10.7, so it still
        // ends at 30.5.
        const qreal diameter = track.height() - 2 * inset;
        const qreal stretch = isDown() ? diameter * 0.22 : 0;
        const qreal travel = track.width() - 2 * inset - diameter - stretch;
        const QRectF knob(track.left() + inset + m_position * travel, track.top() + inset, diameter + stretch, diameter);
        // The shadow is the knob's shape nudged down and widened a little, darker in dark mode.
        fillRounded(layer, knob.adjusted(-0.25, 0.25, 0.25, 0.9), diameter / 2, QColor(0, 0, 0, dark ? 90 : 45));
        QColor face = dark ? QColor(0xe4, 0xe4, 0xe4) : QColor(Qt::white);
        // A held knob is drawn slightly darker.
        if (isDown()) face = face.darker(106);
        fillRounded(layer, knob, diameter / 2, face);
    });
}

} // namespace vantermoor::ui
