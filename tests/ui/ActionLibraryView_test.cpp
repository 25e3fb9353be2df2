// The button management page on a real model over a simulated Mac whose settings are kept in
// memory: the favourites in their three forms, their menus, drags and drops with one save each, the
// layout chips, ids the page does not show; the action library's groups, search, chips and stars.

#include "app/model/AppModel.h"
#include "support/PrintTo.h"
#include "support/ViewFixture.h"
#include "ui/components/ChoiceChip.h"
#include "ui/components/Divider.h"
#include "ui/components/SearchInput.h"
#include "ui/components/Surface.h"
#include "ui/panel/EmptySearchView.h"
#include "ui/settings/ActionLibrarySection.h"
#include "ui/settings/ActionLibraryView.h"
#include "ui/settings/FavoriteManagementItem.h"
#include "ui/tiles/ActionGlyph.h"
#include "ui/tiles/ChoiceMenuButton.h"
#include "ui/tiles/QuickActionLabel.h"
#include "ui/tiles/QuickActionOperation.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace vantermoor::ui;

namespace {

// Builds the page over the model that ViewFixture makes, with helpers to change preferences, list
// the favourites shown and deliver drags as the window system would. Each test calls make or
// makeRead before showPage, because the page reads *model as soon as it is built.
class ActionLibraryViewTest : public ViewFixture {
protected:
    // The window goes first and deferred deletes are flushed, so no widget of the page outlives
    // the model when ViewFixture waits for the views' tasks and tears the model down.
    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ViewFixture::TearDown();
    }

