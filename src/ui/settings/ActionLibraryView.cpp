/*
 * Builds the button management page as one column: a heading, the favourites section from
 * makeFavorites, then an ActionLibrarySection, with a stretch below. The constructor runs
 * followFavorites once and again on each preferencesAssigned signal, and that method brings the
 * count, the layout chips, the visible form and the items in line with the model. Items are looked
 * up by action id in m_items, their display order is held in m_order, and the grid or list is
 * rebuilt only when that order changes. The static library and shortCategory are pure helpers that
 * touch no widget.
 */
#include "ui/settings/ActionLibraryView.h"

#include "app/model/AppModel.h"
#include "ui/components/AdaptiveGridLayout.h"
#include "ui/components/ChoiceChip.h"
#include "ui/components/Divider.h"
#include "ui/components/PageHeading.h"
#include "ui/components/SectionHeading.h"
#include "ui/components/ShowPlaced.h"
#include "ui/components/Surface.h"
#include "ui/components/Text.h"
#include "ui/panel/EmptySearchView.h"
#include "ui/panel/PanelActions.h"
#include "ui/settings/ActionLibrarySection.h"
#include "ui/settings/FavoriteManagementItem.h"
#include "ui/settings/PageLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vantermoor::ui {

namespace {

// The one category value that turns off category filtering in library(); it is compared as an
// exact string.
const QString kAllCategories = QStringLiteral("全部");
// The inset of the list's dividers: they start under the label's name, past its glyph.
constexpr int kListDividerInset = 50;

} // namespace

// Worked case: catalogue a, b, c, favourites ["b"], category "全部", blank query; others becomes [a,
// c], chosen becomes [b], and the result is [a, c, b].
std::vector<ActionDefinition> ActionLibraryView::library(const QString &query, const QString &category, const QStringList &favorites) {
    // Trimming means a query of only white space leaves the needle empty, so the search test below
    // is skipped and every action in the category passes.
    const QString needle = query.trimmed();
    std::vector<ActionDefinition> others;
    std::vector<ActionDefinition> chosen;
    for (const ActionDefinition &action : ActionDefinition::builtIn()) {
        if (category != kAllCategories && action.category != category) continue;
        if (!needle.isEmpty() && !matchesSearch(action, needle)) continue;
        (favorites.contains(action.id) ? chosen : others).push_back(action);
    }
    // Appending the favourites after the others keeps each part in the order the catalogue gave
    // it.
    others.insert(others.end(), chosen.begin(), chosen.end());
    return others;
}

// Only these three exact names are shortened; any other text, the empty string included, comes
// back unchanged.
QString ActionLibraryView::shortCategory(const QString &category) {
    if (category == QStringLiteral("桌面与显示")) return QStringLiteral("桌面显示");
    if (category == QStringLiteral("专注与电源")) return QStringLiteral("专注电源");
    if (category == QStringLiteral("音频与设备")) return QStringLiteral("音频设备");
    return category;
}

ActionLibraryView::ActionLibraryView(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model) {
    QVBoxLayout *column = pageColumn(this);
    m_heading = new PageHeading(QStringLiteral("按钮管理"), QStringLiteral("直接切换开关，或从菜单中选择。"));
    column->addWidget(m_heading);
    column->addWidget(makeFavorites());
    m_library = new ActionLibrarySection(model);
    column->addWidget(m_library);
    column->addStretch(1);

    // makeFavorites has already created m_count, the chips, m_grid and m_list, which
    // followFavorites dereferences, so this first call has to come after it.
    connect(&model, &AppModel::preferencesAssigned, this, &ActionLibraryView::followFavorites);
    followFavorites();
}

QWidget *ActionLibraryView::makeFavorites() {
    auto *section = new QWidget();
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // This widget is handed to SectionHeading as its trailing content: the count, then the two
    // layout chips.
    auto *trailing = new QWidget();
    auto *row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_count = makeText(QString(), QuickStyle::font(11), Tone::secondary);
    row->addWidget(m_count, 0, Qt::AlignVCenter);
    auto *chips = new QHBoxLayout();
    chips->setSpacing(4);
    m_gridChip = new ChoiceChip(QString(), QStringLiteral("square.grid.2x2"), false);
    m_gridChip->setAccessibleName(QStringLiteral("网格"));
    m_gridChip->setToolTip(QStringLiteral("网格"));
    m_listChip = new ChoiceChip(QString(), QStringLiteral("list.bullet"), false);
    m_listChip->setAccessibleName(QStringLiteral("列表"));
    m_listChip->setToolTip(QStringLiteral("列表"));
    // A chip click only writes the preference; the chips' selected state changes later, when the
    // model's preferencesAssigned signal runs followFavorites.
    connect(m_gridChip, &QAbstractButton::clicked, this, [this] { chooseLayout(QStringLiteral("grid")); });
    connect(m_listChip, &QAbstractButton::clicked, this, [this] { chooseLayout(QStringLiteral("list")); });
    chips->addWidget(m_gridChip);
    chips->addWidget(m_listChip);
    row->addLayout(chips);
    m_favoritesHeading = new SectionHeading(QStringLiteral("常用按钮"), QStringLiteral("拖动排序，星标收藏。"), {trailing});
    column->addWidget(m_favoritesHeading);

    m_empty = quickSurface(new EmptySearchView(QString()));
    column->addWidget(m_empty);

    m_grid = new QWidget();
    m_grid->setObjectName(QStringLiteral("favorites-grid"));
    // The layout takes m_grid as its parent; followFavorites later casts m_grid->layout() back to
    // AdaptiveGridLayout, so it must stay the grid's only layout.
    new AdaptiveGridLayout(240, 10, 10, m_grid);
    column->addWidget(m_grid);

    auto *rows = new QWidget();
    auto *rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(0);
    // followFavorites reaches the QVBoxLayout built above through m_list->content()->layout() and
    // casts it back, so the surface's content has to be this rows widget.
    m_list = quickSurface(rows);
    m_list->setObjectName(QStringLiteral("favorites-list"));
    column->addWidget(m_list);
    return section;
}

