/*
 * Helpers shared by the sheets: a plain column layout, a reader that turns a setting's last state
 * into on, off or absent, a spinner line, a height-capped scroll area, a corner cover and a poll
 * bound to a sheet's visibility. SheetScroll keeps two things in step with its vertical bar and
 * its content: whether the scroller has been flashed since the content was last cut, and which
 * dividers draw their line. Range changes, scrolling, resizes, showing and the content's own
 * resize or layout requests all recompute them. SheetPoll lives as a child of its sheet and holds
 * its timer only between a Show and the next Hide.
 */
#include "ui/sheets/SheetSupport.h"

#include "app/model/AppModel.h"
#include "ui/components/Divider.h"
#include "ui/components/ProgressIndicator.h"
#include "ui/components/Text.h"
#include "ui/style/ButtonStyles.h"
#include "ui/style/OverlayScrollBars.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Shapes.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace vantermoor::ui {

QVBoxLayout *sheetColumn(QWidget *sheet, int spacing) {
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// Absent in three cases: the model has no state for the key, the state holds no setting value, or
// the value has no boolean reading (boolValue yields an optional).
std::optional<bool> readSwitch(const AppModel &model, SettingKey key) {
    const auto found = model.states().find(key);
    if (found == model.states().end()) return std::nullopt;
    const std::optional<SettingValue> read = found->second.settingValue();
    return read ? read->boolValue() : std::nullopt;
}

// Spinner and text sit 6 px apart; the trailing stretch keeps both at the leading edge however
// wide the line is laid out.
QWidget *progressLine(const QString &text) {
    auto *line = new QWidget();
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new ProgressIndicator());
    row->addWidget(makeText(text, QuickStyle::font(11), Tone::secondary));
    row->addStretch(1);
    setControlSize(line, ControlSize::small);
    return line;
}

// MARK: Scroll view

SheetScroll::SheetScroll(int limit, bool fixed, QWidget *parent) : QScrollArea(parent), m_limit(limit), m_fixed(fixed) {
    // Resizable content follows the viewport's width; with the vertical policy Fixed, layouts give
    // the view exactly the height sizeHint asks for.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QScrollBar *bar = verticalScrollBar();
    // When the content fits again the flag is cleared, so the next time it overflows the scroller
    // flashes once more; announceMore ignores repeats while the flag is set.
    connect(bar, &QScrollBar::rangeChanged, this, [this](int minimum, int maximum) {
        if (maximum <= minimum) {
            m_announced = false;
        } else {
            announceMore();
        }
        updateDividers();
    });
    connect(bar, &QScrollBar::valueChanged, this, [this] { updateDividers(); });
}

// Every appearance clears the flag, so each showing of the list can flash the scroller once.
void SheetScroll::showEvent(QShowEvent *event) {
    QScrollArea::showEvent(event);
    m_announced = false;
    // Once the list is laid out at its size.
    QTimer::singleShot(0, this, [this] {
        announceMore();
        updateDividers();
    });
}

void SheetScroll::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    updateDividers();
}

bool SheetScroll::eventFilter(QObject *watched, QEvent *event) {
    // QScrollArea already filters its content widget's events; its answer is kept and returned
    // unchanged, this only adds the divider pass.
    const bool handled = QScrollArea::eventFilter(watched, event);
    // The content changed size: its rows, and so its dividers, may have moved.
    if (watched == widget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) updateDividers();
    return handled;
}

void SheetScroll::announceMore() {
    QScrollBar *bar = verticalScrollBar();
    // Flashes only when nothing was announced yet, the view is on screen and the bar has a range,
    // i.e. the content is taller than the viewport.
    if (m_announced || !isVisible() || bar->maximum() <= bar->minimum()) return;
    m_announced = true;
    OverlayScrollBars::flash(bar);
}

void SheetScroll::updateDividers() {
    QWidget *content = widget();
    if (!content) return;
    const int bottom = viewport()->height();
    for (Divider *divider : content->findChildren<Divider *>()) {
        // The row after a divider starts right below it; a sliver of it is only its blank top.
        const int end = divider->mapTo(viewport(), QPoint(0, divider->height())).y();
        // Example with a 200 px viewport: a divider ending at y 190 leaves 10 px of the next row
        // in view, less than 12, so its line is hidden; ending at 188 leaves exactly 12, so it is
        // drawn. A divider below the viewport gives a negative difference and is hidden too.
        divider->setLineShown(bottom - end >= nextRowShown);
    }
}

// Example with limit 300: content wanting 180 gives 180, content wanting 500 gives 300 and
// scrolls; with fixed it is 300 either way. Without a content widget a non-fixed view asks for 0.
QSize SheetScroll::sizeHint() const {
    const int content = widget() ? widget()->sizeHint().height() : 0;
    return QSize(QScrollArea::sizeHint().width(), m_fixed ? m_limit : std::min(m_limit, content));
}

// The minimum height equals the preferred one, so a layout cannot squeeze the view shorter than
// its content or limit; the width may shrink freely.
QSize SheetScroll::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

// MARK: Rounded corners

namespace {

// The window background outside the rounded rectangle of its parent, laid over the children the
// parent has when it is made; it lets every click through and follows the parent's size.
class CornerCover : public QWidget {
public:
    CornerCover(QWidget *owner, qreal radius) : QWidget(owner), m_radius(radius) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        owner->installEventFilter(this);
        setGeometry(owner->rect());
        // Over the content, under the overlays already there (a card's outline, focus rings).
        raise();
        for (QObject *child : owner->children()) {
            auto *sibling = qobject_cast<QWidget *>(child);
            if (sibling && sibling != this && sibling->testAttribute(Qt::WA_TransparentForMouseEvents)) sibling->raise();
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Follows the owner's size so the covered corners stay at its edges after every resize.
        if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outside;
        outside.addRect(rect());
        // The whole rect minus the rounded rect leaves only the four corner pieces, which are
        // filled with the canvas colour.
        outside = outside.subtracted(continuousRoundedRect(QRectF(rect()), m_radius));
        painter.fillPath(outside, QuickStyle::canvas(palette()));
    }

private:
    qreal m_radius;
};

} // namespace

// The cover is parented to the widget, so Qt deletes it with the widget; nothing else keeps a
// pointer to it.
void roundCorners(QWidget *widget, qreal radius) { new CornerCover(widget, radius); }

// MARK: Poll

SheetPoll::SheetPoll(AppModel &model, QWidget *sheet, std::chrono::milliseconds interval, std::function<void()> tick)
    : QObject(sheet), m_timers(model.timerFactory()), m_interval(interval), m_tick(std::move(tick)) {
    // As a child of the sheet, the poll is destroyed with it, and its unique_ptr timer with it;
    // the filter sees the sheet's Show and Hide.
    sheet->installEventFilter(this);
}

SheetPoll::~SheetPoll() = default;

bool SheetPoll::eventFilter(QObject *watched, QEvent *event) {
    // A Show while a timer already exists keeps that timer instead of restarting the interval.
    if (event->type() == QEvent::Show && !m_timer) {
        // The timer belongs to this poll, which goes with the sheet: its ticks never outlive it.
        m_timer = m_timers(m_interval, [this] { m_tick(); });
    } else if (event->type() == QEvent::Hide) {
        // Dropping the timer stops the ticks; the next Show makes a new one.
        m_timer.reset();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vantermoor::ui
