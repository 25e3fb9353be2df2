#pragma once

#include <QFont>
#include <QPalette>
#include <QProxyStyle>
#include <QRectF>

#include <functional>

class QAbstractButton;
class QAction;
class QPainter;

namespace vantermoor::ui {

// The size class of controls. It is an environment: set on a widget, it holds for the widget and
// everything inside it, until a widget further in sets another.
enum class ControlSize { mini, small, regular, large };

void setControlSize(QWidget *widget, ControlSize size);
// Hands `size` to `widget` as its container's environment: unlike `setControlSize`, it leaves a
// size the widget set on itself (a switch keeps its small size inside a row of regular buttons).
void offerControlSize(QWidget *widget, ControlSize size);
// The control size set nearest to `widget` (on itself or an ancestor); regular when none is.
ControlSize controlSize(const QWidget *widget);

// A destructive button or menu entry (one that deletes or empties something) is drawn in red; a
// menu entry turns white only while it is the highlighted row.
void setDestructive(QAbstractButton *button, bool destructive = true);
bool isDestructive(const QWidget *button);
void setDestructive(QAction *entry, bool destructive = true);
bool isDestructive(const QAction *entry);

// How a button is drawn at a moment.
struct ButtonState {
    bool enabled = true;
    bool hovered = false;
    bool pressed = false;

    static ButtonState of(const QAbstractButton *button);
};

// A disabled button in either shared style is drawn at this opacity as a whole.
inline constexpr qreal disabledButtonOpacity = 0.45;

// The style of low-key buttons (icon buttons, chips, menus, list rows): the label keeps the font,
// colour and padding its caller gave it (padding is the button's contents margins); only a soft
// wash shows while the pointer is over the button or the button is pressed.
//
// Applied to ordinary push and tool buttons with `apply`; widgets that draw their own label call
// `paintBackground` and draw inside `paint`.
class QuietButtonStyle : public QProxyStyle {
public:
    static QuietButtonStyle *shared();
    // Draws `button` in this style.
    static void apply(QAbstractButton *button);

    static constexpr qreal radius = 6;

    // The wash of a button in `state`: the primary colour at 0.1 while pressed, the hover colour
    // while hovered, nothing otherwise.
    static QColor wash(const QPalette &palette, ButtonState state);
    static void paintBackground(QPainter &painter, const QRectF &rect, const QPalette &palette, ButtonState state);
    // Paints a whole button: the wash, then what `label` draws, at 45 % opacity when disabled.
    static void paint(QPainter &painter, const QRectF &rect, const QPalette &palette, ButtonState state,
                      const std::function<void(QPainter &)> &label);

    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size, const QWidget *widget) const override;

private:
    QuietButtonStyle();
};

// The style of every text button: a raised face in the plain form (`face` with an `edge` hairline,
// label in the primary colour) or the prominent form (filled with the accent colour, white label);
// a destructive button uses red in place of the accent. The label is the system font 12 pt medium
// with 14 pt on each side; the height is at least 26, 30 or 34 pt by control size (mini, small,
// regular and larger), more when the label needs it.
class RoundedActionButtonStyle : public QProxyStyle {
public:
    static RoundedActionButtonStyle *shared(bool prominent);
    // Draws `button` in this style, whatever style its container hands down.
    static void apply(QAbstractButton *button, bool prominent);
    // Draws every push and tool button inside `container` in this style, except buttons whose
    // style was chosen for them with `apply` (a caller's own choice wins over the container's).
    static void applyToButtons(QWidget *container, bool prominent);
    // Draws the buttons inside `container` that have no style yet in this style, leaving every
    // button whose style a caller or a container further in chose (a sheet's default style under
    // its action bar's prominent buttons).
    static void offerToButtons(QWidget *container, bool prominent);
    // Offers the style as `offerToButtons` does, now and to every button that comes into
    // `container` later (rows and pages built anew), for the container's life.
    static void keepOfferingToButtons(QWidget *container, bool prominent);

    static constexpr qreal radius = 8;
    static constexpr qreal horizontalPadding = 14;
    static qreal height(ControlSize size);
    static QFont font();
    // The fill of a prominent button: red when destructive, else the accent colour.
    static QColor tint(const QPalette &palette, bool destructive);
    static QColor foreground(const QPalette &palette, bool prominent, bool destructive);
    // The face and the outline of a plain button, which stand out of the window and of a card in
    // both appearances: the surface colour with the separator colour as its hairline where the
    // surface is white (the surface's own faint border would vanish on a white card), and where the
    // surface is darker than the window (the dark appearance), a white wash that lights whatever
    // the button stands on, as the Mac's control colour does.
    static QColor face(const QPalette &palette);
    static QColor edge(const QPalette &palette);

    // Paints a whole button in `rect`: fill, wash, border, then what `label` draws, at 45 %
    // opacity as a whole when disabled.
    static void paint(QPainter &painter, const QRectF &rect, const QPalette &palette, ButtonState state, bool prominent,
                      bool destructive, const std::function<void(QPainter &)> &label);

    bool prominent() const { return m_prominent; }

    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size, const QWidget *widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr, const QWidget *widget = nullptr) const override;

private:
    explicit RoundedActionButtonStyle(bool prominent);
    bool m_prominent;
};

} // namespace vantermoor::ui
