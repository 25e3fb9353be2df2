/*
 * Gives push and tool buttons two looks, each a proxy style shared by every button that uses it: a
 * quiet one with no fill until hovered or pressed, and a rounded action button with a face or tint
 * fill. Both styles read what a label holds from the style option, measure it with `labelSize` and
 * draw it centred with `paintLabel`, tinting icons in the label's colour; a button's state comes
 * from the widget when it is a button, otherwise from the option's flags. Control size and
 * destructiveness are stored as dynamic properties, and control size is inherited from the nearest
 * ancestor that has one. A container can give its buttons the action style once, or keep offering
 * it to buttons that join later; the button-style mark keeps those offers from replacing a style a
 * caller chose.
 */
#include "ui/style/ButtonStyles.h"

#include "ui/style/FocusRing.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Shapes.h"
#include "ui/style/Symbols.h"

#include <QAbstractButton>
#include <QAction>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <QTabBar>
#include <QToolButton>

namespace vantermoor::ui {

namespace {

// Holds the `ControlSize` as an int; `controlSize` reads it from the widget or its nearest
// ancestor that has it.
const char *const controlSizeProperty = "vantermoorControlSize";
// Read by `isDestructive` for buttons and for menu actions alike.
const char *const destructiveProperty = "vantermoorDestructive";
// "explicit" when a caller chose the button's style itself, "inherited" when its container did.
const char *const buttonStyleProperty = "vantermoorButtonStyle";

// The space between a label's icon and its text.
constexpr qreal iconSpacing = 5;

// What a button's label holds, read from a push or tool button's style option.
struct LabelContent {
    QString text;
    QIcon icon;
    QSize iconSize;
};

// Returns an empty content for any option that is neither a push nor a tool button option, so such
// a label measures and draws nothing.
LabelContent contentOf(const QStyleOption *option) {
    if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) return {button->text, button->icon, button->iconSize};
    if (const auto *tool = qstyleoption_cast<const QStyleOptionToolButton *>(option)) {
        LabelContent content{tool->text, tool->icon, tool->iconSize};
        // Only the icon-only and text-only tool button styles drop a part; any other tool button
        // style keeps both, laid out side by side.
        if (tool->toolButtonStyle == Qt::ToolButtonIconOnly) content.text.clear();
        if (tool->toolButtonStyle == Qt::ToolButtonTextOnly) content.icon = QIcon();
        return content;
    }
    return {};
}

// The size is text and icon side by side, as tall as the taller of the two. Example: text 40×15
// and a 16×16 icon give 40 + 16 + 5 = 61 wide and 16 high.
QSizeF labelSize(const LabelContent &content, const QFont &font) {
    QSizeF size;
    // Measured with mnemonics hidden, so the size matches the text as `paintLabel` draws it.
    if (!content.text.isEmpty()) size = QFontMetricsF(font).size(Qt::TextHideMnemonic, content.text);
    if (!content.icon.isNull()) {
        const QSizeF icon = content.iconSize;
        size.setWidth(size.width() + icon.width() + (content.text.isEmpty() ? 0 : iconSpacing));
        size.setHeight(std::max(size.height(), icon.height()));
    }
    return size;
}

// Draws the icon (tinted with `color`) and the text of a label, centred in `rect`.
void paintLabel(QPainter &painter, const QRectF &rect, const LabelContent &content, const QFont &font, const QColor &color) {
    // The label is measured again here so the icon and text start where a centred block of that
    // width begins.
    const QSizeF size = labelSize(content, font);
    qreal x = rect.center().x() - size.width() / 2;
    if (!content.icon.isNull()) {
        const QRectF iconRect(x, rect.center().y() - content.iconSize.height() / 2.0, content.iconSize.width(), content.iconSize.height());
        // A symbol icon is recognised by its name and drawn as vector art in `color`; any other
        // icon goes through the bitmap path below.
        const QString symbol = content.icon.name();
        if (isKnownSymbol(symbol)) {
            paintSymbol(painter, iconRect, symbol, color);
        } else {
            // Any other icon is taken as a shape and drawn in the label's colour too.
            const qreal ratio = devicePixelRatio(painter);
            // Rendered at the painter's device pixel ratio so the tinted bitmap stays sharp on
            // high-density screens.
            QImage image = content.icon.pixmap(content.iconSize, ratio).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            {
                QPainter tint(&image);
                // Source-in keeps each pixel's alpha and replaces its colour, so the icon's shape
                // comes out in solid `color`.
                tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
                tint.fillRect(image.rect(), color);
            }
            // The ratio is set after the tint painter has ended, and lets `drawImage` place the
            // bitmap at its logical size in `iconRect`.
            image.setDevicePixelRatio(ratio);
            painter.drawImage(iconRect.topLeft(), image);
        }
        // The text starts after the icon plus the spacing, matching the width `labelSize` counted.
        x += content.iconSize.width() + (content.text.isEmpty() ? 0 : iconSpacing);
    }
    if (!content.text.isEmpty()) {
        painter.setFont(font);
        painter.setPen(color);
        // The text rect runs from `x` to the right edge and is left-aligned, so a label wider than
        // `rect` is cut at the right rather than spilling left.
        painter.drawText(QRectF(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextHideMnemonic,
                         content.text);
    }
}

// A real button is asked directly, which lets the hover test go through `underMouse`; without a
// button widget, the option's flags stand in.
ButtonState stateFrom(const QStyleOption *option, const QWidget *widget) {
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) return ButtonState::of(button);
    ButtonState state;
    state.enabled = option->state & QStyle::State_Enabled;
    state.hovered = option->state & QStyle::State_MouseOver;
    // A checked (`State_On`) control is drawn as pressed too.
    state.pressed = option->state & (QStyle::State_Sunken | QStyle::State_On);
    return state;
}

// Repaints a styled button when the pointer enters or leaves it, since hovering changes its wash.
class HoverRepainter : public QObject {
public:
    using QObject::QObject;

