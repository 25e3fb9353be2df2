// The sheet components that act through the application model, on a real model over a simulated
// Mac: the action bar holding its sheet open while blocked and closing it otherwise, and the
// favourite button adding and removing its action and following the favourites.

#include "app/model/AppModel.h"
#include "support/AppModelFixture.h"
#include "support/PrintTo.h"
#include "ui/components/FavoriteSheetButton.h"
#include "ui/components/SheetActions.h"
#include "ui/style/ButtonStyles.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace vantermoor::ui;

namespace {

// A sheet window with the bar at its foot. A dialog, so that Escape would close the window if the
// bar let the key through.
struct SheetWindow {
    SheetWindow(AppModel &model, bool blocked, const QList<QWidget *> &leading = {}, const QList<QWidget *> &primary = {}) {
        auto *column = new QVBoxLayout(&window);
        column->addStretch(1);
        bar = new SheetActions(model, QStringLiteral("取消"), blocked, leading, primary);
        column->addWidget(bar);
        window.resize(520, 120);
    }
    void show() {
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void pressEscape() { QTest::keyClick(&window, Qt::Key_Escape); }
    void clickCancel() { QTest::mouseClick(bar->cancelButton(), Qt::LeftButton); }

    QDialog window;
    SheetActions *bar;
};

class SheetComponentsTest : public AppModelFixture {
protected:
    void SetUp() override {
        AppModelFixture::SetUp();
        make();
        model->present(SheetRoute::help());
    }