    // The page as the settings window holds it, in an active window.
    void showPage() {
        window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(24, 24, 24, 24);
        page = new ActionLibraryView(*model);
        column->addWidget(page);
        window->resize(920, 2400);
        window->show();
        window->activateWindow();
        // Keyboard focus and window shortcuts such as Command-F reach only an active window. The
        // ASSERT returns from showPage alone, so a failure here still lets the test body run on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle();
    }
    // Runs what the event loop would: queued drops, layouts, items deleted later.
    static void settle() {
        // After the spin, deferred deletes and layout requests are sent by hand. Items removed by
        // a drop or a menu are then gone, and the new items have their sizes before the test
        // checks them.
        spin();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // Edits a copy of the model's preferences and assigns it back whole, which is one assignment
    // per call. It then settles so the page has rebuilt.
    void prefer(const std::function<void(Preferences &)> &change) {
        Preferences preferences = model->preferences();
        change(preferences);
        model->setPreferences(std::move(preferences));
        settle();
    }
    // The ids in the order the page shows them. Ids kept in the preferences that the page does not
    // show are absent here.
    QStringList shown() const {
        QStringList ids;
        for (FavoriteManagementItem *item : page->favoriteItems()) ids << item->action().id;
        return ids;
    }
    // Drags `data` over the favourite and drops it there, as the window system delivers a drag;
    // whether the drop was taken.
    bool drop(const QString &target, QMimeData *data) {
        // The drag events only borrow the data, so it is owned here and freed when drop returns.
        // Callers pass a freshly allocated QMimeData.
        std::unique_ptr<QMimeData> owned(data);
        FavoriteManagementItem *item = page->favoriteItem(target);
        const QPoint where = item->rect().center();
        QDragEnterEvent enter(where, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(item, &enter);
        QDropEvent dropped(QPointF(where), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(item, &dropped);
        // The events go straight to the item, so the accepted flag is whatever the item's drop
        // handler left. A move it queues has not happened yet when this returns.
        return dropped.isAccepted();
    }
    static QMimeData *text(const QString &value) {
        auto *data = new QMimeData();
        data->setText(value);
        return data;
    }

    std::unique_ptr<QWidget> window;
    ActionLibraryView *page = nullptr;
};

// Three built-in ids used as favourites throughout. Their one-letter names keep the expected
// orders readable.
const QString a = QStringLiteral("awake");
const QString b = QStringLiteral("dark");
const QString c = QStringLiteral("lock");

TEST_F(ActionLibraryViewTest, MenusAndDropsReorderTheFavouritesWithOneSaveEach) {
    makeRead();
    prefer([](Preferences &p) { p.favorites = {a, b, c}; });
    showPage();
    struct Case {
        const char *name;
        std::function<bool()> act;  // false: a drop that was refused
        QStringList expected;
        int saves;
        bool queued = true;  // it moves on the next turn of the event loop
    };
    // Each case starts from {a, b, c}. When c is dropped on a, c lands in front of a, giving {c,
    // a, b}. When a is dropped on b, a lands in front of b, which is where a already was, yet it
    // still costs one save. Dropping a on itself, or dropping text that is no id, saves nothing.
    const Case cases[] = {
        {"下移 on the first", [this] { page->favoriteItem(a)->downEntry()->trigger(); return true; }, {b, a, c}, 1, false},
        {"上移 on the last", [this] { page->favoriteItem(c)->upEntry()->trigger(); return true; }, {a, c, b}, 1, false},
        {"c dropped on a", [this] { return drop(a, text(c)); }, {c, a, b}, 1},
        // In front of the one after it: where it was, saved once.
        {"a dropped on b", [this] { return drop(b, text(a)); }, {a, b, c}, 1},
        {"a dropped on itself", [this] { return drop(a, text(a)); }, {a, b, c}, 0},
        {"text from elsewhere", [this] { return drop(b, text(QStringLiteral("来自别处的文字"))); }, {a, b, c}, 0},
        {"a drop without any item is refused", [this] { return !drop(b, new QMimeData()); }, {a, b, c}, 0},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        // Every case starts from the same order, so one case's move does not leak into the next.
        prefer([](Preferences &p) { p.favorites = {a, b, c}; });
        int saves = 0;
        // Counts preference assignments while the action and its settle run, which is the number
        // of saves the case expects.
        const QMetaObject::Connection counting = QObject::connect(model.get(), &AppModel::preferencesAssigned, [&] { ++saves; });
        EXPECT_TRUE(each.act());
        // For drops, the order must still be unchanged right after the drop returns. It moves only
        // once the event loop turns.
        if (each.queued) {
            EXPECT_EQ(model->preferences().favorites, (QStringList{a, b, c})) << "a drop moves on the next turn of the event loop";
        }
        settle();
        QObject::disconnect(counting);
        EXPECT_EQ(model->preferences().favorites, each.expected);
        EXPECT_EQ(shown(), each.expected);
        EXPECT_EQ(saves, each.saves) << "every change is one save, a dropped favourite too";
        // The saved file holds the order shown.
        ASSERT_TRUE(savesLanded());
        const QJsonObject saved = QJsonDocument::fromJson(readFile(dataFile(QStringLiteral("Preferences.json")))).object();
        EXPECT_EQ(saved.value(QStringLiteral("favorites")).toVariant().toStringList(), each.expected);
    }

    // The ends of the menu, and a favourite alone.
    const auto ends = [&](const QString &id) { return std::pair{page->favoriteItem(id)->upEntry()->isEnabled(), page->favoriteItem(id)->downEntry()->isEnabled()}; };
    // The first favourite can only move down, the middle one both ways and the last only up. A
    // lone favourite can move neither way.
    EXPECT_EQ(ends(a), (std::pair{false, true}));
    EXPECT_EQ(ends(b), (std::pair{true, true}));
    EXPECT_EQ(ends(c), (std::pair{true, false}));
    prefer([](Preferences &p) { p.favorites = {b}; });
    EXPECT_EQ(ends(b), (std::pair{false, false}));
    // The test takes ownership of the data that dragData returns.
    const std::unique_ptr<QMimeData> dragged(page->favoriteItem(b)->dragData());
    EXPECT_EQ(dragged->text(), b) << "a drag carries the id as text";
}

TEST_F(ActionLibraryViewTest, UpAndDownStepOverFavouritesThePageDoesNotShow) {
    makeRead();
    // A custom action kept in the file sits between two shown favourites.
    const QString hidden = QStringLiteral("custom-website");
    // With {a, hidden, b, c}, the page shows {a, b, c}. Moving b up swaps it with its shown
    // neighbour a, and the hidden id keeps index 1, giving {b, hidden, a, c}.
    prefer([&](Preferences &p) { p.favorites = {a, hidden, b, c}; });
    showPage();
    ASSERT_EQ(shown(), (QStringList{a, b, c}));
    page->favoriteItem(b)->upEntry()->trigger();
    settle();
    EXPECT_EQ(model->preferences().favorites, (QStringList{b, hidden, a, c})) << "the hidden id stays put";
    EXPECT_EQ(shown(), (QStringList{b, a, c}));
    // Moving a down swaps it with c, giving {b, hidden, c, a}. That leaves a last, so its down
    // entry turns disabled.
    page->favoriteItem(a)->downEntry()->trigger();
    settle();
    EXPECT_EQ(model->preferences().favorites, (QStringList{b, hidden, c, a}));
    EXPECT_FALSE(page->favoriteItem(a)->downEntry()->isEnabled());
    // shownFavoriteOffset gives nullopt for a step past the shown ends (here a moving up from
    // first) and for an id that is absent.
    EXPECT_EQ(shownFavoriteOffset({a, hidden, b}, {a, b}, a, -1), std::nullopt);
    EXPECT_EQ(shownFavoriteOffset({a, hidden, b}, {a, b}, QStringLiteral("nowhere"), 1), std::nullopt);
}

TEST_F(ActionLibraryViewTest, TheFavouritesShowAsAGridAListOrTheEmptyStateAndTheChipsChooseTheLayout) {
    // The dark setting reads on before the page is built, so its card is the one highlighted in
    // the grid.
    memory->set(SettingKey::dark, SettingValue::toggle(true));
    makeRead();
    prefer([](Preferences &p) { p.favorites = {a, b, QStringLiteral("headphones")}; });
    showPage();
    const auto forms = [&] {
        return std::tuple{page->favoritesGrid()->isVisibleTo(page), page->favoritesList()->isVisibleTo(page), page->favoritesEmpty()->isVisibleTo(page)};
    };
    const auto dividers = [&](QWidget *form) { return form->findChildren<Divider *>().size(); };

    // Grid is the default layout: only the grid form shows, with no dividers between cards.
    EXPECT_EQ(forms(), (std::tuple{true, false, false}));
    EXPECT_EQ(page->favoritesCount()->text(), QStringLiteral("3 项"));
    EXPECT_TRUE(page->gridChip()->isSelected());
    EXPECT_FALSE(page->listChip()->isSelected());
    EXPECT_EQ(dividers(page->favoritesGrid()), 0);
    EXPECT_TRUE(page->favoriteItem(b)->isHighlighted()) << "a card lit while its setting reads on";
    EXPECT_FALSE(page->favoriteItem(a)->isHighlighted());
    EXPECT_EQ(page->favoriteItem(b)->height(), FavoriteManagementItem::gridHeight);
    // A choice in the grid: its glyph and name over its menu.
    FavoriteManagementItem *choice = page->favoriteItem(QStringLiteral("headphones"));
    EXPECT_TRUE(choice->glyph());
    EXPECT_FALSE(choice->label());
    ASSERT_TRUE(choice->operation()->choiceMenu());
    EXPECT_EQ(choice->operation()->choiceMenu()->width(), 142);
    EXPECT_EQ(page->favoriteItem(a)->objectName(), QStringLiteral("favorite-awake"));

    // The list chip saves the layout preference and rebuilds the same three favourites as rows,
    // with two dividers between three rows.
    QTest::mouseClick(page->listChip(), Qt::LeftButton);
    settle();
    EXPECT_EQ(model->preferences().layout, QStringLiteral("list"));
    EXPECT_EQ(forms(), (std::tuple{false, true, false}));
    EXPECT_TRUE(page->listChip()->isSelected());
    EXPECT_EQ(page->favoriteItems().size(), 3);
    EXPECT_EQ(dividers(page->favoritesList()), 2);
    EXPECT_FALSE(page->favoriteItem(b)->isHighlighted()) << "the list's rows are not lit one by one";
    EXPECT_EQ(page->favoriteItem(b)->height(), FavoriteManagementItem::listHeight);
    EXPECT_TRUE(page->favoriteItem(QStringLiteral("headphones"))->label()) << "the standard label in the list";
    EXPECT_EQ(page->favoritesList()->objectName(), QStringLiteral("favorites-list"));

    // With no favourites the empty state replaces both forms, and the grid chip still saves the
    // layout.
    prefer([](Preferences &p) { p.favorites.clear(); });
    EXPECT_EQ(forms(), (std::tuple{false, false, true}));
    EXPECT_EQ(page->favoritesCount()->text(), QStringLiteral("0 项"));
    QTest::mouseClick(page->gridChip(), Qt::LeftButton);
    EXPECT_EQ(model->preferences().layout, QStringLiteral("grid"));
    EXPECT_EQ(page->favoritesGrid()->objectName(), QStringLiteral("favorites-grid"));
}

TEST_F(ActionLibraryViewTest, RemovingAFavouriteFromItsMenuMovesItToTheLibraryAndDeletesTheItemAfterwards) {
    makeRead();
    prefer([](Preferences &p) { p.favorites = {a, b, c}; });
    showPage();
    QPointer<FavoriteManagementItem> removed = page->favoriteItem(b);
    QPointer<FavoriteManagementItem> kept = page->favoriteItem(c);
    // Removal is triggered from inside the item's own menu, so the item must survive that call. It
    // is deleted later and is gone once settle sends the deferred deletes.
    removed->removeEntry()->trigger();
    EXPECT_FALSE(removed.isNull()) << "not deleted inside its own menu";
    settle();
    EXPECT_TRUE(removed.isNull());
    EXPECT_EQ(page->favoriteItem(c), kept.data()) << "the others are kept";
    EXPECT_EQ(model->preferences().favorites, (QStringList{a, c}));
    // The library's non-favourite group gains b, and the favourite group no longer holds it.
    EXPECT_TRUE(page->librarySection()->groupIDs(false).contains(b));
    EXPECT_FALSE(page->librarySection()->groupIDs(true).contains(b));
    // The details entry presents the action's detail sheet. The sheet is cleared after the check.
    page->favoriteItem(a)->detailsEntry()->trigger();
    ASSERT_TRUE(model->sheet());
    EXPECT_EQ(model->sheet()->id(), QStringLiteral("detail-awake"));
    model->setSheet(std::nullopt);
}

TEST(ActionLibrary, ListsTheCatalogueByCategoryAndSearchNonFavouritesFirst) {
    // The defaults are the first six built-in actions, as checked below. So the whole-catalogue
    // case expects the other actions first and those six last.
    const QStringList defaults = Preferences().favorites;
    const QStringList all = idsOf(ActionDefinition::builtIn());
    struct Case {
        const char *name;
        QString query;
        QString category;
        QStringList favorites;
        QStringList expected;
    };
    const Case cases[] = {
        {"everything, the default favourites last", QString(), QStringLiteral("全部"), defaults,
         all.mid(6) + all.mid(0, 6)},
        {"one category", QString(), QStringLiteral("音频与设备"), defaults,
         {QStringLiteral("headphones"), QStringLiteral("eject"), QStringLiteral("music"), QStringLiteral("mic")}},
        {"spaces only", QStringLiteral("  \n"), QStringLiteral("全部"), {}, all},
        {"case and spaces", QStringLiteral("  DOCK "), QStringLiteral("全部"), {}, {QStringLiteral("dock")}},
        {"no match", QStringLiteral("打印机"), QStringLiteral("全部"), {}, {}},
        {"a category matches exactly", QString(), QStringLiteral("音频"), {}, {}},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(idsOf(ActionLibraryView::library(each.query, each.category, each.favorites)), each.expected);
    }
    // This is what makes all.mid(6) + all.mid(0, 6) the expected order of the first case.
    EXPECT_EQ(defaults, all.mid(0, 6));
    // Each category's short chip title, in category order, starting with 全部.
    QStringList chips;
    for (const QString &category : ActionDefinition::categories()) chips << ActionLibraryView::shortCategory(category);
    EXPECT_EQ(chips, (QStringList{QStringLiteral("全部"), QStringLiteral("桌面显示"), QStringLiteral("专注电源"), QStringLiteral("音频设备"),
                                  QStringLiteral("快捷操作")}));
}

TEST_F(ActionLibraryViewTest, TheLibraryShowsItsGroupsCountAndChipsAndTheStarsMoveRows) {
    makeRead();
    showPage();
    ActionLibrarySection *library = page->librarySection();
    const auto chosenChips = [&] {
        QStringList selected;
        for (ChoiceChip *chip : library->chips()) {
            if (chip->isSelected()) selected << chip->title();
        }
        return selected;
    };
    // The catalogue holds 26 actions. Six are default favourites, which leaves 20 in the other
    // group, with dock first.
    EXPECT_EQ(library->count()->text(), QStringLiteral("26 项"));
    EXPECT_EQ(library->groupIDs(false).first(), QStringLiteral("dock"));
    EXPECT_EQ(library->groupIDs(true), Preferences().favorites);
    EXPECT_EQ(library->groupCount(false)->text(), QStringLiteral("20"));
    EXPECT_EQ(chosenChips(), QStringList{QStringLiteral("全部")});
    EXPECT_EQ(library->row(QStringLiteral("awake"))->objectName(), QStringLiteral("library-awake"));

    // The fourth chip picks 音频与设备. Its four actions split into three non-favourites and mic, a
    // default favourite.
    QTest::mouseClick(library->chips().at(3), Qt::LeftButton);
    EXPECT_EQ(model->category(), QStringLiteral("音频与设备"));
    EXPECT_EQ(chosenChips(), QStringList{QStringLiteral("音频设备")});
    EXPECT_EQ(library->groupIDs(false), (QStringList{QStringLiteral("headphones"), QStringLiteral("eject"), QStringLiteral("music")}));
    EXPECT_EQ(library->groupIDs(true), QStringList{QStringLiteral("mic")});
    EXPECT_EQ(library->count()->text(), QStringLiteral("4 项"));

    // Every action shown is a favourite: the other group is absent.
    prefer([](Preferences &p) { p.favorites = {QStringLiteral("headphones"), QStringLiteral("eject"), QStringLiteral("music"), QStringLiteral("mic")}; });
    EXPECT_FALSE(library->group(false)->isVisibleTo(library));
    EXPECT_TRUE(library->group(true)->isVisibleTo(library));
    prefer([](Preferences &p) { p.favorites.clear(); });
    EXPECT_FALSE(library->group(true)->isVisibleTo(library));

    // A star moves its row between the groups and the favourites, keeping the row.
    model->setCategory(QStringLiteral("全部"));
    // A QPointer shows whether the star keeps the same row object or the row is rebuilt.
    QPointer<LibraryRow> row = library->row(QStringLiteral("dock"));
    QTest::mouseClick(row->star(), Qt::LeftButton);
    settle();
    EXPECT_EQ(model->preferences().favorites, QStringList{QStringLiteral("dock")});
    EXPECT_EQ(library->row(QStringLiteral("dock")), row.data());
    EXPECT_TRUE(row->star()->isFavorite());
    EXPECT_EQ(row->star()->accessibleName(), QStringLiteral("从常用移除自动隐藏 Dock"));
    EXPECT_EQ(library->groupIDs(true), QStringList{QStringLiteral("dock")});
    EXPECT_EQ(page->favoriteItems().size(), 1);
    QTest::mouseClick(row->star(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(row->star()->isFavorite());
    EXPECT_EQ(row->star()->toolTip(), QStringLiteral("加入常用"));
    EXPECT_TRUE(library->groupIDs(false).contains(QStringLiteral("dock")));
    // A secondary click offers the details alone.
    const QList<QAction *> entries = row->contextMenu()->actions();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first()->text(), QStringLiteral("说明与更多设置…"));
    entries.first()->trigger();
    ASSERT_TRUE(model->sheet());
    EXPECT_EQ(model->sheet()->id(), QStringLiteral("detail-dock"));
    model->setSheet(std::nullopt);

    // Nothing found: the empty state with the search, no group, a count of 0.
    model->setQuery(QStringLiteral("打印机"));
    EXPECT_TRUE(library->emptyState()->isVisibleTo(library));
    EXPECT_EQ(library->emptyState()->findChild<EmptySearchView *>()->title()->text(), QStringLiteral("没有找到相关功能"));
    EXPECT_FALSE(library->group(false)->isVisibleTo(library));
    EXPECT_FALSE(library->group(true)->isVisibleTo(library));
    EXPECT_EQ(library->count()->text(), QStringLiteral("0 项"));
}

TEST_F(ActionLibraryViewTest, TypingInTheSearchKeepsTheFieldItsFocusAndItsCursor) {
    makeRead();
    showPage();
    SearchInput *search = page->librarySection()->search();
    QLineEdit *field = search->field();
    // Counts every change of the model's query, so the test can check one write per typed
    // character.
    int writes = 0;
    QObject::connect(model.get(), &AppModel::queryChanged, page, [&] { ++writes; });

    // Command-F from anywhere in the window.
    page->gridChip()->setFocus();
    // On macOS Qt maps ControlModifier to the Command key, so this is the Command-F shortcut, sent
    // to the window while another widget holds focus.
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("Dock"));
    settle();
    EXPECT_EQ(model->query(), QStringLiteral("Dock"));
    // Typing four characters makes four writes, one per real change of the text.
    EXPECT_EQ(writes, 4) << "one write per real change";
    EXPECT_EQ(page->librarySection()->search()->field(), field) << "never made again";
    EXPECT_TRUE(field->hasFocus());
    // If the field were rebuilt on each write, it would lose focus and the cursor would not sit at
    // 4 after "Dock".
    EXPECT_EQ(field->cursorPosition(), 4);
    EXPECT_EQ(page->librarySection()->groupIDs(false), QStringList{QStringLiteral("dock")});
    // Left moves the cursor to 3 and the space goes in there, giving "Doc k". The cursor then ends
    // at 4.
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClicks(field, QStringLiteral(" "));
    EXPECT_EQ(model->query(), QStringLiteral("Doc k"));
    EXPECT_EQ(field->cursorPosition(), 4);
    EXPECT_TRUE(field->hasFocus());
}

} // namespace