    // One instance for the whole application, owned by `qApp` and deleted with it.
    static HoverRepainter *shared() {
        static HoverRepainter *repainter = new HoverRepainter(qApp);
        return repainter;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
            if (auto *widget = qobject_cast<QWidget *>(watched)) widget->update();
            break;
        default:
            break;
        }
        // Never consumes the event, so the button still handles its own enter and leave.
        return false;
    }
};

void polishButton(QWidget *widget, qreal radius) {
    // Without this attribute the widget gets no hover events, and `State_MouseOver` is not set for
    // it.
    widget->setAttribute(Qt::WA_Hover);
    // Removed first so a button polished more than once is left with a single repainter filter.
    widget->removeEventFilter(HoverRepainter::shared());
    widget->installEventFilter(HoverRepainter::shared());
    // Clicking a button leaves the keyboard focus where it was (in a search field, say); buttons
    // are still reached with the Tab key.
    widget->setFocusPolicy(Qt::TabFocus);
    // The style's radius, unless the button drew its own outline.
    FocusRing::offer(widget, radius);
}

// Whether `button` is a part of a compound control (the clear button of a field, the arrows of a
// tab bar) rather than a button of its own.
bool isInternalButton(const QWidget *button, const QWidget *container) {
    // Only ancestors strictly below `container` are checked, so a container that is itself a line
    // edit or tab bar does not make its own buttons internal.
    for (const QWidget *widget = button->parentWidget(); widget && widget != container; widget = widget->parentWidget()) {
        if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
            qobject_cast<const QTabBar *>(widget) || qobject_cast<const QComboBox *>(widget)) {
            return true;
        }
    }
    return false;
}

} // namespace