    bool sheetOpen() const { return model->sheet() == SheetRoute::help(); }
    QStringList favorites() const { return model->preferences().favorites; }
};

// What the favourite button shows: its text and its symbol.
std::pair<QString, QString> labelOf(const QAbstractButton *button) { return {button->text(), button->icon().name()}; }
const std::pair<QString, QString> kAdd{QStringLiteral("添加到常用"), QStringLiteral("star")};
const std::pair<QString, QString> kRemove{QStringLiteral("从常用移除"), QStringLiteral("star.slash")};

TEST_F(SheetComponentsTest, CancelAndEscapeCloseTheSheetOnlyWhenNotBlocked) {
    struct Case {
        const char *name;
        bool blocked;
        bool escape;  // Escape rather than a click on cancel
    };
    for (const Case &c : {Case{"click", false, false}, Case{"Escape", false, true}, Case{"blocked, click", true, false},
                          Case{"blocked, Escape", true, true}}) {
        SCOPED_TRACE(c.name);
        // The sheet of the case before has gone with its window.
        model->setSheet(std::nullopt);
        model->present(SheetRoute::help());
        SheetWindow sheet(*model, c.blocked);
        EXPECT_EQ(model->sheetClosingBlocked(), c.blocked) << "copied as the bar is made";
        sheet.show();
        EXPECT_EQ(model->sheetClosingBlocked(), c.blocked);
        EXPECT_EQ(sheet.bar->cancelButton()->isEnabled(), !c.blocked);

        c.escape ? sheet.pressEscape() : sheet.clickCancel();
        EXPECT_EQ(sheetOpen(), c.blocked);
        EXPECT_EQ(model->sheetClosingBlocked(), c.blocked);
        EXPECT_TRUE(sheet.window.isVisible()) << "the bar, not the window, answers Escape";
    }
}

TEST_F(SheetComponentsTest, ChangesOfBlockedAreCopiedForTheBarsShowingOnTheScreenOrNot) {
    SheetWindow sheet(*model, true);
    sheet.show();
    ASSERT_TRUE(model->sheetClosingBlocked());

    sheet.bar->setBlocked(false);
    EXPECT_FALSE(model->sheetClosingBlocked());
    EXPECT_TRUE(sheet.bar->cancelButton()->isEnabled());
    sheet.bar->setBlocked(true);
    EXPECT_TRUE(model->sheetClosingBlocked());
    sheet.pressEscape();
    EXPECT_TRUE(sheetOpen());

    // The window goes off the screen with the sheet still set; the operation ends meanwhile.
    sheet.window.hide();
    sheet.bar->setBlocked(false);
    EXPECT_FALSE(model->sheetClosingBlocked()) << "the block ends with the work";
    sheet.bar->setBlocked(true);
    EXPECT_TRUE(model->sheetClosingBlocked());

    sheet.show();
    sheet.bar->setBlocked(false);
    sheet.pressEscape();
    EXPECT_FALSE(sheetOpen()) << "Escape works again once the operation has ended";
    EXPECT_FALSE(model->sheetClosingBlocked());
}

TEST_F(SheetComponentsTest, ABarGoingWhileItBlocksFreesItsShowing) {
    auto bar = std::make_unique<SheetActions>(*model, QStringLiteral("取消"), true);
    ASSERT_TRUE(model->sheetClosingBlocked());
    bar.reset();
    EXPECT_FALSE(model->sheetClosingBlocked());
    EXPECT_TRUE(sheetOpen());
}

TEST_F(SheetComponentsTest, ABarOfAnEarlierShowingLeavesTheFlagToTheSheetNowShown) {
    SheetWindow closed(*model, true);
    closed.show();
    closed.window.hide();
    model->setSheet(std::nullopt);
    // Another sheet is shown and blocks closing; the operation of the closed one ends later.
    model->present(SheetRoute::trash());
    SheetWindow shown(*model, true);
    shown.show();
    closed.bar->setBlocked(false);
    EXPECT_TRUE(model->sheetClosingBlocked());
}

TEST_F(SheetComponentsTest, CancelTouchesNothingOnceTheSheetChangeHasDeletedTheBar) {
    // A presenter may delete the sheet, bar and all, the moment the sheet changes.
    auto *window = new QWidget;
    QPointer<SheetActions> bar = new SheetActions(*model, QStringLiteral("取消"), false, {}, {}, window);
    window->show();
    QObject::connect(model.get(), &AppModel::sheetChanged, window, [&] { delete bar.data(); });
    model->setSheetClosingBlocked(model->sheetInstance(), true);
    bar->cancelButton()->click();
    EXPECT_TRUE(bar.isNull());
    EXPECT_FALSE(sheetOpen());
    EXPECT_FALSE(model->sheetClosingBlocked());
    delete window;
}

TEST_F(SheetComponentsTest, TheBarStylesItsButtonsBySlot) {
    auto *favorite = new FavoriteSheetButton(*model, QStringLiteral("awake"));
    auto *help = new QPushButton(QStringLiteral("使用帮助"));
    auto *own = new QPushButton(QStringLiteral("全部选择"));
    RoundedActionButtonStyle::apply(own, true);
    auto *start = new QPushButton(QStringLiteral("开始"));
    auto *empty = new QPushButton(QStringLiteral("清空废纸篓"));
    setDestructive(empty);
    SheetWindow sheet(*model, false, {favorite, help, own}, {start, empty});
    sheet.show();
    QPushButton *cancel = sheet.bar->cancelButton();

    EXPECT_EQ(favorite->style(), QuietButtonStyle::shared()) << "the favourite button stays quiet";
    EXPECT_EQ(help->style(), RoundedActionButtonStyle::shared(false));
    EXPECT_EQ(own->style(), RoundedActionButtonStyle::shared(true)) << "a caller's own style wins";
    EXPECT_EQ(cancel->style(), RoundedActionButtonStyle::shared(false));
    EXPECT_EQ(start->style(), RoundedActionButtonStyle::shared(true));
    EXPECT_EQ(empty->style(), RoundedActionButtonStyle::shared(true));

    EXPECT_EQ(favorite->height(), 32);
    EXPECT_EQ(help->height(), 30) << "leading buttons are small";
    EXPECT_EQ(own->height(), 30);
    EXPECT_EQ(cancel->height(), 34);
    EXPECT_EQ(start->height(), 34);

    // Leading views on the left; cancel, then the primary views on the right, 10 pt apart.
    const int right = sheet.bar->width();
    EXPECT_EQ(favorite->x(), 0);
    EXPECT_EQ(help->x(), favorite->geometry().right() + 1 + 10);
    EXPECT_EQ(own->x(), help->geometry().right() + 1 + 10);
    EXPECT_GE(cancel->x() - own->geometry().right() - 1, 8 + 10);
    EXPECT_EQ(start->x(), cancel->geometry().right() + 1 + 10);
    EXPECT_EQ(empty->x(), start->geometry().right() + 1 + 10);
    EXPECT_EQ(empty->geometry().right() + 1, right);
    // Centred on one line under the divider, 14 pt below it, which lies 4 pt below the top.
    EXPECT_EQ(help->geometry().center().y(), start->geometry().center().y());
    EXPECT_EQ(start->y(), 4 + 1 + 14);
}

TEST_F(SheetComponentsTest, TheFavoriteButtonAddsAndRemovesItsActionAndFlipsItsLabel) {
    struct Case {
        const char *id;
        bool favorite;  // among the default favourites
    };
    for (const Case &c : {Case{"awake", true}, Case{"trash", false}}) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        QStringList without = favorites();
        without.removeAll(id);
        const QStringList with = QStringList(without) << id;

        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *button = new FavoriteSheetButton(*model, id);
        column->addWidget(button);
        window.show();
        EXPECT_EQ(labelOf(button), c.favorite ? kRemove : kAdd);

        // Each click flips the membership; an added id goes to the end.
        bool favorite = c.favorite;
        for (int click = 1; click <= 2; ++click) {
            SCOPED_TRACE(click);
            QTest::mouseClick(button, Qt::LeftButton);
            favorite = !favorite;
            EXPECT_EQ(favorites(), favorite ? with : without);
            EXPECT_EQ(labelOf(button), favorite ? kRemove : kAdd) << "flipped as soon as the favourites changed";
        }
    }
}

TEST_F(SheetComponentsTest, TheFavoriteButtonFollowsFavouritesChangedElsewhere) {
    FavoriteSheetButton button(*model, QStringLiteral("dark"));
    ASSERT_EQ(labelOf(&button), kRemove);
    // The button management page removes every favourite.
    Preferences preferences = model->preferences();
    preferences.favorites.clear();
    model->setPreferences(preferences);
    EXPECT_EQ(labelOf(&button), kAdd);
    EXPECT_FALSE(button.isFavorite());
}

} // namespace
