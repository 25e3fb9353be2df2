/*
 * Shows one favourite as a grid card or a list row, with a menu whose up and down entries depend
 * on the place that the page hands over through setPosition. A left press stores m_pressedAt,
 * either on the item itself or, through an event filter, on its label. Once the pointer has moved
 * past the start-drag distance, drag() runs a QDrag that carries the id as text. A drop on another
 * item queues model->moveDropped. The up and down entries go through shownFavoriteOffset, and
 * follow() tracks the action's on state to light the grid card.
 */
#include "ui/settings/FavoriteManagementItem.h"

#include "app/model/AppModel.h"
#include "ui/components/LimitedText.h"
#include "ui/components/MoreMenuButton.h"
#include "ui/components/Surface.h"
#include "ui/style/Symbols.h"
#include "ui/tiles/ActionGlyph.h"
#include "ui/tiles/QuickActionLabel.h"
#include "ui/tiles/QuickActionOperation.h"
#include "ui/tiles/TileBinding.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace vantermoor::ui {

// Example: stored [a, x, b, c], shown [a, b, c], id b, direction −1. Here from is 2; x at 1 is
// passed over and a at 0 is shown, so the result is −2. An unknown id, a direction of 0 or no
// shown neighbour gives nullopt.
std::optional<qsizetype> shownFavoriteOffset(const QStringList &stored, const QStringList &shown, const QString &id, int direction) {
    const qsizetype from = stored.indexOf(id);
    if (from < 0 || direction == 0) return std::nullopt;
    // Only the sign of direction counts: −3 steps back just as −1 does.
    const qsizetype step = direction < 0 ? -1 : 1;
    for (qsizetype to = from + step; to >= 0 && to < stored.size(); to += step) {
        if (shown.contains(stored.at(to))) return to - from;
    }
    return std::nullopt;
}