// The value is stored on `widget` alone; its descendants pick it up through `controlSize`'s walk
// up the parents.
void setControlSize(QWidget *widget, ControlSize size) {
    widget->setProperty(controlSizeProperty, static_cast<int>(size));
    // The widget and every descendant get a style change followed by `updateGeometry`, so a button
    // anywhere under `widget` measures again with the new size.
    QList<QWidget *> affected = widget->findChildren<QWidget *>();
    affected.prepend(widget);
    for (QWidget *child : affected) {
        // Buttons keep their measured size until their style changes.
        QEvent change(QEvent::StyleChange);
        QCoreApplication::sendEvent(child, &change);
        child->updateGeometry();
    }
}

void offerControlSize(QWidget *widget, ControlSize size) {
    // Only the widget's own property is checked: a size set on an ancestor does not stop this
    // widget from getting `size`.
    if (!widget->property(controlSizeProperty).isValid()) setControlSize(widget, size);
}

ControlSize controlSize(const QWidget *widget) {
    // The nearest widget with a size wins, starting with `widget` itself; a null widget, or a
    // chain with no size anywhere, gives `regular`.
    for (const QWidget *current = widget; current; current = current->parentWidget()) {
        const QVariant size = current->property(controlSizeProperty);
        if (size.isValid()) return static_cast<ControlSize>(size.toInt());
    }
    return ControlSize::regular;
}

void setDestructive(QAbstractButton *button, bool destructive) {
    button->setProperty(destructiveProperty, destructive);
    // Repainted at once, since the property only changes the colours, not the button's size.
    button->update();
}

bool isDestructive(const QWidget *button) { return button && button->property(destructiveProperty).toBool(); }

// The action is not repainted here; the menu's style reads the property when it next draws the
// entry.
void setDestructive(QAction *entry, bool destructive) { entry->setProperty(destructiveProperty, destructive); }

bool isDestructive(const QAction *entry) { return entry && entry->property(destructiveProperty).toBool(); }

ButtonState ButtonState::of(const QAbstractButton *button) {
    // A disabled button never reads as hovered, whatever the pointer does; pressed follows
    // `isDown`.
    return {button->isEnabled(), button->isEnabled() && button->underMouse(), button->isDown()};
}

// MARK: QuietButtonStyle

QuietButtonStyle::QuietButtonStyle() { setParent(qApp); }

// Created on first use and parented to `qApp` by the constructor, so it is deleted with the
// application.
QuietButtonStyle *QuietButtonStyle::shared() {
    static QuietButtonStyle *style = new QuietButtonStyle();
    return style;
}

void QuietButtonStyle::apply(QAbstractButton *button) {
    // Marked "explicit" so `offerToButtons`, `applyToButtons` and a `ButtonStyleOffer` all leave
    // this button's style alone.
    button->setProperty(buttonStyleProperty, QStringLiteral("explicit"));
    button->setStyle(shared());
}

QColor QuietButtonStyle::wash(const QPalette &palette, ButtonState state) {
    // Pressed takes precedence over hovered, so a button held down under the pointer shows the
    // stronger 10 % wash.
    if (state.pressed) return QuickStyle::withOpacity(QuickStyle::primary(palette), 0.1);
    if (state.hovered) return QuickStyle::hover(palette);
    return Qt::transparent;
}

void QuietButtonStyle::paintBackground(QPainter &painter, const QRectF &rect, const QPalette &palette, ButtonState state) {
    fillRounded(painter, rect, radius, wash(palette, state));
}

void QuietButtonStyle::paint(QPainter &painter, const QRectF &rect, const QPalette &palette, ButtonState state,
                             const std::function<void(QPainter &)> &label) {
    // Fill and label are drawn into one layer that is faded as a whole, so a disabled button dims
    // evenly rather than showing its background through a faded label.
    paintWithOpacity(painter, rect, state.enabled ? 1.0 : disabledButtonOpacity, [&](QPainter &layer) {
        paintBackground(layer, rect, palette, state);
        if (label) label(layer);
    });
}

