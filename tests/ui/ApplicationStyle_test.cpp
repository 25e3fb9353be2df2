// The application's look of menus, tool tips and scroll bars: check marks, the highlighted row,
// greyed headings, the rounded panel opening where it was asked to, names shown verbatim, and
// scroll bars that show only while the content scrolls.

#include "support/Rendering.h"

#include "ui/components/SelectionMenu.h"
#include "ui/style/ApplicationStyle.h"
#include "ui/style/ButtonStyles.h"
#include "ui/style/OverlayScrollBars.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Symbols.h"

#include <QAccessible>
#include <QActionGroup>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace vantermoor::ui;
using namespace vantermoor::test;

namespace {

// Every image is rendered at two device pixels per point, so any rect in points is doubled before
// its pixels are read.
constexpr qreal ratio = 2.0;

class ApplicationStyleTest : public ::testing::Test {
protected:
    // The style is installed once for the suite; each test copies the application palette, so the
    // expected colours come from that palette.
    static void SetUpTestSuite() { ApplicationStyle::install(); }

    AppearanceScope appearance;
    QPalette palette = QApplication::palette();
};

// A menu laid out at its size, not shown.
std::unique_ptr<QMenu> laidOut(std::unique_ptr<QMenu> menu) {
    // Polishing lets the installed style set the menu's fonts and metrics first, so sizeHint and
    // actionGeometry reflect them without showing the menu.
    menu->ensurePolished();
    menu->resize(menu->sizeHint());
    return menu;
}

// Pixels of `rect` (in points) of `image` that `matches` accepts.
int countIn(const QImage &image, const QRectF &rect, const std::function<bool(const QColor &)> &matches) {
    int count = 0;
    // The rect is scaled to pixels, widened to whole pixels and clipped to the image: a rect at x
    // 10.25 that is 5 points wide spans pixels 20.5 to 30.5, so columns 20 to 30 are read.
    const QRect pixels = QRectF(rect.topLeft() * ratio, rect.size() * ratio).toAlignedRect().intersected(image.rect());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) count += matches(pixelAt(image, x, y)) ? 1 : 0;
    }
    return count;
}

// The column of an entry's check mark.
QRectF checkColumn(const QMenu &menu, QAction *action) {
    const QRect row = menu.actionGeometry(action);
    // It covers the row's full height and its leading menuTextIndent points, which entries leave
    // free before their text for the mark.
    return QRectF(row.left(), row.top(), ApplicationStyle::menuTextIndent, row.height());
}

// Ink is a nearly opaque dark pixel, such as a check mark or full-strength text; light fills and
// greyed text fall outside it.
bool isInk(const QColor &colour) { return colour.alpha() > 200 && colour.lightness() < 120; }

TEST_F(ApplicationStyleTest, CheckedEntriesShowTheCheckMarkAndExclusiveOnesNoBullet) {
    // The same entries, loose and in an exclusive group (a choice): both show the same mark.
    std::vector<std::pair<std::unique_ptr<QMenu>, QList<QAction *>>> menus;
    for (const bool exclusive : {false, true}) {
        auto menu = std::make_unique<QMenu>();
        auto *group = new QActionGroup(menu.get());
        group->setExclusive(exclusive);
        QList<QAction *> actions;
        for (const QString &title : {QStringLiteral("自动"), QStringLiteral("低电量"), QStringLiteral("高能耗")}) {
            QAction *action = menu->addAction(title);
            action->setCheckable(true);
            group->addAction(action);
            actions << action;
        }
        actions[1]->setChecked(true);
        menus.emplace_back(laidOut(std::move(menu)), actions);
    }
    QImage columns[2];
    for (int index = 0; index < 2; ++index) {
        const auto &[menu, actions] = menus[size_t(index)];
        EXPECT_TRUE(qobject_cast<ApplicationStyle *>(menu->style()));
        const QImage image = renderWidget(menu.get(), ratio);
        // The unchecked entries' columns must hold no ink at all, while the checked entry's column
        // needs more than 12 dark pixels.
        EXPECT_EQ(countIn(image, checkColumn(*menu, actions[0]), isInk), 0);
        EXPECT_GT(countIn(image, checkColumn(*menu, actions[1]), isInk), 12) << "the checked entry carries the mark";
        EXPECT_EQ(countIn(image, checkColumn(*menu, actions[2]), isInk), 0);
        const QRectF column = checkColumn(*menu, actions[1]);
        // The checked entry's column is cropped from each rendering, so the two marks can be
        // compared pixel for pixel.
        columns[index] = image.copy(QRectF(column.topLeft() * ratio, column.size() * ratio).toRect());
    }
    EXPECT_EQ(columns[0], columns[1]) << "a choice's mark is the check mark, not a radio bullet";
}

