#pragma once

#include "core/Catalog.h"

#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <optional>

class QAction;
class QMenu;
class QMimeData;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

class ActionGlyph;
class MoreMenuButton;
class QuickActionLabel;
class QuickActionOperation;

// The offset that moves the favourite `id` by one place among the favourites a page shows (the ids
// `shown` holds, in their stored order), counted in the stored list `stored`: to the previous shown
// favourite for `direction` -1, the next for +1. Ids the page does not show (custom actions kept in
// the file) are passed over and stay where they are. Absent when there is no such favourite.
std::optional<qsizetype> shownFavoriteOffset(const QStringList &stored, const QStringList &shown, const QString &id, int direction);

// One favourite on the button management page ("favorite-" and its id), exactly 64 pt high in the
// list (`compact`) and 72 pt in the grid, where it sits on a card lit while its setting reads on.
// In the grid a choice action shows its glyph and name over its menu (142 pt wide); every other
// item shows the action's label with its status and its control. Its menu ("…") offers the details,
// "上移" and "下移" (disabled at the ends of the favourites shown) and "从常用移除".
//
// It can be dragged anywhere but on its controls: the drag carries the action's id as text. It takes
// drops of text without a highlight; a drop reads the first text and, on the next turn of the event
// loop, asks the model to put that favourite in front of this one (the model ignores anything that
// is no favourite).
class FavoriteManagementItem : public QWidget {
    Q_OBJECT

public:
    FavoriteManagementItem(AppModel &model, ActionDefinition action, bool compact, QWidget *parent = nullptr);

    static constexpr int listHeight = 64;
    static constexpr int gridHeight = 72;
    static constexpr QSize menuFrame{24, 30};

    const ActionDefinition &action() const { return m_action; }
    bool isCompact() const { return m_compact; }
    // Its place among the favourites shown and their number, for the ends of its menu.
    void setPosition(int index, int count);
    int index() const { return m_index; }

    MoreMenuButton *moreButton() const { return m_more; }
    QMenu *moreMenu() const;
    // The menu's entries, enabled as they are now.
    QAction *detailsEntry() const { return m_details; }
    QAction *upEntry() const { return m_up; }
    QAction *downEntry() const { return m_down; }
    QAction *removeEntry() const { return m_remove; }
    // The label (null for a choice in the grid), the glyph (only there) and the control.
    QuickActionLabel *label() const { return m_label; }
    ActionGlyph *glyph() const { return m_glyph; }
    QuickActionOperation *operation() const { return m_operation; }
    // Whether it is drawn on a lit card now (grid items only).
    bool isHighlighted() const { return m_highlighted; }

    // What a drag of this item carries.
    QMimeData *dragData() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void follow();
    void updateEntries();
    void moveBy(int direction);
    // Starts a drag once the pointer, pressed at `m_pressedAt`, has moved far enough to `position`.
    bool dragIfMoved(QPoint position);
    void drag();

    AppModel &m_model;
    ActionDefinition m_action;
    bool m_compact;
    int m_index = 0;
    int m_count = 1;
    bool m_highlighted = false;
    QuickActionLabel *m_label = nullptr;
    ActionGlyph *m_glyph = nullptr;
    QuickActionOperation *m_operation = nullptr;
    MoreMenuButton *m_more = nullptr;
    QAction *m_details = nullptr;
    QAction *m_up = nullptr;
    QAction *m_down = nullptr;
    QAction *m_remove = nullptr;
    std::optional<QPoint> m_pressedAt;
};

} // namespace vantermoor::ui
