// The settings window's root on a real model over a simulated Mac whose settings are kept in memory:
// the page table and the titles, choosing rows, the page replaced only when its id changes, the
// window title, the favourites' count, the page widths, the sheets it presents, its sidebar.

#include "app/model/AppModel.h"
#include "support/PrintTo.h"
#include "support/ViewFixture.h"
#include "ui/components/ApplicationIcon.h"
#include "ui/components/FeedbackBar.h"
#include "ui/components/OverlayScrollArea.h"
#include "ui/settings/ActionLibrarySection.h"
#include "ui/settings/FavoriteManagementItem.h"
#include "ui/settings/SettingsRoot.h"
#include "ui/settings/SettingsSidebar.h"
#include "ui/style/ButtonStyles.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace vantermoor::ui;

namespace {

class SettingsRootTest : public ViewFixture {
protected:
    // Deferred deletes are flushed once root is gone, so pages dropped with deleteLater are freed
    // before the fixture tears down.
    void TearDown() override {
        root.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ViewFixture::TearDown();
    }

    void showRoot(QSize size = QSize(1050, 760)) {
        // Records every title report in order, which lets the tests count reports as well as read
        // the last one.
        model->updateWindowTitle = [this](const QString &title) { titles << title; };
        root = std::make_unique<SettingsRoot>(*model, workspacePages(), preferencePages());
        root->resize(size);
        root->show();
        root->activateWindow();
        // Keyboard and focus checks later rely on the window being active, so the test stops here
        // if it never is.
        ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
        settle();
    }
    // Lets layouts settle and pages deleted later go.
    void settle() {
        // Several passes, since handling one layout request can post others for nested layouts.
        for (int pass = 0; pass < 3; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        spin();
        // Pages replaced with deleteLater are destroyed here, which is what lets a QPointer to
        // them turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    SettingsPageList *list() const { return root->sidebar()->list(); }
    void clickRow(const QString &id, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The row is found by id and clicked at the centre of its visual rectangle in the
        // viewport.
        const QRect row = list()->visualRect(list()->indexOf(id));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, modifiers, row.center());
    }

    std::unique_ptr<SettingsRoot> root;
    QStringList titles;
};

TEST_F(SettingsRootTest, TheApplicationPassesTheSixPagesInTwoSections) {
    const auto rows = [](const std::vector<SettingsPage> &pages) {
        QStringList described;
        // Each page is described as id, symbol and title, separated by spaces.
        for (const SettingsPage &page : pages) described << page.id + u' ' + page.symbol + u' ' + page.title;
        return described;
    };
    EXPECT_EQ(rows(workspacePages()), (QStringList{QStringLiteral("buttons slider.horizontal.3 按钮管理"), QStringLiteral("scenes bolt 青禾场景"),
                                                   QStringLiteral("keys keyboard 快捷键")}));
    EXPECT_EQ(rows(preferencePages()), (QStringList{QStringLiteral("settings gearshape 通用与外观"), QStringLiteral("permissions checkmark.shield 权限与兼容"),
                                                    QStringLiteral("about info.circle 版本与反馈")}));
}

TEST_F(SettingsRootTest, EachPageIdShowsItsViewAndTitleInItsWidthCentredInAWideWindow) {
    makeRead();
    showRoot(QSize(1600, 900));
    // Showing the root reports the first page's title once, before any navigation.
    ASSERT_EQ(titles, QStringList{QStringLiteral("按钮管理")}) << "the first page, reported as the root comes on screen";
    struct Case {
        QString id;
        const char *view;
        QString title;
        int blockWidth;  // the padding of 24 included
    };
    // The cases order makes each step change the id, "elsewhere" to "buttons" included; an unknown
    // id falls back to the buttons view and title but at the narrower width.
    const Case cases[] = {
        {QStringLiteral("scenes"), "vantermoor::ui::SceneLibraryView", QStringLiteral("青禾场景"), 920},
        {QStringLiteral("keys"), "vantermoor::ui::KeysView", QStringLiteral("快捷键"), 740},
        {QStringLiteral("settings"), "vantermoor::ui::PreferencesView", QStringLiteral("通用与外观"), 740},
        {QStringLiteral("permissions"), "vantermoor::ui::PermissionsView", QStringLiteral("权限与兼容"), 740},
        {QStringLiteral("about"), "vantermoor::ui::AboutFeedbackView", QStringLiteral("版本与反馈"), 740},
        {QStringLiteral("elsewhere"), "vantermoor::ui::ActionLibraryView", QStringLiteral("按钮管理"), 740},
        {QStringLiteral("buttons"), "vantermoor::ui::ActionLibraryView", QStringLiteral("按钮管理"), 920},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        model->navigate(c.id);
        settle();
        QWidget *page = root->page();
        ASSERT_TRUE(page);
        EXPECT_STREQ(page->metaObject()->className(), c.view);
        EXPECT_EQ(root->title(), c.title);
        EXPECT_EQ(titles.last(), c.title);
        // An unknown id selects no row.
        EXPECT_EQ(list()->selectedPage(), c.id == QLatin1String("elsewhere") ? QString() : c.id);
        const int area = root->scrollArea()->viewport()->width();
        // The viewport spans the window less the sidebar and one pixel, with nothing taken away
        // for the scroll bar.
        EXPECT_EQ(area, 1600 - SettingsSidebar::sidebarWidth - 1) << "the scroll bar lies over the content";
        EXPECT_EQ(page->width(), c.blockWidth - 2 * SettingsRoot::pagePadding);
        // With a 210 sidebar the area is 1389, so the 920 block sits at (1389-920)/2 + 24 = 258
        // and the page is 872 wide.
        EXPECT_EQ(page->x(), (area - c.blockWidth) / 2 + SettingsRoot::pagePadding);
        EXPECT_EQ(page->y(), SettingsRoot::pagePadding);
    }
    // The initial report plus seven page changes make eight reports.
    EXPECT_EQ(titles.size(), 1 + static_cast<qsizetype>(std::size(cases))) << "one report per page change";
}

TEST_F(SettingsRootTest, ChoosingARowSetsThePageThenClearsTheLibrarysSearchAndCategory) {
    makeRead();
    showRoot();
    model->setQuery(QStringLiteral("dock"));
    model->setCategory(QStringLiteral("快捷操作"));
    QStringList writes;
    // Connections use root as context, so they end when root is destroyed.
    QObject::connect(model.get(), &AppModel::pageChanged, root.get(), [&] { writes << QStringLiteral("page"); });
    QObject::connect(model.get(), &AppModel::queryChanged, root.get(), [&] { writes << QStringLiteral("query"); });
    QObject::connect(model.get(), &AppModel::categoryChanged, root.get(), [&] { writes << QStringLiteral("category"); });

    clickRow(QStringLiteral("about"));
    EXPECT_EQ(writes, (QStringList{QStringLiteral("page"), QStringLiteral("query"), QStringLiteral("category")}));
    EXPECT_EQ(model->page(), QStringLiteral("about"));
    EXPECT_EQ(model->query(), QString());
    // A row choice resets the category to the library's "all" value.
    EXPECT_EQ(model->category(), QStringLiteral("全部"));
    EXPECT_EQ(titles.last(), QStringLiteral("版本与反馈"));

    // A gesture that would leave no row selected changes nothing, and the row comes back.
    writes.clear();
    int deselections = 0;
    QObject::connect(list(), &SettingsPageList::deselected, root.get(), [&] { ++deselections; });
    // A control-click would clear the selection, so the list emits deselected, keeps the row and
    // writes nothing to the model.
    clickRow(QStringLiteral("about"), Qt::ControlModifier);
    EXPECT_EQ(deselections, 1);
    EXPECT_EQ(writes, QStringList());
    EXPECT_EQ(list()->selectedPage(), QStringLiteral("about"));

    // The arrow keys pass over the section's header.
    clickRow(QStringLiteral("keys"));
    // Keys is the first section's last row, so Down lands on the second section's first row,
    // skipping its header.
    QTest::keyClick(list(), Qt::Key_Down);
    EXPECT_EQ(model->page(), QStringLiteral("settings"));
    EXPECT_TRUE(list()->selectionEmphasized()) << "the list has the focus: its selection is lit";
}

TEST_F(SettingsRootTest, ThePageIsMadeAnewAtItsTopOnlyWhenItsIdChangesAndTheTitleFollowsEachShow) {
    makeRead();
    showRoot(QSize(1050, 600));
    QPointer<QWidget> first = root->page();
    // A 600-high window lets the buttons page scroll, so a reset to the top can be seen.
    root->scrollArea()->verticalScrollBar()->setValue(200);
    ASSERT_GT(root->scrollArea()->verticalScrollBar()->value(), 0);

    // Setting the same id keeps the existing widget and makes no title report.
    model->setPage(QStringLiteral("buttons"));
    settle();
    EXPECT_EQ(root->page(), first.data()) << "the same page: its state stays";
    EXPECT_EQ(titles, QStringList{QStringLiteral("按钮管理")}) << "no change, no report";

    // A different id replaces the page; after the deferred delete the old widget is gone and the
    // new one starts at the top.
    model->navigate(QStringLiteral("scenes"));
    settle();
    EXPECT_TRUE(first.isNull()) << "the page that went is deleted";
    EXPECT_EQ(root->scrollArea()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("按钮管理"), QStringLiteral("青禾场景")}));

