// The sheet presenter of a window on a real model over a simulated Mac: which window shows the
// model's sheet, closing it from outside (Escape, the window manager) and refusing that while an
// operation of the sheet is in flight, the presenter's own hides, and where the sheet stands.

#include "app/model/AppModel.h"
#include "support/AppModelFixture.h"
#include "support/PrintTo.h"
#include "ui/components/SheetActions.h"
#include "ui/components/SheetHeading.h"
#include "ui/components/SheetPresenter.h"
#include "ui/components/SheetSurface.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace vantermoor::ui;

namespace {

class SheetPresenterTest : public AppModelFixture {
protected:
    void SetUp() override {
        AppModelFixture::SetUp();
        make();
        model->setPresentationSurface(QStringLiteral("panel"));
        panel = makeWindow(QStringLiteral("panel"), QRect(300, 40, 400, 520));
        settingsWindow = makeWindow(QStringLiteral("settings"), QRect(100, 100, 720, 500));
    }
    void TearDown() override {
        panelPresenter = settingsPresenter = nullptr;
        panel.reset();
        settingsWindow.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppModelFixture::TearDown();
    }

    // A window with a presenter whose sheets are a plain label naming the route (no action bar,
    // so that Escape reaches the sheet itself).
    std::unique_ptr<QWidget> makeWindow(const QString &host, const QRect &frame) {
        auto window = std::make_unique<QWidget>();
        window->setGeometry(frame);
        auto *presenter = new SheetPresenter(*model, *window, host, [this, host](AppModel &, const SheetRoute &route) {
            ++made;
            madeRoutes << host + QLatin1Char(':') + route.id();
            auto *content = new QLabel(route.id());
            content->setFixedSize(520, 240);
            return content;
        });
        (host == QLatin1String("panel") ? panelPresenter : settingsPresenter) = presenter;
        window->show();
        return window;
    }

    bool shows(SheetPresenter *presenter) const { return presenter->sheet() && presenter->sheet()->isVisible(); }
    QString shownText(SheetPresenter *presenter) const { return presenter->sheet()->findChild<QLabel *>()->text(); }

    std::unique_ptr<QWidget> panel;
    std::unique_ptr<QWidget> settingsWindow;
    SheetPresenter *panelPresenter = nullptr;
    SheetPresenter *settingsPresenter = nullptr;
    int made = 0;
    // "host:route" of every sheet made, in order.
    QStringList madeRoutes;
};

TEST_F(SheetPresenterTest, OnlyThePresenterOfTheSheetsHostShowsIt) {
    model->present(SheetRoute::help());
    EXPECT_TRUE(shows(panelPresenter));
    EXPECT_FALSE(shows(settingsPresenter));
    EXPECT_EQ(shownText(panelPresenter), QStringLiteral("help"));
    EXPECT_TRUE(panelPresenter->sheet()->isModal() || panelPresenter->sheet()->windowModality() == Qt::WindowModal);

    // The host moves to the other window: this one hides its sheet and writes nothing.
    model->setSheet(std::nullopt);
    model->setPresentationSurface(QStringLiteral("settings"));
    model->present(SheetRoute::trash());
    EXPECT_FALSE(shows(panelPresenter));
    EXPECT_TRUE(shows(settingsPresenter));
    EXPECT_EQ(model->sheet(), SheetRoute::trash());
}

TEST_F(SheetPresenterTest, EscapeAndTheWindowManagerCloseTheSheetUnlessBlocked) {
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "window manager");
        model->present(SheetRoute::help());
        ASSERT_TRUE(shows(panelPresenter));
        QDialog *sheet = panelPresenter->sheet();

        // An operation of the sheet in flight: the sheet stays and the Mac beeps.
        model->setSheetClosingBlocked(model->sheetInstance(), true);
        const std::size_t beeps = host->beeps();
        escape ? QTest::keyClick(sheet, Qt::Key_Escape) : (void)sheet->close();
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(model->sheet(), SheetRoute::help());
        EXPECT_TRUE(model->sheetClosingBlocked());
        EXPECT_EQ(host->beeps(), beeps + 1);

