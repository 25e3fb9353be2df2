#include "ui/style/FocusRing.h"

#include "ui/style/QuickStyle.h"
#include "ui/style/Shapes.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <cmath>

namespace vantermoor::ui::FocusRing {

namespace {

const char *const trackerName = "vantermoorFocusRing";

// The room the overlay leaves around the control: the band and a pixel of anti-aliasing.
int overlayMargin() { return static_cast<int>(std::ceil(width)) + 1; }

class Tracker;

// Draws the band of one control. It lies in the control's parent, over the control and a margin
// around it, raised above its siblings, and lets every click through.
class Overlay : public QWidget {
public:
    Overlay(QWidget *control, Tracker *tracker) : QWidget(control->parentWidget()), m_control(control), m_tracker(tracker) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoChildEventsForParent);
        setFocusPolicy(Qt::NoFocus);
    }

    void follow(bool shown) {
        if (!m_control) return;
        if (parentWidget() != m_control->parentWidget()) setParent(m_control->parentWidget());
        const int margin = overlayMargin();
        setGeometry(m_control->geometry().adjusted(-margin, -margin, margin, margin));
        const bool visible = shown && parentWidget() && !m_control->isHidden();
        if (visible) raise();
        setVisible(visible);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QPointer<QWidget> m_control;
    QPointer<Tracker> m_tracker;
};

// Follows the focus of one control and keeps its overlay in place. A child of the control, so it
// lives exactly as long as the control does.
class Tracker : public QObject {
public:
    Tracker(QWidget *control, std::function<FocusShape()> shape, bool own)
        : QObject(control), m_control(control), m_shape(std::move(shape)), m_own(own) {
        setObjectName(QString::fromLatin1(trackerName));
        control->installEventFilter(this);
    }

    ~Tracker() override {
        if (m_overlay) m_overlay->deleteLater();
    }

    static Tracker *of(const QWidget *control) {
        return control ? control->findChild<Tracker *>(QString::fromLatin1(trackerName), Qt::FindDirectChildrenOnly) : nullptr;
    }

    FocusShape shape() const { return m_shape(); }
    // Whether the outline was attached to the control rather than offered to it.
    bool hasOwnShape() const { return m_own; }
    void setShape(std::function<FocusShape()> shape, bool own) {
        m_shape = std::move(shape);
        m_own = own;
        refresh();
    }

    bool shown() const { return m_forced || (m_keyboard && m_focused); }

    void force(bool shown) {
        m_forced = shown;
        refresh();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != m_control) return false;
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            m_focused = event->type() == QEvent::FocusIn;
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
                m_keyboard = m_focused;
            } else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                // A click or the program moved the focus. Only a window becoming inactive (or a
                // menu opening over it) and active again keeps the way the focus came.
                m_keyboard = false;
            }
            refresh();
            break;
        }
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::PaletteChange:
            if (m_overlay) m_overlay->follow(shown());
            break;
        default:
            break;
        }
        return false;
    }

private:
    void refresh() {
        if (!shown() && !m_overlay) return;
        if (!m_overlay) {
            if (!m_control->parentWidget()) return;
            m_overlay = new Overlay(m_control, this);
        }
        m_overlay->follow(shown());
    }

    QWidget *m_control;
    std::function<FocusShape()> m_shape;
    bool m_own;
    QPointer<Overlay> m_overlay;
    bool m_focused = false;
    bool m_keyboard = false;
    bool m_forced = false;
};

void Overlay::paintEvent(QPaintEvent *) {
    if (!m_control || !m_tracker) return;
    QPainter painter(this);
    painter.translate(m_control->geometry().topLeft() - geometry().topLeft());
    paint(painter, m_tracker->shape(), m_control->palette());
}

void setShape(QWidget *control, std::function<FocusShape()> shape, bool own) {
    if (Tracker *tracker = Tracker::of(control)) {
        tracker->setShape(std::move(shape), own);
        return;
    }
    new Tracker(control, std::move(shape), own);
}

std::function<FocusShape()> wholeRect(QWidget *control, qreal radius) {
    return [control, radius] { return FocusShape{QRectF(control->rect()), radius}; };
}

} // namespace

void attach(QWidget *control, std::function<FocusShape()> shape) { setShape(control, std::move(shape), true); }

void attach(QWidget *control, qreal radius) { attach(control, wholeRect(control, radius)); }

void offer(QWidget *control, qreal radius) {
    const Tracker *tracker = Tracker::of(control);
    if (!tracker || !tracker->hasOwnShape()) setShape(control, wholeRect(control, radius), false);
}

bool isShown(const QWidget *control) {
    const Tracker *tracker = Tracker::of(control);
    return tracker && tracker->shown();
}

void show(QWidget *control, bool shown) {
    if (!Tracker::of(control)) offer(control, 0);
    Tracker::of(control)->force(shown);
}

QColor color(const QPalette &palette) {
    // Stronger on a dark window, where half the accent would sink into the background.
    return QuickStyle::withOpacity(QuickStyle::accent(palette), QuickStyle::appearance(palette) == Appearance::dark ? 0.65 : 0.5);
}

void paint(QPainter &painter, const FocusShape &shape, const QPalette &palette) {
    if (shape.rect.isEmpty()) return;
    QPainterPath band = continuousRoundedRect(shape.rect.adjusted(-width, -width, width, width), shape.radius + width);
    band.addPath(continuousRoundedRect(shape.rect, shape.radius));
    band.setFillRule(Qt::OddEvenFill);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(band, color(palette));
    painter.restore();
}

} // namespace vantermoor::ui::FocusRing