    // Showing the window again repeats the current title, even though it has not changed.
    root->hide();
    root->show();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("按钮管理"), QStringLiteral("青禾场景"), QStringLiteral("青禾场景")}));
}

TEST_F(SettingsRootTest, TheButtonsRowCountsTheFavouritesOfTheCatalogue) {
    make();
    Preferences preferences = model->preferences();
    // Of the three favourites, "kept-custom-action" is not counted, so the badge reads 2.
    preferences.favorites = {QStringLiteral("awake"), QStringLiteral("kept-custom-action"), QStringLiteral("dark")};
    model->setPreferences(preferences);
    readAll();
    showRoot();
    EXPECT_EQ(list()->badge(QStringLiteral("buttons")), QStringLiteral("2"));
    // favorite toggles the id: "lock" is added, giving 3, and "awake" is then removed, giving 2.
    model->favorite(QStringLiteral("lock"));
    EXPECT_EQ(list()->badge(QStringLiteral("buttons")), QStringLiteral("3"));
    model->favorite(QStringLiteral("awake"));
    EXPECT_EQ(list()->badge(QStringLiteral("buttons")), QStringLiteral("2"));
    // Only the buttons row carries a badge; other rows return an empty string.
    for (const QString &id : {QStringLiteral("scenes"), QStringLiteral("keys"), QStringLiteral("about")}) {
        EXPECT_EQ(list()->badge(id), QString()) << id.toStdString();
    }
}