FavoriteManagementItem::FavoriteManagementItem(AppModel &model, ActionDefinition action, bool compact, QWidget *parent)
    : QWidget(parent), m_model(model), m_action(std::move(action)), m_compact(compact) {
    setObjectName(QStringLiteral("favorite-") + m_action.id);
    setFixedHeight(compact ? listHeight : gridHeight);
    setAcceptDrops(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(8);

    // Only a choice action in the grid takes this form, with its glyph and its name over its menu
    // control; every other case takes the label path below.
    if (!compact && m_action.interaction().kind() == ActionInteraction::Case::choice) {
        m_glyph = new ActionGlyph(m_action.symbol, false);
        row->addWidget(m_glyph, 0, Qt::AlignVCenter);
        auto *column = new QWidget();
        column->setToolTip(m_action.detail);
        auto *lines = new QVBoxLayout(column);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(3);
        lines->addWidget(new LimitedText(m_action.name, QuickStyle::font(13, QFont::Medium), Tone::primary, 1));
        m_operation = new QuickActionOperation(model, m_action, true, 142.0, false);
        lines->addWidget(m_operation, 0, Qt::AlignLeft);
        row->addWidget(column, 1, Qt::AlignVCenter);
    } else {
        m_label = new QuickActionLabel(model, m_action, false, true, 8);
        // A drag may start on the label, a button while its setting can be switched.
        m_label->installEventFilter(this);
        row->addWidget(m_label, 1, Qt::AlignVCenter);
        m_operation = new QuickActionOperation(model, m_action, !compact, std::nullopt, !compact);
        row->addWidget(m_operation, 0, Qt::AlignVCenter);
    }

    m_more = new MoreMenuButton(menuFrame, m_action.name + QStringLiteral("的更多操作"), QStringLiteral("调整") + m_action.name);
    QMenu *menu = m_more->menu();
    m_details = menu->addAction(QStringLiteral("说明与更多设置…"));
    menu->addSeparator();
    m_up = menu->addAction(symbolIcon(QStringLiteral("arrow.up")), QStringLiteral("上移"));
    m_down = menu->addAction(symbolIcon(QStringLiteral("arrow.down")), QStringLiteral("下移"));
    menu->addSeparator();
    m_remove = menu->addAction(symbolIcon(QStringLiteral("star.slash")), QStringLiteral("从常用移除"));
    connect(m_details, &QAction::triggered, this, [this] { m_model.detail(m_action); });
    connect(m_up, &QAction::triggered, this, [this] { moveBy(-1); });
    connect(m_down, &QAction::triggered, this, [this] { moveBy(1); });
    // The page takes this item away once the favourites change; it is deleted later, after the menu.
    connect(m_remove, &QAction::triggered, this, [this] { m_model.favorite(m_action.id); });
    // The entries are refreshed each time the menu opens, so they match the latest setPosition.
    connect(menu, &QMenu::aboutToShow, this, &FavoriteManagementItem::updateEntries);
    row->addWidget(m_more, 0, Qt::AlignVCenter);

    // follow() runs once here so the card's highlight is correct before any status change arrives.
    followActionStatus(model, this, [this] { follow(); });
    follow();
    updateEntries();
}

QMenu *FavoriteManagementItem::moreMenu() const { return m_more->menu(); }

void FavoriteManagementItem::setPosition(int index, int count) {
    m_index = index;
    m_count = count;
    updateEntries();
}

// At the defaults, index 0 and count 1, both entries stay disabled until the page sets a real
// position.
void FavoriteManagementItem::updateEntries() {
    m_up->setEnabled(m_index > 0);
    m_down->setEnabled(m_index + 1 < m_count);
}

// Positions are taken in the preferences' stored list, which can hold ids the model's favourites
// do not show, so the offset passed to move skips over those ids.
void FavoriteManagementItem::moveBy(int direction) {
    QStringList shown;
    for (const ActionDefinition &favorite : m_model.favorites()) shown.append(favorite.id);
    if (const std::optional<qsizetype> offset = shownFavoriteOffset(m_model.preferences().favorites, shown, m_action.id, direction)) {
        m_model.move(m_action.id, *offset);
    }
}

void FavoriteManagementItem::follow() {
    // The list's rows are not lit one by one.
    const bool highlighted = !m_compact && m_model.actionIsOn(m_action);
    // Comparing first means a status change that leaves the highlight as it is causes no repaint.
    if (highlighted == m_highlighted) return;
    m_highlighted = highlighted;
    update();
}

QMimeData *FavoriteManagementItem::dragData() const {
    auto *data = new QMimeData();
    data->setText(m_action.id);
    return data;
}

void FavoriteManagementItem::paintEvent(QPaintEvent *) {
    // A list item paints nothing of its own; the list's surface draws the card behind all its
    // rows.
    if (m_compact) return;
    QPainter painter(this);
    Surface::paintBackground(painter, rect(), palette(), m_highlighted);
    Surface::paintBorder(painter, rect(), palette(), m_highlighted);
}

void FavoriteManagementItem::mousePressEvent(QMouseEvent *event) {
    // Only a left press starts a possible drag, and every press still reaches the base handler.
    if (event->button() == Qt::LeftButton) m_pressedAt = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void FavoriteManagementItem::mouseMoveEvent(QMouseEvent *event) {
    // A move that starts a drag is consumed; any other move goes on to the base class.
    if (!(event->buttons() & Qt::LeftButton) || !dragIfMoved(event->position().toPoint())) QWidget::mouseMoveEvent(event);
}

bool FavoriteManagementItem::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_label) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto *press = static_cast<QMouseEvent *>(event);
            // The press point is mapped into this item's coordinates so it can be compared with
            // positions from the item's own events.
            if (press->button() == Qt::LeftButton) m_pressedAt = m_label->mapTo(this, press->position().toPoint());
        } else if (event->type() == QEvent::MouseMove) {
            const auto *move = static_cast<QMouseEvent *>(event);
            if ((move->buttons() & Qt::LeftButton) && m_pressedAt) {
                // Dragging the label is no click on it.
                const QPoint position = m_label->mapTo(this, move->position().toPoint());
                if ((position - *m_pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
                    m_label->setDown(false);
                    // Returning true swallows this move, so the label sees the gesture as a drag
                    // and not as a press.
                    return dragIfMoved(position);
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool FavoriteManagementItem::dragIfMoved(QPoint position) {
    if (!m_pressedAt || (position - *m_pressedAt).manhattanLength() < QApplication::startDragDistance()) return false;
    drag();
    return true;
}

void FavoriteManagementItem::drag() {
    // The hot spot is the press point, so the grabbed image stays under the pointer where it was
    // picked up. Resetting m_pressedAt means no further drag starts until the next press.
    const QPoint hotSpot = *m_pressedAt;
    m_pressedAt.reset();
    QPointer<FavoriteManagementItem> self(this);
    auto *dragging = new QDrag(this);
    dragging->setMimeData(dragData());
    dragging->setPixmap(grab());
    dragging->setHotSpot(hotSpot);
    // exec blocks until the drag ends, and while it runs it spins its own event loop.
    dragging->exec(Qt::MoveAction);
    // The drag ran an event loop of its own: the page may have rebuilt meanwhile and taken this item.
    if (!self) return;
    update();
}

void FavoriteManagementItem::dragEnterEvent(QDragEnterEvent *event) {
    // Any text is taken, shown with no highlight.
    if (event->mimeData()->hasText()) event->acceptProposedAction();
}

void FavoriteManagementItem::dragMoveEvent(QDragMoveEvent *event) {
    if (event->mimeData()->hasText()) event->acceptProposedAction();
}

void FavoriteManagementItem::dropEvent(QDropEvent *event) {
    const QMimeData *data = event->mimeData();
    // A drop with no formats at all is refused; one that has formats but no text is accepted and
    // does nothing.
    if (!data || data->formats().isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (!data->hasText()) return;
    // Moved once this drop (and the drag that brought it) is over; the model is there by then,
    // this item perhaps not.
    AppModel *model = &m_model;
    // Passing the model as the context drops the queued call if the model is destroyed first. The
    // lambda holds copies of both ids, not this item, which may be deleted by the time it runs.
    QTimer::singleShot(0, model, [model, dropped = data->text(), target = m_action.id] { model->moveDropped(dropped, target); });
}

} // namespace vantermoor::ui