        model->setSheetClosingBlocked(model->sheetInstance(), false);
        escape ? QTest::keyClick(sheet, Qt::Key_Escape) : (void)sheet->close();
        EXPECT_EQ(model->sheet(), std::nullopt);
        EXPECT_FALSE(model->sheetClosingBlocked());
        EXPECT_FALSE(shows(panelPresenter));
        EXPECT_EQ(host->beeps(), beeps + 1);
    }
}

TEST_F(SheetPresenterTest, ANewRouteReplacesTheSheetUnlessTheShownOneIsBlocked) {
    model->present(SheetRoute::detail(QStringLiteral("dark")));
    QPointer<QDialog> first = panelPresenter->sheet();
    model->present(SheetRoute::detail(QStringLiteral("dark")));
    EXPECT_EQ(panelPresenter->sheet(), first) << "the same route keeps its sheet";
    EXPECT_EQ(made, 1);

    model->present(SheetRoute::energy());
    ASSERT_TRUE(shows(panelPresenter));
    EXPECT_EQ(shownText(panelPresenter), QStringLiteral("energy"));
    EXPECT_FALSE(first && first->isVisible());
    EXPECT_EQ(model->sheet(), SheetRoute::energy()) << "replacing writes nothing back";

    // The energy sheet has a change in flight: another route is refused, with a beep.
    model->setSheetClosingBlocked(model->sheetInstance(), true);
    const std::size_t beeps = host->beeps();
    model->present(SheetRoute::help());
    EXPECT_EQ(host->beeps(), beeps + 1);
    EXPECT_EQ(shownText(panelPresenter), QStringLiteral("energy"));
    // Its work done, it closes itself; a late close of another showing changes nothing.
    const quint64 energy = model->sheetInstance();
    EXPECT_EQ(panelPresenter->shownInstance(), energy);
    model->closeSheet(energy - 1);
    EXPECT_TRUE(shows(panelPresenter));
    model->closeSheet(energy);
    EXPECT_FALSE(shows(panelPresenter));
}

TEST_F(SheetPresenterTest, TheSheetHidesAndReturnsWithItsWindow) {
    model->present(SheetRoute::help());
    QPointer<QDialog> sheet = panelPresenter->sheet();
    panel->hide();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(model->sheet(), SheetRoute::help()) << "hiding with the window writes nothing";
    panel->show();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(panelPresenter->sheet(), sheet);

    // A route set while the window is hidden waits for it.
    panel->hide();
    model->setSheet(std::nullopt);
    model->present(SheetRoute::disks());
    EXPECT_FALSE(shows(panelPresenter));
    panel->show();
    EXPECT_TRUE(shows(panelPresenter));
}

TEST_F(SheetPresenterTest, AWideSheetStandsAtTheTopCentreOfItsWindowOnTheScreen) {
    model->present(SheetRoute::help());
    QDialog *sheet = panelPresenter->sheet();
    EXPECT_EQ(sheet->size(), QSize(520, 240));
    EXPECT_EQ(sheet->pos(), QPoint(300 - 60, 40)) << "overhanging the 400-point window by 60 on each side";

    // Near the screen's left edge the sheet stays on the screen.
    model->setSheet(std::nullopt);
    const QRect screen = panel->screen()->availableGeometry();
    panel->move(screen.left(), 40);
    model->present(SheetRoute::trash());
    EXPECT_EQ(panelPresenter->sheet()->x(), screen.left());
}

