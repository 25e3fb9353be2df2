#include "ui/style/FocusRing.h"

#include "ui/style/QuickStyle.h"
#include "ui/style/Shapes.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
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

// The control's place in `host`, one of its ancestors.
QRect placeIn(const QWidget *control, const QWidget *host) { return QRect(control->mapTo(host, QPoint(0, 0)), control->size()); }

// Whether `widget` is the viewport of a scroll area, which clips what it shows.
bool isViewport(const QWidget *widget) {
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget->parentWidget());
    return area && area->viewport() == widget;
}

// The widget the band is drawn in: the control's nearest ancestor with room for the band around
// it, since a container that wraps the control tightly (a row of controls without margins) would
// cut the band off. The search stops at the control's window and at a scroll area's viewport, so
// that the band is clipped where the control is.
QWidget *ringHost(const QWidget *control) {
    QWidget *host = control->parentWidget();
    if (!host) return nullptr;
    const int margin = overlayMargin();
    while (!host->isWindow() && !isViewport(host) && host->parentWidget() &&
           !host->rect().contains(placeIn(control, host).adjusted(-margin, -margin, margin, margin))) {
        host = host->parentWidget();
    }
    return host;
}

// Whether the input the user gave last was a key rather than the pointer. The toolkit passes the
// focus on along the Tab chain, as Tab would, when the control holding it hides or is disabled; that
// shows a ring only when the keys led there. One filter for the whole application, made with the
// first ring.
class LastInput : public QObject {
public:
    static bool wasKeyboard() { return instance().m_keyboard; }

    static void watch() { instance(); }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            m_keyboard = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TabletPress:
        case QEvent::TouchBegin:
            m_keyboard = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    explicit LastInput(QCoreApplication *application) : QObject(application) { application->installEventFilter(this); }

    static LastInput &instance() {
        // Made again for an application made after the one it went with.
        static QPointer<LastInput> input;
        if (!input) input = new LastInput(QCoreApplication::instance());
        return *input;
    }

    bool m_keyboard = false;
};

class Tracker;

// Draws the band of one control. It lies in the ring's host, over the control and a margin
// around it, raised above the host's other children, and lets every click through.
class Overlay : public QWidget {
public:
    Overlay(QWidget *control, QWidget *host, Tracker *tracker) : QWidget(host), m_control(control), m_tracker(tracker) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoChildEventsForParent);
        setFocusPolicy(Qt::NoFocus);
    }

    void follow(QWidget *host, bool shown) {
        if (!m_control || !host) return;
        if (parentWidget() != host) setParent(host);
        const int margin = overlayMargin();
        setGeometry(placeIn(m_control, host).adjusted(-margin, -margin, margin, margin));
        const bool visible = shown && m_control->isVisibleTo(host);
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
        LastInput::watch();
    }

    ~Tracker() override {
        if (m_overlay) m_overlay->deleteLater();
        watchBetween(nullptr);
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
        if (watched != m_control) {
            // A container between the control and the host moved, changed size, showed or hid.
            if (m_overlay && m_between.contains(watched)) {
                switch (event->type()) {
                case QEvent::Move:
                case QEvent::Resize:
                case QEvent::Show:
                case QEvent::Hide:
                case QEvent::ParentChange:
                    follow();
                    break;
                default:
                    break;
                }
            }
            return false;
        }
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            m_focused = event->type() == QEvent::FocusIn;
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
                m_keyboard = m_focused && LastInput::wasKeyboard();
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
            if (m_overlay) follow();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void refresh() {
        if (!shown() && !m_overlay) return;
        QWidget *host = ringHost(m_control);
        if (!host) return;
        if (!m_overlay) m_overlay = new Overlay(m_control, host, this);
        follow();
    }

    // Places the overlay in the host that has room now, and watches the containers between the
    // control and that host, whose changes move the control within it.
    void follow() {
        QWidget *host = ringHost(m_control);
        if (!host) return;
        watchBetween(host);
        m_overlay->follow(host, shown());
    }

    void watchBetween(QWidget *host) {
        QList<QObject *> between;
        for (QWidget *widget = host ? m_control->parentWidget() : nullptr; widget && widget != host; widget = widget->parentWidget()) {
            between << widget;
        }
        for (QObject *old : std::as_const(m_between)) {
            if (old && !between.contains(old)) old->removeEventFilter(this);
        }
        for (QObject *widget : std::as_const(between)) {
            if (!m_between.contains(widget)) widget->installEventFilter(this);
        }
        m_between.clear();
        for (QObject *widget : std::as_const(between)) m_between << widget;
    }

    QWidget *m_control;
    std::function<FocusShape()> m_shape;
    bool m_own;
    QPointer<Overlay> m_overlay;
    // The containers between the control and the ring's host.
    QList<QPointer<QObject>> m_between;
    bool m_focused = false;
    bool m_keyboard = false;
    bool m_forced = false;
};

void Overlay::paintEvent(QPaintEvent *) {
    if (!m_control || !m_tracker) return;
    QPainter painter(this);
    painter.translate(placeIn(m_control, parentWidget()).topLeft() - geometry().topLeft());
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
