#pragma once

#include <QMargins>
#include <QProxyStyle>

class QAction;
class QMenu;

namespace vantermoor::ui {

// The look of what the toolkit draws for every window: menus (choice menus, context menus,
// selection menus), tool tips and scroll bars, drawn as a Mac draws them.
//
// - A menu is a rounded panel with a soft shadow; the row under the pointer is an accent-coloured
//   rounded bar with white text; a checked entry shows the `checkmark` symbol (an exclusive group
//   too, never a radio bullet); a destructive entry (`setDestructive`) is red until highlighted;
//   disabled entries and inert messages are greyed; a section's heading is smaller text of medium
//   weight in the secondary colour, flush with the check marks rather than with the titles;
//   separators are lines in the separator colour. Entries are shown without mnemonics. Key equivalents are written as a Mac
//   writes them ("⌥⌘H", `macKeyEquivalentText`), the modifier symbols right-aligned against a
//   left-aligned column of keys.
// - A tool tip is a small rounded panel with a hairline and a shadow, in 11 pt text.
// - Scroll bars lie over the content and show only while it scrolls (`OverlayScrollBars`).
//
// Everything else is left to the base style. The shell and the screenshot renderer install it once
// with `install`; a component that owns a menu applies it to that menu with `apply`, so the menu
// looks the same wherever the application's style has not been installed (in tests).
class ApplicationStyle : public QProxyStyle {
    Q_OBJECT

public:
    ApplicationStyle();

    // Makes a new instance the application's style.
    static void install();
    // Draws `menu` in this style, whatever the application's style is.
    static void apply(QMenu *menu);

    // Menu measures, in points.
    static constexpr qreal menuRadius = 6;
    static constexpr qreal highlightRadius = 4;
    static constexpr int menuItemHeight = 22;
    static constexpr int menuSeparatorHeight = 11;
    // The panel's inset of its rows, on the sides and at the top and bottom.
    static constexpr int menuInset = 5;
    // Where an entry's text starts in its row, after the column of the check mark.
    static constexpr int menuTextIndent = 17;
    // Where a section's heading starts in its row: it needs no room for a check mark.
    static constexpr int menuSectionIndent = 7;
    static constexpr int menuSectionFontSize = 11;
    // The transparent room around a menu's panel that its shadow takes. The menu is moved by it
    // when it opens, so the panel itself lands where the menu was asked to open.
    static QMargins menuShadowMargins();
    static QMargins toolTipShadowMargins();

    static constexpr qreal toolTipRadius = 5;
    static constexpr int scrollBarExtent = 15;

    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size, const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr, const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static ApplicationStyle *shared();
};

// The text a menu entry or a button title takes to show `name` verbatim: every "&" doubled, so that
// none marks a mnemonic ("R&D" stays "R&D" rather than becoming "RD" with an underlined D).
QString escapeMnemonics(const QString &name);

// Adds to `menu` an inert, greyed entry showing `text` verbatim: a message (or a line that heads
// the entries under it without making them a section).
QAction *addMenuHeading(QMenu *menu, const QString &text);
// Adds to `menu` the heading of a section showing `text` verbatim: a title over the entries that
// follow it, which cannot be chosen or reached with the keys.
QAction *addMenuSection(QMenu *menu, const QString &text);
// Whether `action` is the heading of a section (`addMenuSection`).
bool isMenuSection(const QAction *action);

} // namespace vantermoor::ui
