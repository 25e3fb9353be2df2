#pragma once

#include "core/Catalog.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <vector>

class QLabel;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

class ActionLibrarySection;
class ChoiceChip;
class EmptySearchView;
class FavoriteManagementItem;
class PageHeading;
class SectionHeading;
class Surface;

// The settings page "buttons" (and the page of any id the settings window does not know): which
// actions the panel's favourites tab shows, in which order, laid out as a grid or a list. Its
// heading; the favourites ("常用按钮"), with their count and the layout chips, as a grid of cards
// ("favorites-grid", cells at least 240 pt wide, 10 apart), a list on one card ("favorites-list"),
// or the empty state; then the action library (`ActionLibrarySection`).
//
// It follows the model in place: the favourites are kept by action id and only moved when their
// order changes, so a menu, a drag or a drop that changes them never deletes its own item while it
// runs (an item that goes is deleted later); the layout chips change the layout in the preferences.
class ActionLibraryView : public QWidget {
    Q_OBJECT

public:
    explicit ActionLibraryView(AppModel &model, QWidget *parent = nullptr);

    // The actions the library lists: the built-in catalogue in its order, narrowed to `category`
    // (none for "全部") and to those whose name followed directly by their detail contains the query
    // trimmed of white space (whatever the case); the ones not among `favorites` first, then the
    // favourites, each part in catalogue order.
    static std::vector<ActionDefinition> library(const QString &query, const QString &category, const QStringList &favorites);
    // A category's chip title: "桌面显示", "专注电源", "音频设备", any other name unchanged.
    static QString shortCategory(const QString &category);

    PageHeading *heading() const { return m_heading; }
    SectionHeading *favoritesHeading() const { return m_favoritesHeading; }
    QLabel *favoritesCount() const { return m_count; }
    ChoiceChip *gridChip() const { return m_gridChip; }
    ChoiceChip *listChip() const { return m_listChip; }
    // The three forms of the favourites; exactly one shows.
    Surface *favoritesEmpty() const { return m_empty; }
    QWidget *favoritesGrid() const { return m_grid; }
    Surface *favoritesList() const { return m_list; }
    // The favourites in their order, and one by id (null when it is not shown).
    QList<FavoriteManagementItem *> favoriteItems() const;
    FavoriteManagementItem *favoriteItem(const QString &id) const { return m_items.value(id); }
    ActionLibrarySection *librarySection() const { return m_library; }

private:
    QWidget *makeFavorites();
    void followFavorites();
    void chooseLayout(const QString &layout);

    AppModel &m_model;
    PageHeading *m_heading;
    SectionHeading *m_favoritesHeading = nullptr;
    QLabel *m_count = nullptr;
    ChoiceChip *m_gridChip = nullptr;
    ChoiceChip *m_listChip = nullptr;
    Surface *m_empty = nullptr;
    QWidget *m_grid = nullptr;
    Surface *m_list = nullptr;
    QHash<QString, FavoriteManagementItem *> m_items;
    QStringList m_order;
    bool m_compact = false;
    // The dividers between the list's rows, made again with its order.
    QList<QWidget *> m_dividers;
    ActionLibrarySection *m_library;
};

} // namespace vantermoor::ui