TEST_F(ApplicationStyleTest, TheRowUnderThePointerIsAnAccentBarWithWhiteTextAndHeadingsStayGrey) {
    auto menu = std::make_unique<QMenu>();
    QAction *heading = addMenuHeading(menu.get(), QStringLiteral("当前供电：连接电源"));
    QAction *entry = menu->addAction(QStringLiteral("高能耗"));
    menu = laidOut(std::move(menu));
    EXPECT_FALSE(heading->isEnabled());
    const QColor accent = QuickStyle::accent(palette);
    // The accent is matched with a tolerance of only 2, so that tinted text or edges are not
    // counted as the highlight bar.
    const auto isAccent = [&](const QColor &colour) { return near(colour, accent, 2); };
    const auto isWhite = [](const QColor &colour) { return near(colour, Qt::white, 10); };
    const QRectF entryRow = menu->actionGeometry(entry);
    const QRectF headingRow = menu->actionGeometry(heading);

    QImage image = renderWidget(menu.get(), ratio);
    // Before any entry is active the row holds no accent, so the later count comes from
    // setActiveAction alone.
    EXPECT_EQ(countIn(image, entryRow, isAccent), 0);
    menu->setActiveAction(entry);
    image = renderWidget(menu.get(), ratio);
    // The row's pixel area is its width times its height in points times the ratio squared: a row
    // 200 by 22 points is 17600 pixels, so more than 8800 must be accent.
    const int rowPixels = int(entryRow.width() * entryRow.height() * ratio * ratio);
    EXPECT_GT(countIn(image, entryRow, isAccent), rowPixels / 2) << "the row is filled with the accent";
    EXPECT_GT(countIn(image, entryRow, isWhite), 20) << "its text is white";

    // The heading's text is greyed, and it never lights up.
    menu->setActiveAction(heading);
    image = renderWidget(menu.get(), ratio);
    EXPECT_EQ(countIn(image, headingRow, isAccent), 0);
    // The expected grey is the primary colour at 30% opacity combined with the panel's light grey
    // by blend.
    const QColor grey = blend(QuickStyle::withOpacity(QuickStyle::primary(palette), 0.3), QColor(0xf6, 0xf6, 0xf6));
    EXPECT_EQ(countIn(image, headingRow, isInk), 0) << "no full-strength text";
    EXPECT_GT(countIn(image, headingRow, [&](const QColor &colour) { return near(colour, grey, 12); }), 10);
}

TEST_F(ApplicationStyleTest, ADestructiveEntryIsRedUntilItIsHighlighted) {
    auto menu = std::make_unique<QMenu>();
    QAction *edit = menu->addAction(symbolIcon(QStringLiteral("pencil")), QStringLiteral("编辑场景…"));
    QAction *remove = menu->addAction(symbolIcon(QStringLiteral("trash")), QStringLiteral("删除场景…"));
    setDestructive(remove);
    menu = laidOut(std::move(menu));
    EXPECT_TRUE(isDestructive(remove));
    EXPECT_FALSE(isDestructive(edit));
    // Red is matched within 12, so the anti-aliased pixels of both the symbol and the text count;
    // the plain edit entry must show none.
    const QColor red = QuickStyle::red(palette);
    const auto isRed = [&](const QColor &colour) { return near(colour, red, 12); };

    QImage image = renderWidget(menu.get(), ratio);
    EXPECT_GT(countIn(image, menu->actionGeometry(remove), isRed), 30) << "its symbol and its text are red";
    EXPECT_EQ(countIn(image, menu->actionGeometry(edit), isRed), 0);

    // Highlighting swaps the red for white, and not a single red pixel may remain in the row.
    menu->setActiveAction(remove);
    image = renderWidget(menu.get(), ratio);
    EXPECT_EQ(countIn(image, menu->actionGeometry(remove), isRed), 0) << "white on the highlighted row";
    EXPECT_GT(countIn(image, menu->actionGeometry(remove), [](const QColor &colour) { return near(colour, Qt::white, 10); }), 20);
}