TEST_F(SheetPresenterTest, ASheetFloatsAtItsWindowsLevel) {
    // The panel floats above ordinary windows (the host raises its platform window's level); its
    // sheet must not open beneath it.
    ASSERT_TRUE(panel->windowHandle());
    panel->windowHandle()->setFlag(Qt::WindowStaysOnTopHint, true);
    model->present(SheetRoute::help());
    ASSERT_TRUE(shows(panelPresenter));
    EXPECT_TRUE(panelPresenter->sheet()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    model->setSheet(std::nullopt);
    model->setPresentationSurface(QStringLiteral("settings"));
    model->present(SheetRoute::help());
    ASSERT_TRUE(shows(settingsPresenter));
    EXPECT_FALSE(settingsPresenter->sheet()->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << "an ordinary window's sheet stays ordinary";
}

TEST_F(SheetPresenterTest, TheSheetIsDrawnOnASheetsSurface) {
    model->present(SheetRoute::help());
    QDialog *sheet = panelPresenter->sheet();
    auto *surface = sheet->findChild<SheetSurface *>();
    ASSERT_TRUE(surface);
    EXPECT_TRUE(qobject_cast<QLabel *>(surface->content())) << "holding the route's content";
    EXPECT_EQ(sheet->size(), QSize(520, 240)) << "adding nothing to its size";
    EXPECT_FALSE(sheet->mask().contains(QPoint(0, 239))) << "its window rounded at the bottom";
}

TEST_F(SheetPresenterTest, ASheetOfContentInsideAWindowFollowsTheWindow) {
    // The presenter sits on the content, as the panel's does inside the shell's window.
    auto frame = std::make_unique<QWidget>();
    auto *content = new QWidget(frame.get());
    content->setGeometry(0, 0, 400, 520);
    frame->setGeometry(100, 60, 400, 520);
    auto *presenter = new SheetPresenter(*model, *content, QStringLiteral("inside"), [](AppModel &, const SheetRoute &) {
        auto *sheet = new QLabel();
        sheet->setFixedSize(520, 200);
        return sheet;
    });
    frame->show();
    model->setPresentationSurface(QStringLiteral("inside"));
    model->present(SheetRoute::help());
    ASSERT_TRUE(shows(presenter));
    EXPECT_EQ(presenter->sheet()->pos(), QPoint(40, 60));
    frame->move(120, 80);
    EXPECT_EQ(presenter->sheet()->pos(), frame->geometry().topLeft() - QPoint(60, 0));
    frame->hide();
    EXPECT_FALSE(presenter->sheet()->isVisible());
    frame->show();
    EXPECT_TRUE(presenter->sheet()->isVisible());
    frame.reset();
}

TEST_F(SheetPresenterTest, TheStandInSheetNamesTheRouteAndClosesWithItsButton) {
    auto window = std::make_unique<QWidget>();
    window->resize(400, 300);
    auto *presenter = new SheetPresenter(*model, *window, QStringLiteral("panel"), standInRouteSheet);
    window->show();
    panelPresenter = presenter;
    panel.reset();
    model->present(SheetRoute::caches());
    ASSERT_TRUE(shows(presenter));
    EXPECT_EQ(presenter->sheet()->findChild<SheetHeading *>()->titleLabel()->text(), QStringLiteral("caches"));
    auto *done = presenter->sheet()->findChild<SheetActions *>()->cancelButton();
    EXPECT_EQ(done->text(), QStringLiteral("完成"));
    QTest::mouseClick(done, Qt::LeftButton);
    EXPECT_EQ(model->sheet(), std::nullopt);
    window.reset();
}

TEST_F(SheetPresenterTest, PresentingFromTheOtherWindowBuildsOnlyTheNewSheetThere) {
    // The panel's sheet stays set while the panel is hidden; the settings window then presents.
    model->present(SheetRoute::energy());
    panel->hide();
    model->setPresentationSurface(QStringLiteral("settings"));
    model->present(SheetRoute::help());
    EXPECT_EQ(madeRoutes, (QStringList{QStringLiteral("panel:energy"), QStringLiteral("settings:help")}));
    EXPECT_TRUE(shows(settingsPresenter));
    EXPECT_EQ(shownText(settingsPresenter), QStringLiteral("help"));
    EXPECT_FALSE(panelPresenter->sheet());
}

} // namespace
