/*
 * Drives the shared input controls (search field, choice chip and selection menu) with simulated
 * key presses and clicks, then checks focus, signals, accessibility data and rendered pixels.
 * SearchWindow builds a shown, active window whose plain line edit holds the focus ahead of the
 * search field, so each search test starts with focus outside the field. The pixel tests render a
 * widget at a scale of 2.0 inside an AppearanceScope and compare single sampled pixels with
 * QuickStyle colours blended over the surface or canvas, within the tolerance passed to near. The
 * menu tests read option names and the current value through QAccessible, and the last test calls
 * SelectionMenuLabel's static width and title helpers directly.
 */
#include "support/Rendering.h"

#include "ui/components/ChoiceChip.h"
#include "ui/components/SearchInput.h"
#include "ui/components/SelectionMenu.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Symbols.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace vantermoor::ui;
using namespace vantermoor::test;

namespace {

// A shown, active window holding another field and the search field.
struct SearchWindow {
    // command is the optional shortcut key handed to SearchInput; std::nullopt builds a field for
    // which shortcut() returns nullptr, as the first test checks.
    explicit SearchWindow(std::optional<Qt::Key> command) {
        // The layout takes window as its parent, and addWidget reparents both fields into it, so
        // window deletes them and the raw pointers below need no cleanup.
        auto *column = new QVBoxLayout(&window);
        other = new QLineEdit();
        search = new SearchInput(QStringLiteral("搜索功能"), command);
        column->addWidget(other);
        column->addWidget(search);
        window.resize(360, 120);
        window.show();
        // Focus and shortcuts reach only an active window, so the constructor waits for activation
        // before any test sends keys.
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // Focus starts in the other field so a test can show that a shortcut or a click moved it
        // into the search field.
        other->setFocus();
    }