// The horizontal extent of what is drawn in `rect` (in points) other than the panel's fill, in
// points; empty when nothing is.
std::pair<qreal, qreal> inkSpan(const QImage &image, const QRectF &rect, const QColor &panel) {
    const QRect pixels = QRectF(rect.topLeft() * ratio, rect.size() * ratio).toAlignedRect().intersected(image.rect());
    // The bounds start inverted, with left past the right edge and right before the left edge, so
    // any drawn pixel narrows them; with none drawn, left stays beyond right.
    int left = pixels.right() + 1;
    int right = pixels.left() - 1;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (near(pixelAt(image, x, y), panel, 24)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    // Pixel bounds go back to points, with right made exclusive: ink in pixel columns 30 to 89
    // gives 15.0 to 45.0.
    return {left / ratio, (right + 1) / ratio};
}

TEST_F(ApplicationStyleTest, ASectionsHeadingIsSmallSecondaryTextWhereTheCheckMarksStand) {
    const QString name = QStringLiteral("LG UltraFine 5K");
    auto menu = std::make_unique<QMenu>();
    // The same name is added both as a section and as a plain heading, so their widths and colours
    // can be compared directly.
    QAction *section = addMenuSection(menu.get(), name);
    QAction *message = addMenuHeading(menu.get(), name);
    QAction *mode = menu->addAction(QStringLiteral("2560 × 1440"));
    menu = laidOut(std::move(menu));
    EXPECT_TRUE(isMenuSection(section));
    EXPECT_FALSE(isMenuSection(message));
    EXPECT_FALSE(isMenuSection(mode));
    // Only the action made by addMenuSection counts as a section; the heading, the entry and the
    // separator do not.
    EXPECT_FALSE(isMenuSection(menu->addSeparator()));

    const QColor panel(0xf6, 0xf6, 0xf6);
    const QRectF sectionRow = menu->actionGeometry(section);
    const QRectF messageRow = menu->actionGeometry(message);
    menu->setActiveAction(section);
    const QImage image = renderWidget(menu.get(), ratio);
    const auto [sectionLeft, sectionRight] = inkSpan(image, sectionRow, panel);
    const auto [messageLeft, messageRight] = inkSpan(image, messageRow, panel);
    // The section's text must begin more than 4 points before the indent, while the heading's text
    // starts no more than a point before it.
    EXPECT_LT(sectionLeft, sectionRow.left() + ApplicationStyle::menuTextIndent - 4) << "no room kept for a check mark";
    EXPECT_GE(messageLeft, messageRow.left() + ApplicationStyle::menuTextIndent - 1);
    // The same name drawn narrower than 95% of the heading's width shows that the section uses a
    // smaller font.
    EXPECT_LT(sectionRight - sectionLeft, 0.95 * (messageRight - messageLeft)) << "smaller text";

    // In the secondary colour, stronger than a greyed entry; and it never lights up.
    const QColor secondary = blend(QuickStyle::secondary(palette), panel);
    const QColor grey = blend(QuickStyle::withOpacity(QuickStyle::primary(palette), 0.3), panel);
    const auto isSecondary = [&](const QColor &colour) { return near(colour, secondary, 12); };
    EXPECT_GT(countIn(image, sectionRow, isSecondary), 10);
    // The heading row must hold no secondary-coloured pixel, so that within a tolerance of 12 the
    // two colours are told apart.
    EXPECT_EQ(countIn(image, messageRow, isSecondary), 0);
    EXPECT_GT(countIn(image, messageRow, [&](const QColor &colour) { return near(colour, grey, 12); }), 10);
    EXPECT_EQ(countIn(image, sectionRow, [&](const QColor &colour) { return near(colour, QuickStyle::accent(palette), 2); }), 0);
}

TEST_F(ApplicationStyleTest, TheMenuIsARoundedPanelThatOpensWhereAsked) {
    auto menu = std::make_unique<QMenu>();
    menu->addAction(QStringLiteral("说明与更多设置…"));
    menu->addSeparator();
    menu->addAction(QStringLiteral("从常用移除"));
    menu = laidOut(std::move(menu));
    // The shadow is drawn inside the window, in these margins around the panel; the translucent
    // background keeps it and the rounded corners see-through.
    const QMargins room = ApplicationStyle::menuShadowMargins();
    EXPECT_TRUE(menu->testAttribute(Qt::WA_TranslucentBackground));

    const QImage image = renderWidget(menu.get(), ratio);
    const QRectF panel = QRectF(menu->rect()).marginsRemoved(room);
    // Each probe point is doubled: the panel's very corner is mostly transparent, a point 12 in
    // and 1 down is opaque, 4 points below the bottom edge the shadow shows faintly, and the
    // window's outer corner is fully clear.
    EXPECT_LT(pixelAt(image, int(panel.left() * ratio), int(panel.top() * ratio)).alpha(), 128) << "a rounded corner";
    EXPECT_EQ(pixelAt(image, int((panel.left() + 12) * ratio), int((panel.top() + 1) * ratio)).alpha(), 255) << "an opaque panel";
    EXPECT_GT(pixelAt(image, int(panel.center().x() * ratio), int((panel.bottom() + 4) * ratio)).alpha(), 10) << "a shadow under it";
    EXPECT_EQ(pixelAt(image, 0, 0).alpha(), 0);

    menu->popup(QPoint(300, 200));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    // The window's top-left is offset by the shadow margins, so adding them back must land exactly
    // on (300, 200).
    EXPECT_EQ(menu->geometry().topLeft() + QPoint(room.left(), room.top()), QPoint(300, 200)) << "the panel, not its shadow, is at the point";
    menu->hide();
}

TEST_F(ApplicationStyleTest, ASubmenuOpensBesideItsEntry) {
    QMenu menu;
    menu.addAction(QStringLiteral("说明与更多设置…"));
    QMenu *submenu = menu.addMenu(QStringLiteral("移动到"));
    submenu->addAction(QStringLiteral("最前"));
    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QAction *opener = menu.actions().at(1);
    menu.setActiveAction(opener);
    // Pressing Right on the active opener opens its submenu from the keyboard; its window may show
    // only once events are processed, hence the wait.
    QTest::keyClick(&menu, Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitFor([&] { return submenu->isVisible(); }));

    const QMargins room = ApplicationStyle::menuShadowMargins();
    const QRect panel = menu.geometry().marginsRemoved(room);
    const QRect subpanel = submenu->geometry().marginsRemoved(room);
    // QRect::right is inclusive, so a subpanel that starts at right + 1 touches the parent panel
    // with no overlap and no gap.
    EXPECT_EQ(subpanel.left(), panel.right() + 1) << "the panels meet";
    const QPoint entry = menu.mapToGlobal(menu.actionGeometry(opener).topLeft());
    // Both rows are mapped to global coordinates, because the two menus are separate windows.
    const QPoint first = submenu->mapToGlobal(submenu->actionGeometry(submenu->actions().at(0)).topLeft());
    EXPECT_EQ(first.y(), entry.y()) << "its first entry lines up with the one that opened it";
    submenu->hide();
    menu.hide();
}

TEST_F(ApplicationStyleTest, ASelectionMenuOpensItsPanelUnderItsFace) {
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *choice = new SelectionMenu(QStringLiteral("音乐应用"), QStringLiteral("Apple Music"));
    choice->addOption(QStringLiteral("Apple Music"), QStringLiteral("com.apple.Music"));
    choice->addOption(QStringLiteral("Spotify"), QStringLiteral("com.spotify.client"));
    column->addWidget(choice);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mousePress(choice, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return choice->menu()->isVisible(); }));
    const QMargins room = ApplicationStyle::menuShadowMargins();
    const QRect panel = choice->menu()->geometry().marginsRemoved(room);
    // The panel must stand 2 points below the face's bottom-left corner in global coordinates.
    EXPECT_EQ(panel.topLeft(), choice->mapToGlobal(QPoint(0, choice->height() + 2)));
    EXPECT_GE(panel.width(), choice->width());
    choice->menu()->hide();
    QTest::mouseRelease(choice, Qt::LeftButton);
}