void ActionLibraryView::chooseLayout(const QString &layout) {
    // The whole preferences value is copied, changed in its layout field and assigned back, so its
    // other fields keep their current values.
    Preferences preferences = m_model.preferences();
    preferences.layout = layout;
    m_model.setPreferences(std::move(preferences));
}

QList<FavoriteManagementItem *> ActionLibraryView::favoriteItems() const {
    QList<FavoriteManagementItem *> items;
    // followFavorites keeps every id in m_order present in m_items, so the lookup does not return
    // null here.
    for (const QString &id : m_order) items.append(m_items.value(id));
    return items;
}

void ActionLibraryView::followFavorites() {
    const std::vector<ActionDefinition> favorites = m_model.favorites();
    const QString &layout = m_model.preferences().layout;
    m_count->setText(itemCount(static_cast<qsizetype>(favorites.size())));
    m_gridChip->setSelected(layout == QLatin1String("grid"));
    m_listChip->setSelected(layout == QLatin1String("list"));
    // The exact value "list" chooses the list; any other the grid.
    const bool compact = layout == QLatin1String("list");

    QStringList order;
    for (const ActionDefinition &action : favorites) {
        // An id listed twice shows once.
        if (!order.contains(action.id)) order.append(action.id);
    }
    // At most one of the three forms is visible: the empty state when there are no ids, otherwise
    // the grid or the list, chosen by compact.
    setVisiblePlaced(*m_empty, order.isEmpty());
    setVisiblePlaced(*m_grid, !order.isEmpty() && !compact);
    setVisiblePlaced(*m_list, !order.isEmpty() && compact);

    // Each item's form is fixed when it is built, so a layout switch drops them all. Clearing
    // m_order also makes the order test below fail, so the new items get laid out, unless there
    // are no favourites, in which case the early return is harmless.
    if (compact != m_compact) {
        // Items of the other form: none is kept.
        for (FavoriteManagementItem *item : std::as_const(m_items)) {
            item->hide();
            item->deleteLater();
        }
        m_items.clear();
        m_order.clear();
        m_compact = compact;
    }
    // take() removes each reused item from m_items, so the loop below sees only the items whose
    // ids are no longer favourites.
    QHash<QString, FavoriteManagementItem *> kept;
    for (const ActionDefinition &action : favorites) {
        if (kept.contains(action.id)) continue;
        FavoriteManagementItem *item = m_items.take(action.id);
        if (!item) item = new FavoriteManagementItem(m_model, action, compact);
        kept.insert(action.id, item);
    }
    // Gone from the favourites; the menu or drop that removed one may still be on the stack.
    for (FavoriteManagementItem *gone : std::as_const(m_items)) {
        gone->hide();
        gone->deleteLater();
    }
    m_items = kept;
    // Positions are refreshed before the early return, so the menus' up and down entries stay
    // correct even when the order is unchanged.
    for (qsizetype index = 0; index < order.size(); ++index) {
        m_items.value(order.at(index))->setPosition(static_cast<int>(index), static_cast<int>(order.size()));
    }
    // With an unchanged order the grid and list are left as they are, and no widget is reparented
    // or relaid under an open menu or a drag.
    if (order == m_order) return;
    m_order = order;

    QList<QWidget *> widgets;
    for (const QString &id : std::as_const(m_order)) widgets.append(m_items.value(id));
    if (!compact) {
        static_cast<AdaptiveGridLayout *>(m_grid->layout())->setWidgets(widgets);
    } else {
        // takeAt removes only the layout's items, which the loop deletes; the widgets themselves
        // survive and are added back in the new order.
        auto *rows = static_cast<QVBoxLayout *>(m_list->content()->layout());
        while (QLayoutItem *item = rows->takeAt(0)) delete item;
        for (QWidget *divider : std::as_const(m_dividers)) {
            divider->hide();
            divider->deleteLater();
        }
        m_dividers.clear();
        // A divider goes before every row except the first, so n rows get n − 1 dividers; for
        // three favourites that is two.
        for (qsizetype index = 0; index < widgets.size(); ++index) {
            if (index > 0) {
                auto *divider = new Divider(kListDividerInset, 0);
                m_dividers.append(divider);
                rows->addWidget(divider);
            }
            rows->addWidget(widgets.at(index));
        }
    }
    for (QWidget *widget : std::as_const(widgets)) showPlaced(*widget);
}

} // namespace vantermoor::ui
