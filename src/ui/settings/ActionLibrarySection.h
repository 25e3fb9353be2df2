#pragma once

#include "core/Catalog.h"
#include "ui/components/HoverButton.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;
class QMenu;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

class ChoiceChip;
class EmptySearchView;
class QuickActionLabel;
class QuickActionOperation;
class SearchInput;
class Surface;

// The star of a library row: "star.fill" in the accent colour while the action is a favourite,
// else "star" in the secondary colour (14 pt, in a 30 × 32 frame, quiet). Its tool tip says what a
// press does ("从常用移除" or "加入常用"); assistive tools read that followed by the action's name.
class StarButton : public HoverButton {
    Q_OBJECT

public:
    explicit StarButton(const QString &name, QWidget *parent = nullptr);

    static constexpr QSize frame{30, 32};

    bool isFavorite() const { return m_favorite; }
    void setFavorite(bool favorite);

    QSize sizeHint() const override { return frame; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    bool m_favorite = false;
};

// One action of the library ("library-" and its id): its label with its detail and status, its
// control and its star, at least 68 pt high; a secondary click offers "说明与更多设置…".
class LibraryRow : public QWidget {
    Q_OBJECT

public:
    LibraryRow(AppModel &model, ActionDefinition action, QWidget *parent = nullptr);

    static constexpr int minimumHeight = 68;

    const ActionDefinition &action() const { return m_action; }
    QuickActionLabel *label() const { return m_label; }
    QuickActionOperation *operation() const { return m_operation; }
    StarButton *star() const { return m_star; }
    QMenu *contextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    AppModel &m_model;
    ActionDefinition m_action;
    QuickActionLabel *m_label;
    QuickActionOperation *m_operation;
    StarButton *m_star;
    QMenu *m_menu = nullptr;
};

// The action library of the button management page ("功能库"): its count and search field (Command-F
// moves the focus there), the category chips, and the actions in two groups, those not yet among
// the favourites ("更多功能") and those that are ("已加入常用"), each shown only with an action in it;
// or, when nothing matches, the empty state for the search. The search text and the category are the
// model's, written only when the user changes them; the field and the chips are never made again,
// so typing keeps the focus and the cursor. Rows are kept by action id and move between the groups.
class ActionLibrarySection : public QWidget {
    Q_OBJECT

public:
    explicit ActionLibrarySection(AppModel &model, QWidget *parent = nullptr);

    QLabel *count() const { return m_count; }
    SearchInput *search() const { return m_search; }
    // The chips in the catalogue's order of categories.
    QList<ChoiceChip *> chips() const { return m_chips; }
    Surface *emptyState() const { return m_empty; }
    // The group of actions not yet favourites (`favorites` false) or of favourites; hidden while
    // empty. The ids of its rows in order.
    QWidget *group(bool favorites) const { return favorites ? m_favoriteGroup.box : m_otherGroup.box; }
    QStringList groupIDs(bool favorites) const { return favorites ? m_favoriteGroup.ids : m_otherGroup.ids; }
    QLabel *groupCount(bool favorites) const { return favorites ? m_favoriteGroup.count : m_otherGroup.count; }
    LibraryRow *row(const QString &id) const { return m_rows.value(id); }

private:
    struct Group {
        QWidget *box = nullptr;
        QLabel *count = nullptr;
        Surface *card = nullptr;
        QStringList ids;
        QList<QWidget *> dividers;
    };
    Group makeGroup(const QString &title);
    void follow();
    void lay(Group &group, const QStringList &ids);

    AppModel &m_model;
    QLabel *m_count;
    SearchInput *m_search;
    QList<ChoiceChip *> m_chips;
    Surface *m_empty;
    EmptySearchView *m_emptyView;
    Group m_otherGroup;
    Group m_favoriteGroup;
    QHash<QString, LibraryRow *> m_rows;
};

} // namespace vantermoor::ui
