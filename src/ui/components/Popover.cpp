#include "ui/components/Popover.h"

#include "ui/style/QuickStyle.h"
#include "ui/style/Shapes.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace vantermoor::ui {

namespace {

// The gap between the arrow's tip and the control it points at.
constexpr int kGap = 1;

struct Look {
    QColor fill;
    QColor edge;
    QColor shadow;
};

Look lookOf(const QPalette &palette) {
    if (QuickStyle::appearance(palette) == Appearance::dark) return {QColor(0x2c, 0x2c, 0x2e), QColor(255, 255, 255, 40), QColor(0, 0, 0, 120)};
    return {QColor(0xf6, 0xf6, 0xf6), QColor(0, 0, 0, 34), QColor(0, 0, 0, 55)};
}

} // namespace

Popover::Popover(QWidget *content, QWidget *owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), m_content(content) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(content);
    placeArrow(true);
    // A change inside asks the content's layout again; the popover then follows.
    content->installEventFilter(this);
}

QMargins Popover::shadowMargins() { return QMargins(12, 8, 12, 16); }

void Popover::fitContent() {
    // Wrapped text inside asks for its height at the content's width, which a fixed-size layout
    // would not ask for.
    const int width = m_content->maximumWidth() < QWIDGETSIZE_MAX ? m_content->maximumWidth() : m_content->sizeHint().width();
    const int height = m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : m_content->sizeHint().height();
    m_content->setFixedSize(width, height);
}

void Popover::placeArrow(bool below) {
    fitContent();
    m_below = below;
    QMargins margins = shadowMargins();
    const int arrow = static_cast<int>(arrowHeight);
    if (below) {
        margins.setTop(margins.top() + arrow);
    } else {
        margins.setBottom(margins.bottom() + arrow);
    }
    layout()->setContentsMargins(margins);
    layout()->activate();
    update();
}

void Popover::open(QWidget *anchor) {
    m_anchor = anchor ? anchor : parentWidget();
    if (!m_anchor) return;
    place();
    show();
    raise();
    activateWindow();
}

void Popover::place() {
    const QRect control(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    QScreen *screen = m_anchor->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(control.center() - QPoint(2000, 2000), QSize(4000, 4000));
    const QMargins shadow = shadowMargins();

    placeArrow(true);
    adjustSize();
    const QSize size = this->size();
    // Under the control, unless the panel would leave the screen there and there is room above.
    int y = control.bottom() + 1 + kGap - shadow.top();
    const bool roomBelow = y + size.height() - shadow.bottom() <= available.bottom();
    const bool roomAbove = control.top() - kGap - (size.height() - shadow.top() - shadow.bottom()) >= available.top();
    if (!roomBelow && roomAbove) {
        placeArrow(false);
        adjustSize();
        y = control.top() - kGap - size.height() + shadow.bottom();
    }
    // Centred on the control, kept on the screen sideways.
    int x = control.center().x() - size.width() / 2;
    x = std::clamp(x, available.left() - shadow.left(), std::max(available.left() - shadow.left(), available.right() + 1 + shadow.right() - size.width()));
    move(x, y);
    m_arrowX = control.center().x() + 0.5 - x;
}

void Popover::showAsPicture() {
    setWindowFlags(Qt::Widget);
    // Not a child that shows with its owner: only its picture is drawn.
    hide();
    placeArrow(true);
    adjustSize();
    m_arrowX = width() / 2.0;
}

void Popover::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look look = lookOf(palette());
    const QMargins shadow = shadowMargins();
    QRectF body = QRectF(rect()).adjusted(shadow.left(), shadow.top(), -shadow.right(), -shadow.bottom());
    if (m_below) {
        body.setTop(body.top() + arrowHeight);
    } else {
        body.setBottom(body.bottom() - arrowHeight);
    }
    // The arrow stays clear of the rounded corners.
    const qreal centre = std::clamp(m_arrowX, body.left() + radius + arrowWidth / 2, body.right() - radius - arrowWidth / 2);
    const qreal base = m_below ? body.top() : body.bottom();
    const qreal tip = m_below ? body.top() - arrowHeight : body.bottom() + arrowHeight;
    QPainterPath arrow;
    arrow.moveTo(centre - arrowWidth / 2, base + (m_below ? 0.5 : -0.5));
    arrow.quadTo(centre - arrowWidth / 4, base, centre - 1.5, tip + (m_below ? 1 : -1));
    arrow.quadTo(centre, tip, centre + 1.5, tip + (m_below ? 1 : -1));
    arrow.quadTo(centre + arrowWidth / 4, base, centre + arrowWidth / 2, base + (m_below ? 0.5 : -0.5));
    arrow.closeSubpath();
    const QPainterPath shape = continuousRoundedRect(body, radius).united(arrow);

    paintSoftShadow(painter, body.translated(0, 4), radius, 12, look.shadow);
    painter.fillPath(shape, look.fill);
    painter.strokePath(shape, QPen(look.edge, 0.5));
}

void Popover::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Popover::mousePressEvent(QMouseEvent *event) {
    // A press on the control it points at closes it without reaching the control, which would
    // open it again at once.
    if (!rect().contains(event->position().toPoint()) && m_anchor &&
        QRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size()).contains(event->globalPosition().toPoint())) {
        setAttribute(Qt::WA_NoMouseReplay);
    }
    QWidget::mousePressEvent(event);
}

bool Popover::eventFilter(QObject *watched, QEvent *event) {
    // Fitting sets the content's size, which asks the popover's layout, never the content's: no loop.
    if (watched == m_content && event->type() == QEvent::LayoutRequest && isVisible() && isWindow() && m_anchor) place();
    return QWidget::eventFilter(watched, event);
}

void Popover::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    emit closed();
}

} // namespace vantermoor::ui
