/*
 * Gives each overlay scroll bar a Fader child that holds its opacity. Scrolling, pressing or
 * releasing the knob, or the pointer entering the bar sets the opacity to 1 and starts a hold
 * timer; when the hold ends with the pointer gone and the knob free, an animation takes the
 * opacity to 0. Each change calls update() on the bar, so whatever paints it can read opacity()
 * and isExpanded(). One shared Timing is read each time a hold or fade starts, so setTiming
 * reaches bars already attached.
 */
#include "ui/style/OverlayScrollBars.h"

#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

namespace vantermoor::ui::OverlayScrollBars {

namespace {

// The object name by which of() finds a bar's Fader among its direct children.
const char *const faderName = "vantermoorOverlayScrollBar";

// A function-local static, so every Fader reads the one timing setTiming last set.
Timing &currentTiming() {
    static Timing timing;
    return timing;
}

// The visibility of one bar. A child of the bar, so it goes with it.
class Fader : public QObject {
public:
    // The opacity starts at 0, so a bar stays hidden until its first flash.
    explicit Fader(QScrollBar *bar) : QObject(bar), m_bar(bar) {
        setObjectName(QString::fromLatin1(faderName));
        m_hold.setSingleShot(true);
        connect(&m_hold, &QTimer::timeout, this, &Fader::holdEnded);
        connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_opacity = value.toDouble();
            m_bar->update();
        });
        connect(bar, &QAbstractSlider::valueChanged, this, &Fader::flash);
        connect(bar, &QAbstractSlider::sliderPressed, this, &Fader::flash);
        connect(bar, &QAbstractSlider::sliderReleased, this, &Fader::flash);
        // Without WA_Hover the bar gets no HoverEnter or HoverLeave events.
        bar->setAttribute(Qt::WA_Hover);
        bar->installEventFilter(this);
    }

    static Fader *of(const QScrollBar *bar) {
        return bar ? bar->findChild<Fader *>(QString::fromLatin1(faderName), Qt::FindDirectChildrenOnly) : nullptr;
    }

    double opacity() const { return m_opacity; }

    // Each call during scrolling restarts the hold, so the bar fades holdMilliseconds after the
    // last scroll; a fade under way is stopped and the bar jumps back to full.
    void flash() {
        m_fade.stop();
        if (m_opacity != 1.0) {
            m_opacity = 1.0;
            m_bar->update();
        }
        m_hold.start(currentTiming().holdMilliseconds);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != m_bar) return false;
        switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::Enter:
            // The pointer at the edge where the bar lies brings it back.
            flash();
            break;
        case QEvent::HoverLeave:
        case QEvent::Leave:
            // Only a repaint, for the knob's narrow form; the fade is left to the hold timer.
            m_bar->update();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void holdEnded() {
        // Checked when the hold ends rather than on leave: while the pointer is over the bar or
        // the knob is held, the hold simply starts again.
        if (m_bar->underMouse() || m_bar->isSliderDown()) {
            m_hold.start(currentTiming().holdMilliseconds);
            return;
        }
        const int fade = currentTiming().fadeMilliseconds;
        // A fade of zero or less hides the bar at once.
        if (fade <= 0) {
            m_opacity = 0;
            m_bar->update();
            return;
        }
        // Fades from the opacity it has now, 1 after a flash.
        m_fade.setStartValue(m_opacity);
        m_fade.setEndValue(0.0);
        m_fade.setDuration(fade);
        m_fade.start();
    }

    QScrollBar *m_bar;
    QTimer m_hold;
    QVariantAnimation m_fade;
    double m_opacity = 0;
};

} // namespace

void setTiming(Timing timing) { currentTiming() = timing; }

Timing timing() { return currentTiming(); }

void attach(QScrollBar *bar) {
    if (!Fader::of(bar)) new Fader(bar);
}

void detach(QScrollBar *bar) {
    if (Fader *fader = Fader::of(bar)) {
        bar->removeEventFilter(fader);
        fader->deleteLater();
        // Until it goes, the bar no longer counts as an overlay bar.
        fader->setObjectName(QString());
    }
}

// A bar without a Fader is not an overlay bar and shows fully.
double opacity(const QScrollBar *bar) {
    const Fader *fader = Fader::of(bar);
    return fader ? fader->opacity() : 1.0;
}

// Depends only on the bar itself, not on a Fader.
bool isExpanded(const QScrollBar *bar) { return bar && (bar->underMouse() || bar->isSliderDown()); }

void flash(QScrollBar *bar) {
    if (Fader *fader = Fader::of(bar)) fader->flash();
}

} // namespace vantermoor::ui::OverlayScrollBars