TEST_F(ApplicationStyleTest, NamesAreEscapedToShowVerbatim) {
    // Each & is doubled, so "A && B" gets four ampersands and a lone & gets two; an empty name
    // stays empty.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("R&D 音箱"), QStringLiteral("R&&D 音箱")},
        {QStringLiteral("A && B"), QStringLiteral("A &&&& B")},
        {QStringLiteral("&"), QStringLiteral("&&")},
        {QStringLiteral("Tom & Jerry 的 AirPods"), QStringLiteral("Tom && Jerry 的 AirPods")},
        {QString(), QString()},
    };
    QMenu menu;
    for (const auto &[name, escaped] : cases) {
        EXPECT_EQ(escapeMnemonics(name), escaped);
        // With every & doubled, no character follows a single &, so no mnemonic key is claimed.
        EXPECT_TRUE(QKeySequence::mnemonic(escapeMnemonics(name)).isEmpty()) << "no key is taken";
        // A menu shows the escaped text as the name.
        QAction *action = menu.addAction(escapeMnemonics(name));
        QAccessibleInterface *entries = QAccessible::queryAccessibleInterface(&menu);
        ASSERT_NE(entries, nullptr);
        // The entry just added is the menu's last accessible child, and its name must read back as
        // the original, with each doubled & read as one.
        EXPECT_EQ(entries->child(entries->childCount() - 1)->text(QAccessible::Name), name);
        Q_UNUSED(action);
    }
    // addMenuHeading escapes its title itself, so passing the raw name gives the doubled form.
    EXPECT_EQ(addMenuHeading(&menu, QStringLiteral("R&D"))->text(), QStringLiteral("R&&D"));
}