    // Declared before the two pointers; both are set in the constructor body and point into
    // window's children.
    QWidget window;
    QLineEdit *other;
    SearchInput *search;
};

TEST(InputsTest, SearchShortcutMovesTheFocusIntoTheField) {
    SearchWindow withShortcut(Qt::Key_K);
    ASSERT_TRUE(withShortcut.other->hasFocus());
    EXPECT_FALSE(withShortcut.search->isFocused());
    // The key goes to the other field: the shortcut must take it before the line edit types a
    // letter, which the empty text check afterwards confirms.
    QTest::keyClick(withShortcut.other, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(withShortcut.search->field()->hasFocus()) << "Command-K focuses the field from another control";
    EXPECT_TRUE(withShortcut.search->isFocused());
    EXPECT_TRUE(withShortcut.other->text().isEmpty());

    // Hiding the first window leaves the second as the only one on screen, so its own (missing)
    // shortcut is what the next key press tests.
    withShortcut.window.hide();
    SearchWindow without(std::nullopt);
    EXPECT_EQ(without.search->shortcut(), nullptr);
    QTest::keyClick(without.other, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(without.other->hasFocus()) << "a field without a key reacts to no shortcut";
}

TEST(InputsTest, ClearButtonShowsWithTextAndEmptiesTheFieldKeepingTheFocus) {
    SearchWindow window(std::nullopt);
    SearchInput *search = window.search;
    // Every text change is recorded; typing gives one emission and clearing another, which is why
    // at least two are expected below.
    QSignalSpy changes(search, &SearchInput::textChanged);
    // With empty text the clear button stays hidden; typing one letter is enough to show it.
    EXPECT_FALSE(search->clearButton()->isVisible());

    search->field()->setFocus();
    QTest::keyClick(search->field(), Qt::Key_D);
    EXPECT_TRUE(search->clearButton()->isVisible());
    EXPECT_EQ(search->clearButton()->accessibleName(), QStringLiteral("清除搜索"));
    EXPECT_EQ(search->clearButton()->toolTip(), QStringLiteral("清除搜索"));

    // Focus is moved away first, so focus found in the field after the click shows the clear
    // action put it back.
    window.other->setFocus();
    QTest::mouseClick(search->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_FALSE(search->clearButton()->isVisible());
    EXPECT_TRUE(search->field()->hasFocus()) << "the cursor is left in the field";
    ASSERT_GE(changes.size(), 2);
    // The last emission carries an empty string, the text after clearing.
    EXPECT_EQ(changes.last().first().toString(), QString());
}

TEST(InputsTest, FocusedSearchFieldShowsAnAccentRing) {
    AppearanceScope appearance;
    const QPalette palette = QApplication::palette();
    SearchWindow window(std::nullopt);
    const QColor surface = QuickStyle::surface(palette);
    // Renders afresh on each call, so the sample follows the current focus state; it reads the
    // middle row at the given device-pixel column from the left edge.
    const auto leftEdge = [&](int devicePixel) {
        const QImage image = renderWidget(window.search, 2.0);
        return pixelAt(image, devicePixel, image.height() / 2);
    };
    // Unfocused: a 0.7 pt hairline covers one device pixel and a bit of the next.
    EXPECT_TRUE(near(leftEdge(0), blend(QuickStyle::border(palette), surface), 2));
    // Device pixel 2 lies past the hairline, so it is plain surface.
    EXPECT_TRUE(near(leftEdge(2), surface, 1));

    window.search->focusField();
    ASSERT_TRUE(window.search->isFocused());
    // Focused: 1.5 pt of accent at 65 % covers three device pixels.
    const QColor ring = blend(QuickStyle::withOpacity(QuickStyle::accent(palette), 0.65), surface);
    // At scale 2, 1.5 pt spans device pixels 0 to 2, so pixels 0 and 2 both show the ring and
    // pixel 4 is surface again.
    EXPECT_TRUE(near(leftEdge(0), ring, 3)) << leftEdge(0).name().toStdString();
    EXPECT_TRUE(near(leftEdge(2), ring, 3));
    EXPECT_TRUE(near(leftEdge(4), surface, 1));
    // The ring is drawn inside the field: the widget keeps fieldHeight when focused.
    EXPECT_EQ(window.search->height(), SearchInput::fieldHeight);
}

TEST(InputsTest, ChipSelectedFormAndPadding) {
    AppearanceScope appearance;
    const QPalette palette = QApplication::palette();
    // Arguments are the title, the symbol name and the initial selection; an empty symbol gives a
    // text-only chip.
    ChoiceChip chip(QStringLiteral("常用"), QString(), false);
    chip.resize(chip.sizeHint());
    QSignalSpy clicks(&chip, &QAbstractButton::clicked);
    // A click emits clicked once but leaves the selection alone.
    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_FALSE(chip.isSelected()) << "the caller decides what is selected";

    const QColor canvas = QuickStyle::canvas(palette);
    // Samples 3 pt in from the left, which at scale 2 is device pixel 6, past the chip's edge, on
    // the middle row; the chip is drawn over the canvas colour.
    const auto fill = [&] {
        const QImage image = renderWidget(&chip, 2.0, canvas);
        return pixelAt(image, 3 * 2, image.height() / 2);
    };
    EXPECT_TRUE(near(fill(), QuickStyle::surface(palette), 2));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&chip);
    ASSERT_NE(accessible, nullptr);
    EXPECT_FALSE(accessible->state().checked);

    chip.setSelected(true);
    // Resized again because the selected title is measured in medium weight, which changes
    // sizeHint.
    chip.resize(chip.sizeHint());
    // The selected fill is accent at 8 % opacity over the canvas, not the surface colour of the
    // unselected chip.
    EXPECT_TRUE(near(fill(), blend(QuickStyle::withOpacity(QuickStyle::accent(palette), 0.08), canvas), 2));
    EXPECT_TRUE(accessible->state().checked) << "assistive tools read the selected chip as selected";
    const int mediumWidth = QFontMetrics(QuickStyle::font(12, QFont::Medium)).horizontalAdvance(chip.title());
    // Width is 12 pt of padding on each side plus the medium-weight title, e.g. a 30 px title
    // gives 2 × 12 + 30 = 54, within 1.
    EXPECT_NEAR(chip.width(), 2 * 12 + mediumWidth, 1);
    EXPECT_EQ(chip.height(), ChoiceChip::chipHeight);

    // An icon-only chip has 10 pt of padding, a chip without symbol no icon.
    ChoiceChip iconOnly(QString(), QStringLiteral("list.bullet"), false);
    EXPECT_EQ(iconOnly.sidePadding(), 10);
    // An icon-only chip is 10 pt of padding each side around one symbol of side symbolSide(12).
    EXPECT_NEAR(iconOnly.sizeHint().width(), 2 * 10 + symbolSide(12), 1);
    ChoiceChip both(QStringLiteral("列表"), QStringLiteral("list.bullet"), false);
    ChoiceChip textOnly(QStringLiteral("列表"), QString(), false);
    EXPECT_EQ(textOnly.sidePadding(), 12);
    // Adding a symbol to the same title widens the chip by the symbol plus ChoiceChip::spacing.
    EXPECT_NEAR(both.sizeHint().width() - textOnly.sizeHint().width(), symbolSide(12) + ChoiceChip::spacing, 1);
}

TEST(InputsTest, SelectionMenuChoosesFromItsOptions) {
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    // The first argument becomes the accessible name and the second the value shown before any
    // option exists.
    auto *menu = new SelectionMenu(QStringLiteral("音乐应用"), QStringLiteral("Apple Music"));
    // addOption takes the title shown and the value that selection() and selectionChanged carry.
    menu->addOption(QStringLiteral("Apple Music"), QStringLiteral("com.apple.Music"));
    menu->addOption(QStringLiteral("Spotify"), QStringLiteral("com.spotify.client"));
    menu->setSelection(QStringLiteral("com.apple.Music"));
    column->addWidget(menu);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The spy is created after setSelection, so only the user's choice below is counted.
    QSignalSpy chosen(menu, &SelectionMenu::selectionChanged);

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(menu);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("音乐应用"));
    // The accessible value is the title of the selected option, not its stored value.
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("Apple Music"));

    QTest::mousePress(menu, Qt::LeftButton);
    // Pressing the face opens the popup; the test waits until it is visible before reading its
    // actions.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->menu()->isVisible(); }));
    const QList<QAction *> actions = menu->menu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_TRUE(actions[0]->isChecked()) << "the current value carries the check mark";
    // Clicks the centre of the second entry's geometry inside the popup.
    QTest::mouseClick(menu->menu(), Qt::LeftButton, {}, menu->menu()->actionGeometry(actions[1]).center());
    ASSERT_EQ(chosen.size(), 1);
    // The signal carries the option's value, not its title.
    EXPECT_EQ(chosen.first().first().toString(), QStringLiteral("com.spotify.client"));
    EXPECT_EQ(menu->selection().toString(), QStringLiteral("com.spotify.client"));
    EXPECT_TRUE(actions[1]->isChecked());
    EXPECT_FALSE(menu->menu()->isVisible());
    // Choosing closes the popup and releases the face's pressed state.
    EXPECT_FALSE(menu->isDown());
}

TEST(InputsTest, MenuEntriesShowNamesVerbatim) {
    SelectionMenu menu(QStringLiteral("输出设备"), QStringLiteral("R&D 音箱"));
    const QStringList names{QStringLiteral("R&D 音箱"), QStringLiteral("Tom & Jerry 的 AirPods"), QStringLiteral("A && B")};
    // Each option's value is its index as an int.
    for (qsizetype i = 0; i < names.size(); ++i) menu.addOption(names[i], static_cast<int>(i));

    // The popup's accessible interface has one child per option, in order.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(menu.menu());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Each name, with single and double ampersands alike, reads back unchanged through
        // accessibility.
        EXPECT_EQ(list->child(static_cast<int>(i))->text(QAccessible::Name), names[i]) << "an ampersand is part of the name";
        // An unescaped "R&D" would yield a mnemonic for D here; an empty result means no entry's
        // text marks a mnemonic key.
        EXPECT_TRUE(QKeySequence::mnemonic(menu.menu()->actions().at(i)->text()).isEmpty()) << "no entry takes a mnemonic";
    }
}

TEST(InputsTest, LongMenuValuesAreShortenedInTheMiddle) {
    const QString value = QStringLiteral("LG UltraFine 5K（雷雳 3，5120 × 2880）");
    // The ideal width is what the whole value needs; the bool argument is passed the same way to
    // shownTitle.
    const int width = SelectionMenuLabel::idealWidth(value, false);
    EXPECT_EQ(SelectionMenuLabel::shownTitle(value, false, width), value) << "whole at its ideal width";
    // At half the ideal width the title keeps its start and end and puts an ellipsis (U+2026) in
    // the middle.
    const QString shown = SelectionMenuLabel::shownTitle(value, false, width / 2);
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("LG")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("2880）")));

    SelectionMenuLabel label(value, true);
    // The minimum width is below the preferred one, so layouts may squeeze the face and let the
    // title shorten.
    EXPECT_LT(label.minimumSizeHint().width(), label.sizeHint().width()) << "the face can shrink and shorten its title";
    EXPECT_GE(label.sizeHint().height(), SelectionMenuLabel::faceMinimumHeight);
    EXPECT_EQ(label.accessibleName(), value);
}

} // namespace