void QuietButtonStyle::polish(QWidget *widget) {
    QProxyStyle::polish(widget);
    if (qobject_cast<QAbstractButton *>(widget)) polishButton(widget, radius);
}

void QuietButtonStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const {
    if (element != CE_PushButton) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QRectF rect = option->rect;
    const QFont font = widget ? widget->font() : QApplication::font();
    const QMargins margins = widget ? widget->contentsMargins() : QMargins();
    // The colour is taken from the active group even when disabled, since the dimming comes from
    // the layer's opacity in `paint`.
    const QColor color = option->palette.color(QPalette::Active, QPalette::ButtonText);
    paint(*painter, rect, option->palette, stateFrom(option, widget),
          [&](QPainter &layer) { paintLabel(layer, rect.marginsRemoved(margins), contentOf(option), font, color); });
}

void QuietButtonStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                          const QWidget *widget) const {
    if (control != CC_ToolButton) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // A tool button is drawn by the push-button path; `contentOf` reads its tool button option and
    // drops the text or icon its button style hides.
    drawControl(CE_PushButton, option, painter, widget);
}

QSize QuietButtonStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size, const QWidget *widget) const {
    if (type != CT_PushButton && type != CT_ToolButton) return QProxyStyle::sizeFromContents(type, option, size, widget);
    const QFont font = widget ? widget->font() : QApplication::font();
    const QMargins margins = widget ? widget->contentsMargins() : QMargins();
    const QSizeF label = labelSize(contentOf(option), font);
    // The label plus the widget's contents margins, with no extra padding. Example: a 61×16 label
    // with margins of 4 on every side gives 69×24.
    return QSize(qCeil(label.width()) + margins.left() + margins.right(), qCeil(label.height()) + margins.top() + margins.bottom());
}

// MARK: RoundedActionButtonStyle

RoundedActionButtonStyle::RoundedActionButtonStyle(bool prominent) : m_prominent(prominent) { setParent(qApp); }

// Two instances, one plain and one prominent, each created on first use and owned by `qApp`.
RoundedActionButtonStyle *RoundedActionButtonStyle::shared(bool prominent) {
    static RoundedActionButtonStyle *plain = new RoundedActionButtonStyle(false);
    static RoundedActionButtonStyle *filled = new RoundedActionButtonStyle(true);
    return prominent ? filled : plain;
}

void RoundedActionButtonStyle::apply(QAbstractButton *button, bool prominent) {
    button->setProperty(buttonStyleProperty, QStringLiteral("explicit"));
    button->setStyle(shared(prominent));
    // The new style measures the button differently, so its layout is told to ask for its size
    // again.
    button->updateGeometry();
}

namespace {

// Styles the push and tool buttons inside `container` (and the container itself when it is one)
// that `keeps` does not hold back.
void styleButtons(QWidget *container, QStyle *style, const std::function<bool(const QString &chosen)> &keeps) {
    // The container is added in front when it is itself a button, so calling these functions on a
    // single button styles that button.
    QList<QAbstractButton *> buttons = container->findChildren<QAbstractButton *>();
    if (auto *self = qobject_cast<QAbstractButton *>(container)) buttons.prepend(self);
    for (QAbstractButton *button : buttons) {
        if (!qobject_cast<QPushButton *>(button) && !qobject_cast<QToolButton *>(button)) continue;
        // `keeps` is given the current mark: empty for an unstyled button, "explicit" or
        // "inherited" otherwise.
        if (keeps(button->property(buttonStyleProperty).toString())) continue;
        // Parts of compound controls between the button and the container keep their own look.
        if (isInternalButton(button, container)) continue;
        button->setProperty(buttonStyleProperty, QStringLiteral("inherited"));
        button->setStyle(style);
        button->updateGeometry();
    }
}

} // namespace

void RoundedActionButtonStyle::applyToButtons(QWidget *container, bool prominent) {
    // Holds back only buttons marked "explicit", so a button that an earlier container call styled
    // is restyled, for instance from plain to prominent.
    styleButtons(container, shared(prominent), [](const QString &chosen) { return chosen == QLatin1String("explicit"); });
}