TEST_F(SettingsRootTest, ShowsTheSheetsOfTheSettingsWindowOnly) {
    makeRead();
    showRoot();
    // The presentation surface decides the sheet's host, and the root presents only sheets hosted
    // by "settings".
    model->setPresentationSurface(QStringLiteral("settings"));
    model->present(SheetRoute::help());
    ASSERT_TRUE(root->presenter().sheet());
    EXPECT_EQ(root->presenter().shownID(), QStringLiteral("help"));
    // Clearing the model's sheet removes the presenter's sheet at once.
    model->setSheet(std::nullopt);
    EXPECT_FALSE(root->presenter().sheet());

    model->setPresentationSurface(QStringLiteral("panel"));
    model->present(SheetRoute::help());
    EXPECT_EQ(model->sheetHost(), QStringLiteral("panel"));
    EXPECT_FALSE(root->presenter().sheet()) << "a sheet of the panel";
    model->setSheet(std::nullopt);
}

TEST_F(SettingsRootTest, ItsMeasuresSidebarAndTheButtonsItsPagesMakeLater) {
    makeRead();
    showRoot();
    EXPECT_EQ(root->minimumSize(), QSize(860, 600));
    EXPECT_EQ(root->sidebar()->width(), 210);
    EXPECT_EQ(root->font().pixelSize(), 13);
    EXPECT_EQ(root->sidebar()->version()->text(), QStringLiteral("版本 0.7.0"));
    EXPECT_TRUE(root->sidebar()->icon()->showsPlatformIcon()) << "the bundle's icon";
    EXPECT_GE(list()->visualRect(list()->indexOf(QStringLiteral("buttons"))).height(), SettingsPageList::rowMinimumHeight);

    // A page's row made later, with a button nobody styled.
    model->navigate(QStringLiteral("scenes"));
    settle();
    // A button added to a page after it is shown still gets the shared rounded style.
    auto *later = new QPushButton(QStringLiteral("以后"), root->page());
    later->show();
    EXPECT_EQ(later->style(), RoundedActionButtonStyle::shared(false));
}

TEST_F(SettingsRootTest, TabVisitsTheFavouritesBeforeTheLibraryAfterTheFavouritesWereMadeAgain) {
    makeRead();
    showRoot();
    // A favourite added: the favourites are made again, after the library's rows.
    Preferences preferences = model->preferences();
    // Prepending a favourite rebuilds the favourites after the library's rows exist, so creation
    // order alone would put them later in the Tab chain.
    preferences.favorites.prepend(QStringLiteral("lock"));
    model->setPreferences(preferences);
    settle();
    ASSERT_FALSE(root->page()->findChildren<FavoriteManagementItem *>().isEmpty());

    // Walks up the parents; the null pointer only supplies, through decltype, the type to look
    // for.
    const auto inside = [](QWidget *widget, auto *kind) {
        for (; widget; widget = widget->parentWidget()) {
            if (qobject_cast<decltype(kind)>(widget)) return true;
        }
        return false;
    };
    // One round of Tab, from wherever the first press lands.
    QApplication::setActiveWindow(root.get());
    // Tab is pressed once from the sidebar list, and the round starts wherever focus lands.
    list()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget *start = QApplication::focusWidget();
    bool libraryReached = false;
    bool sidebarReached = false;
    int favourites = 0;
    // The 400-press cap ends the loop if the chain never returns to its start.
    for (int presses = 0; presses < 400; ++presses) {
        if (QApplication::focusWidget() == list()) sidebarReached = true;
        if (inside(QApplication::focusWidget(), static_cast<ActionLibrarySection *>(nullptr))) libraryReached = true;
        if (inside(QApplication::focusWidget(), static_cast<FavoriteManagementItem *>(nullptr))) {
            ++favourites;
            EXPECT_FALSE(libraryReached) << "a favourite's control after the library";
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // One full round ends when focus comes back to where it started.
        if (QApplication::focusWidget() == start) break;
    }
    EXPECT_EQ(QApplication::focusWidget(), start) << "the round comes back";
    EXPECT_GT(favourites, 0);
    EXPECT_TRUE(libraryReached);
    EXPECT_TRUE(sidebarReached) << "the round goes through the whole window";
}

} // namespace