TEST_F(ApplicationStyleTest, ToolTipsAreRoundedPanelsInSmallText) {
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QToolTip::showText(window.mapToGlobal(QPoint(20, 20)), QStringLiteral("打开设置"), &window);
    QLabel *tip = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The tool tip is a top-level label of class QTipLabel, so it is found by its class name
        // among the visible top-level widgets.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("QTipLabel") && widget->isVisible()) tip = static_cast<QLabel *>(widget);
        }
        return tip != nullptr;
    }));
    EXPECT_EQ(tip->font().pixelSize(), 11);
    EXPECT_TRUE(tip->testAttribute(Qt::WA_TranslucentBackground));
    const QImage image = renderWidget(tip, ratio);
    const QMargins room = ApplicationStyle::toolTipShadowMargins();
    // These are the same probes as for the menu panel, but the opaque sample is only 6 points in.
    const QRectF panel = QRectF(tip->rect()).marginsRemoved(room);
    EXPECT_LT(pixelAt(image, int(panel.left() * ratio), int(panel.top() * ratio)).alpha(), 128) << "a rounded corner";
    EXPECT_EQ(pixelAt(image, int((panel.left() + 6) * ratio), int((panel.top() + 1) * ratio)).alpha(), 255);
    QToolTip::hideText();
}

// A shown scroll area over content three times its height.
struct ScrollWindow {
    // The 600-point content in a 200-point window makes the vertical bar needed; the frame and
    // margins are removed so the viewport can match the area's width.
    ScrollWindow() {
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        area = new QScrollArea();
        area->setFrameShape(QFrame::NoFrame);
        auto *content = new QWidget();
        content->setFixedSize(200, 600);
        area->setWidget(content);
        column->addWidget(area);
        window.resize(220, 200);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        bar = area->verticalScrollBar();
    }
    // Pixels of the bar that differ from the bare window.
    int drawnPixels() {
        // The bar is rendered on white, and any pixel within 4 of white counts as undrawn, so a
        // faded bar counts zero.
        const QImage image = renderWidget(bar, ratio, Qt::white);
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) count += near(pixelAt(image, x, y), Qt::white, 4) ? 0 : 1;
        }
        return count;
    }
    QWidget window;
    QScrollArea *area;
    QScrollBar *bar;
};

TEST_F(ApplicationStyleTest, ScrollBarsLieOverTheContentAndShowOnlyWhileItScrolls) {
    const OverlayScrollBars::Timing original = OverlayScrollBars::timing();
    // The timing is zeroed for this test and the saved one is put back at the end, so other tests
    // keep it.
    OverlayScrollBars::setTiming({0, 0});
    {
        ScrollWindow scroll;
        EXPECT_EQ(scroll.area->viewport()->width(), scroll.area->width()) << "the bar takes no room from the content";
        ASSERT_TRUE(scroll.bar->isVisible());
        // The bar is a visible widget but stays fully transparent until the content scrolls.
        EXPECT_EQ(OverlayScrollBars::opacity(scroll.bar), 0.0);
        EXPECT_EQ(scroll.drawnPixels(), 0) << "nothing shows before scrolling";

        scroll.bar->setValue(100);
        EXPECT_EQ(OverlayScrollBars::opacity(scroll.bar), 1.0);
        EXPECT_GT(scroll.drawnPixels(), 100) << "the knob shows while scrolling";
        EXPECT_TRUE(QTest::qWaitFor([&] { return OverlayScrollBars::opacity(scroll.bar) == 0.0; }));
        EXPECT_EQ(scroll.drawnPixels(), 0) << "and fades once scrolling stops";

        // Under the pointer the bar comes back, wider, and stays.
        QTest::mouseMove(&scroll.window, QPoint(20, 20));
        // After the move into the window, moving onto the bar's centre must make the bar the
        // widget under the mouse.
        QTest::mouseMove(scroll.bar, scroll.bar->rect().center());
        ASSERT_TRUE(scroll.bar->underMouse());
        // Two passes of event processing let the hover be handled before the opacity and the width
        // are read.
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(OverlayScrollBars::opacity(scroll.bar), 1.0);
        EXPECT_TRUE(OverlayScrollBars::isExpanded(scroll.bar));
    }
    OverlayScrollBars::setTiming(original);
}

} // namespace