void RoundedActionButtonStyle::offerToButtons(QWidget *container, bool prominent) {
    // Holds back any button that already has a mark, so a style an earlier call gave it stays.
    styleButtons(container, shared(prominent), [](const QString &chosen) { return !chosen.isEmpty(); });
}

namespace {

// Offers a style to every button that comes into a container, for as long as the container lives:
// each widget is watched from when it joins, and a button is offered the style once it is
// polished (made whole, not yet drawn); a button that joins already polished is offered it at once.
class ButtonStyleOffer : public QObject {
public:
    // Owned by the container, so it is deleted with it and watches no longer.
    ButtonStyleOffer(QWidget *container, bool prominent) : QObject(container), m_container(container), m_prominent(prominent) {
        watch(container);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // A widget that joins a watched widget is watched in turn, subtree included, so buttons
        // that join at any depth are found.
        if (event->type() == QEvent::ChildAdded) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType()) watch(child);
        } else if (event->type() == QEvent::Polish) {
            offer(watched);
        }
        return false;
    }

private:
    void watch(QObject *object) {
        QList<QObject *> joined{object};
        // The object and every widget already inside it are watched, since their own children were
        // added before any filter was in place.
        for (QWidget *inside : object->findChildren<QWidget *>()) joined.append(inside);
        for (QObject *each : joined) {
            each->installEventFilter(this);
            // One made elsewhere and moved in gets no second polish.
            if (static_cast<QWidget *>(each)->testAttribute(Qt::WA_WState_Polished)) offer(each);
        }
    }

    void offer(QObject *object) {
        auto *button = qobject_cast<QAbstractButton *>(object);
        if (!button || (!qobject_cast<QPushButton *>(button) && !qobject_cast<QToolButton *>(button))) return;
        // Same rule as `offerToButtons`: a button that already has a mark, or a part of a compound
        // control, is left as it stands.
        if (!button->property(buttonStyleProperty).toString().isEmpty() || isInternalButton(button, m_container)) return;
        button->setProperty(buttonStyleProperty, QStringLiteral("inherited"));
        button->setStyle(RoundedActionButtonStyle::shared(m_prominent));
        button->updateGeometry();
    }

    QWidget *m_container;
    bool m_prominent;
};

} // namespace

void RoundedActionButtonStyle::keepOfferingToButtons(QWidget *container, bool prominent) {
    offerToButtons(container, prominent);
    // The buttons already present are offered the style first; the watcher, owned by the
    // container, handles those that join later.
    new ButtonStyleOffer(container, prominent);
}

qreal RoundedActionButtonStyle::height(ControlSize size) {
    switch (size) {
    case ControlSize::mini:
        return 26;
    case ControlSize::small:
        return 30;
    case ControlSize::regular:
    case ControlSize::large:
        return 34;
    }
    // Reached only for a value outside the enumeration; it falls back to the regular height.
    return 34;
}

QFont RoundedActionButtonStyle::font() { return QuickStyle::font(12, QFont::Medium); }

QColor RoundedActionButtonStyle::tint(const QPalette &palette, bool destructive) {
    return destructive ? QuickStyle::red(palette) : QuickStyle::accent(palette);
}

QColor RoundedActionButtonStyle::foreground(const QPalette &palette, bool prominent, bool destructive) {
    // White text sits on the accent or red tint that a prominent button is filled with.
    if (prominent) return Qt::white;
    if (destructive) return QuickStyle::red(palette);
    return QuickStyle::withOpacity(QuickStyle::primary(palette), 0.85);
}

QColor RoundedActionButtonStyle::face(const QPalette &palette) {
    // In the dark appearance an opaque surface gives way to a fixed translucent white; in the
    // light appearance, or when the surface is already translucent, it is used as it stands.
    const QColor surface = QuickStyle::surface(palette);
    // A translucent surface is a wash its owner chose for the ground it lies on (the screen
    // cleaner's way out, on black): it is the face as it stands.
    if (QuickStyle::appearance(palette) == Appearance::dark && surface.alpha() == 255) return QColor(255, 255, 255, 41);
    return surface;
}

QColor RoundedActionButtonStyle::edge(const QPalette &palette) { return QuickStyle::separator(palette); }

void RoundedActionButtonStyle::paint(QPainter &painter, const QRectF &rect, const QPalette &palette, ButtonState state, bool prominent,
                                     bool destructive, const std::function<void(QPainter &)> &label) {
    paintWithOpacity(painter, rect, state.enabled ? 1.0 : disabledButtonOpacity, [&](QPainter &layer) {
        // A prominent button is filled with its tint (red when destructive), a plain one with the
        // face colour.
        fillRounded(layer, rect, radius, prominent ? tint(palette, destructive) : face(palette));
        // The wash lies over the fill, so it also darkens or lightens a prominent button.
        const qreal wash = state.pressed ? 0.1 : state.hovered ? 0.045 : 0;
        // The wash is 10 % of the primary colour when pressed and 4.5 % when hovered, laid over
        // the fill.
        if (wash > 0) fillRounded(layer, rect, radius, QuickStyle::withOpacity(QuickStyle::primary(palette), wash));
        // Only a plain button gets the hairline, stroked inside `rect` so the edge does not widen
        // the button.
        if (!prominent) strokeRoundedInside(layer, rect, radius, 0.7, edge(palette));
        if (label) label(layer);
    });
}

void RoundedActionButtonStyle::polish(QWidget *widget) {
    QProxyStyle::polish(widget);
    if (qobject_cast<QAbstractButton *>(widget)) {
        polishButton(widget, radius);
        // The font is set on the widget, so `sizeFromContents` and `drawControl` measure and draw
        // with it.
        widget->setFont(font());
    }
}

void RoundedActionButtonStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                           const QWidget *widget) const {
    if (element != CE_PushButton) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QRectF rect = option->rect;
    const QPalette &palette = option->palette;
    const bool destructive = isDestructive(widget);
    // Destructiveness comes from the widget's property; without a widget the button is drawn as
    // not destructive.
    const QColor color = foreground(palette, m_prominent, destructive);
    const QFont labelFont = widget ? widget->font() : font();
    paint(*painter, rect, palette, stateFrom(option, widget), m_prominent, destructive, [&](QPainter &layer) {
        // The label is centred between the paddings, matching the width `sizeFromContents` asked
        // for.
        paintLabel(layer, rect.adjusted(horizontalPadding, 0, -horizontalPadding, 0), contentOf(option), labelFont, color);
    });
}

void RoundedActionButtonStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                                  const QWidget *widget) const {
    if (control != CC_ToolButton) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    drawControl(CE_PushButton, option, painter, widget);
}

QSize RoundedActionButtonStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                                 const QWidget *widget) const {
    if (type != CT_PushButton && type != CT_ToolButton) return QProxyStyle::sizeFromContents(type, option, size, widget);
    const QSizeF label = labelSize(contentOf(option), widget ? widget->font() : font());
    const qreal minimum = height(controlSize(widget));
    // The height is at least the control size's height, taken from the widget or its ancestors; a
    // small button whose label is 15 high is 30 high, while the width is the label plus
    // `horizontalPadding` on each side.
    return QSize(qCeil(label.width() + 2 * horizontalPadding), qCeil(std::max(label.height(), minimum)));
}

int RoundedActionButtonStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const {
    // Icons in a label are as tall as a symbol beside 12 pt text.
    if (metric == PM_ButtonIconSize) return static_cast<int>(symbolSide(12));
    // Every other metric is left to the base style.
    return QProxyStyle::pixelMetric(metric, option, widget);
}

} // namespace vantermoor::ui
