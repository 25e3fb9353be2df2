/*
 * A QProxyStyle that draws menus, tool tips and scroll bars in the Mac's manner on top of the base
 * style. polish turns each menu and tool tip into a translucent, frameless window whose contents
 * margins reserve room for a shadow the style paints itself, and attaches overlay behaviour to
 * scroll bars; unpolish takes the filter and margins off again. Its event filter acts only on
 * Show: it shifts top-level menus so their painted panel, not the window edge, lands where the
 * menu was placed, and refreshes a tool tip's text colour. The drawing hooks send panels, entries
 * and bars to the painters above, while the metric, size and sub-control hooks keep layout and hit
 * testing in line with what those painters draw.
 */
#include "ui/style/ApplicationStyle.h"

#include "ui/style/ButtonStyles.h"
#include "ui/style/KeyEquivalents.h"
#include "ui/style/OverlayScrollBars.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Shapes.h"
#include "ui/style/Symbols.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace vantermoor::ui {

namespace {

bool isDark(const QPalette &palette) { return QuickStyle::appearance(palette) == Appearance::dark; }

// Qt's tool tips are an internal QTipLabel, so they are recognised by class name.
bool isToolTip(const QWidget *widget) { return widget && widget->inherits("QTipLabel"); }

// MARK: Panels (menus and tool tips)

struct PanelLook {
    QColor fill;
    QColor edge;
    QColor shadow;
    qreal radius;
    qreal blur;
    qreal drop;
};

// Menus get a wider, lower shadow (blur 12, drop 5) than tool tips (blur 5, drop 2); the dark look
// also has a stronger shadow.
PanelLook menuLook(const QPalette &palette) {
    if (isDark(palette)) return {QColor(0x2c, 0x2c, 0x2e), QColor(255, 255, 255, 40), QColor(0, 0, 0, 120), ApplicationStyle::menuRadius, 12, 5};
    return {QColor(0xf6, 0xf6, 0xf6), QColor(0, 0, 0, 34), QColor(0, 0, 0, 60), ApplicationStyle::menuRadius, 12, 5};
}

PanelLook toolTipLook(const QPalette &palette) {
    if (isDark(palette)) return {QColor(0x3a, 0x3a, 0x3c), QColor(255, 255, 255, 40), QColor(0, 0, 0, 110), ApplicationStyle::toolTipRadius, 5, 2};
    return {QColor(0xfb, 0xfb, 0xfb), QColor(0, 0, 0, 34), QColor(0, 0, 0, 50), ApplicationStyle::toolTipRadius, 5, 2};
}

// A panel inside `rect` less the shadow's room: the shadow, the fill, and a hairline along the
// inside edge (in the dark appearance a light rim, under a dark outer line, as the Mac draws it).
void paintPanel(QPainter &painter, const QRectF &rect, const QMargins &shadowRoom, const PanelLook &look, bool dark) {
    // Example: a menu window of 200 by 100 with the menu margins (12, 8, 12, 18) gives a panel at
    // (12, 8) of 176 by 74.
    const QRectF panel = rect.adjusted(shadowRoom.left(), shadowRoom.top(), -shadowRoom.right(), -shadowRoom.bottom());
    paintSoftShadow(painter, panel.translated(0, look.drop), look.radius, look.blur, look.shadow);
    // A black rounded rect half a pixel larger on each side and drawn first, so after the fill
    // only a thin dark outline remains outside the light hairline.
    if (dark) fillRounded(painter, panel.adjusted(-0.5, -0.5, 0.5, 0.5), look.radius + 0.5, QColor(0, 0, 0, 140));
    fillRounded(painter, panel, look.radius, look.fill);
    strokeRoundedInside(painter, panel, look.radius, 0.5, look.edge);
}

// Whether `menu` opens as the submenu of an open menu.
bool isOpenedByMenu(const QMenu *menu) {
    // A menu's own action is associated with each menu it was added to; any of those on screen
    // means this menu opens as its submenu.
    const QList<QObject *> holders = menu->menuAction()->associatedObjects();
    return std::any_of(holders.begin(), holders.end(), [](QObject *holder) {
        const auto *parent = qobject_cast<QMenu *>(holder);
        return parent && parent->isVisible();
    });
}

// MARK: Menu entries

QFont menuFont() { return QuickStyle::font(13); }

QFont sectionFont() { return QuickStyle::font(ApplicationStyle::menuSectionFontSize, QFont::Medium); }

// A section's heading: a separator that carries a title.
bool isSection(const QStyleOptionMenuItem *item) { return item->menuItemType == QStyleOptionMenuItem::Separator && !item->text.isEmpty(); }

QColor entryText(const QPalette &palette, bool enabled, bool highlighted) {
    // A highlighted entry sits on the accent fill, so its text is white whatever the appearance.
    if (highlighted) return Qt::white;
    const QColor label = QuickStyle::primary(palette);
    // Disabled entries and headings take the tertiary label colour.
    return enabled ? label : QuickStyle::withOpacity(label, 0.3);
}

constexpr int shortcutGap = 24;
constexpr int trailingPadding = 12;
constexpr int submenuRoom = 18;
constexpr int iconGap = 6;

// The key equivalent an entry shows, in the Mac's form. The menu hands it over after a tab in the
// toolkit's own words for this platform ("Ctrl+,"), which are read back as keys; words that name
// no keys are shown as they are.
QString shownKeyEquivalent(const QString &given) {
    if (given.isEmpty()) return given;
    const QKeySequence keys = QKeySequence::fromString(given, QKeySequence::NativeText);
    // Words that do not parse, or that contain any key Qt cannot name, are shown as given rather
    // than converted.
    if (keys.isEmpty()) return given;
    for (int index = 0; index < keys.count(); ++index) {
        if (keys[index].key() == Qt::Key_unknown) return given;
    }
    return macKeyEquivalentText(keys);
}

// The two columns of a menu's key equivalents, as a Mac lines them up: the modifier symbols
// right-aligned against the keys, and the keys left-aligned in a column of their own.
struct KeyColumns {
    qreal modifiers = 0;
    qreal keys = 0;
    qreal width() const { return modifiers + keys; }
};

// Widest modifier part and widest key part over this entry and every visible, non-separator action
// of the same menu, so all rows share one layout. Example: one row with modifiers 20 px and key 8
// px, another with 10 and 12, gives columns of 20 and 12, width 32.
KeyColumns keyColumns(const QStyleOptionMenuItem *item, const QWidget *widget) {
    const QFontMetricsF metrics(item->font);
    KeyColumns columns;
    const auto include = [&](const QString &text) {
        const KeyEquivalentParts parts = splitKeyEquivalent(text);
        columns.modifiers = std::max(columns.modifiers, metrics.horizontalAdvance(parts.modifiers));
        columns.keys = std::max(columns.keys, metrics.horizontalAdvance(parts.key));
    };
    include(shownKeyEquivalent(item->text.section(QLatin1Char('\t'), 1)));
    if (const auto *menu = qobject_cast<const QMenu *>(widget)) {
        for (const QAction *action : menu->actions()) {
            // An action with a tab in its text carries its key equivalent there; otherwise its
            // shortcut, if any, is measured.
            if (!action->isVisible() || action->isSeparator()) continue;
            const QString text = action->text();
            if (const qsizetype tab = text.indexOf(QLatin1Char('\t')); tab >= 0) {
                include(shownKeyEquivalent(text.mid(tab + 1)));
            } else if (!action->shortcut().isEmpty()) {
                include(macKeyEquivalentText(action->shortcut()));
            }
        }
    }
    return columns;
}

void paintMenuItem(const QStyleOptionMenuItem *item, QPainter *painter, const QWidget *widget) {
    const QRectF row = item->rect;
    const QPalette &palette = item->palette;
    painter->save();
    // A plain separator is a 1 px line at the floored vertical centre, inset by menuInset from
    // both sides.
    if (item->menuItemType == QStyleOptionMenuItem::Separator && item->text.isEmpty()) {
        const qreal y = row.center().y();
        painter->fillRect(QRectF(row.left() + ApplicationStyle::menuInset, std::floor(y), row.width() - 2 * ApplicationStyle::menuInset, 1),
                          QuickStyle::separator(palette));
        painter->restore();
        return;
    }
    if (isSection(item)) {
        // Smaller, of medium weight and in the secondary colour, where the check marks stand: it
        // heads the entries below and is never one of them.
        const QRectF text = row.adjusted(ApplicationStyle::menuSectionIndent, 0, -trailingPadding, 0);
        const QFont font = sectionFont();
        painter->setFont(font);
        painter->setPen(QuickStyle::secondary(palette));
        // One pixel of slack keeps a heading that measures exactly the rect's width from being
        // elided.
        const QString shown = QFontMetricsF(font).elidedText(item->text, Qt::ElideMiddle, text.width() + 1, Qt::TextHideMnemonic);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextHideMnemonic | Qt::TextSingleLine, shown);
        painter->restore();
        return;
    }
    const bool enabled = item->state & QStyle::State_Enabled;
    // Disabled entries are never drawn highlighted.
    const bool highlighted = enabled && (item->state & QStyle::State_Selected);
    if (highlighted) fillRounded(*painter, row, ApplicationStyle::highlightRadius, QuickStyle::accent(palette));
    // The option does not carry its entry: the menu finds it under the row.
    const auto *menu = qobject_cast<const QMenu *>(widget);
    // Red only for an enabled, unhighlighted destructive entry; the highlight's white wins over
    // it.
    const bool destructive = enabled && !highlighted && menu && isDestructive(menu->actionAt(item->rect.center()));
    const QColor text = destructive ? QuickStyle::red(palette) : entryText(palette, enabled, highlighted);

    const qreal glyph = symbolSide(11);
    if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked) {
        // The check mark is centred in the text indent, left of where labels start.
        const qreal centre = row.left() + ApplicationStyle::menuTextIndent / 2.0;
        paintSymbol(*painter, QRectF(centre - glyph / 2, row.center().y() - glyph / 2, glyph, glyph), QStringLiteral("checkmark"), text);
    }
    qreal x = row.left() + ApplicationStyle::menuTextIndent;
    // maxIconWidth comes from the menu as a whole: every entry moves its label past that column,
    // icon or not, so labels line up.
    if (item->maxIconWidth > 0) {
        if (!item->icon.isNull()) {
            const qreal side = std::min<qreal>(16, row.height() - 4);
            const QRectF box(x, row.center().y() - side / 2, side, side);
            const QString symbol = item->icon.name();
            // Icons named after a known symbol are drawn in the entry's text colour and so follow
            // the highlight; other icons paint their own pixmap, in the disabled mode for disabled
            // entries.
            if (isKnownSymbol(symbol)) {
                paintSymbol(*painter, box, symbol, text);
            } else {
                item->icon.paint(painter, box.toAlignedRect(), Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
            }
        }
        x += item->maxIconWidth + iconGap;
    }

    const QString label = item->text.section(QLatin1Char('\t'), 0, 0);
    const QString shortcut = shownKeyEquivalent(item->text.section(QLatin1Char('\t'), 1));
    // Text ends at the trailing padding; a submenu entry also leaves room for the chevron. With
    // padding 12 and submenuRoom 18 that is row.right() minus 18 minus the glyph side.
    const qreal end = row.right() - trailingPadding - (item->menuItemType == QStyleOptionMenuItem::SubMenu ? submenuRoom - trailingPadding + glyph : 0);
    painter->setFont(item->font);
    painter->setPen(text);
    const QRectF labelRect(x, row.top(), std::max<qreal>(0, end - x), row.height());
    const QString shown = QFontMetricsF(item->font).elidedText(label, Qt::ElideMiddle, labelRect.width() + 1, Qt::TextHideMnemonic);
    painter->drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextHideMnemonic | Qt::TextSingleLine, shown);
    if (!shortcut.isEmpty()) {
        const KeyColumns columns = keyColumns(item, widget);
        const KeyEquivalentParts parts = splitKeyEquivalent(shortcut);
        // Keys are left-aligned in a column ending at end; modifiers are right-aligned against
        // that column's left edge. Example: end 300 and a 14 px key column put keys at 286 to 300
        // and modifiers ending at 286.
        const qreal keysLeft = end - columns.keys;
        // On the highlight the key equivalents are white at alpha 217 of 255, a little softer than
        // the label.
        painter->setPen(highlighted ? QColor(255, 255, 255, 217) : QuickStyle::secondary(palette));
        painter->drawText(QRectF(keysLeft, row.top(), columns.keys, row.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, parts.key);
        painter->drawText(QRectF(x, row.top(), std::max<qreal>(0, keysLeft - x), row.height()), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                          parts.modifiers);
    }
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        // The submenu's arrow: a small chevron at the trailing end.
        const qreal half = 3.5;
        // The chevron's tip is 2 px past the trailing padding's edge; its arms rise and fall 3.5
        // px and reach back 2.625 px.
        const QPointF tip(row.right() - trailingPadding + 2, row.center().y());
        QPainterPath chevron;
        chevron.moveTo(tip + QPointF(-half * 0.75, -half));
        chevron.lineTo(tip);
        chevron.lineTo(tip + QPointF(-half * 0.75, half));
        QPen pen(text, 1.5);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->strokePath(chevron, pen);
    }
    painter->restore();
}

// content is the size the menu measured for the entry's text; the result follows the geometry
// paintMenuItem draws.
QSize menuItemSize(const QStyleOptionMenuItem *item, const QSize &content, const QWidget *widget) {
    if (item->menuItemType == QStyleOptionMenuItem::Separator && item->text.isEmpty()) {
        // A plain separator keeps the given width and takes the style's separator height.
        return QSize(content.width(), ApplicationStyle::menuSeparatorHeight);
    }
    if (isSection(item)) {
        // The menu measures a separator as nothing; the heading's text is measured here.
        const QFontMetricsF metrics(sectionFont());
        const qreal text = metrics.boundingRect(QRectF(), Qt::TextHideMnemonic | Qt::TextSingleLine, item->text).width();
        // Indent plus rounded-up text plus trailing padding, at a normal entry's height, so a long
        // heading widens the menu.
        return QSize(ApplicationStyle::menuSectionIndent + static_cast<int>(std::ceil(text)) + trailingPadding, ApplicationStyle::menuItemHeight);
    }
    int width = ApplicationStyle::menuTextIndent + content.width() + trailingPadding;
    if (item->maxIconWidth > 0) width += item->maxIconWidth + iconGap;
    // The menu reserves room for its key equivalents in its own words; they are shown shorter.
    if (item->reservedShortcutWidth > 0) width += shortcutGap + static_cast<int>(std::ceil(keyColumns(item, widget).width()));
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) width += submenuRoom;
    // At least menuItemHeight; taller text gets 1 px above and below.
    return QSize(width, std::max(ApplicationStyle::menuItemHeight, content.height() + 2));
}

// MARK: Scroll bars

constexpr int scrollBarEndInset = 2;
constexpr int knobEdgeInset = 3;
constexpr qreal knobThin = 7;
constexpr qreal knobWide = 9;

QRect scrollBarRect(const QStyleOptionSlider *bar, QStyle::SubControl part, int sliderMinimum) {
    const QRect whole = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    // The groove is the bar minus 2 px at each end along its orientation; no room is kept for
    // arrows.
    const QRect groove = horizontal ? whole.adjusted(scrollBarEndInset, 0, -scrollBarEndInset, 0) : whole.adjusted(0, scrollBarEndInset, 0, -scrollBarEndInset);
    const int length = horizontal ? groove.width() : groove.height();
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    int knob = length;
    // Knob length is the page's share of the groove, computed in 64 bits so the product cannot
    // overflow. Example: a 196 px groove, page 100 and range 300 give 196 times 100 over 400, 49
    // px. With no range the knob fills the groove.
    if (range > 0) knob = static_cast<int>(std::clamp<qint64>(qint64(length) * bar->pageStep / (range + bar->pageStep), sliderMinimum, length));
    // The offset spreads the value over the groove length left after the knob.
    const int offset = QStyle::sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - knob, bar->upsideDown);
    const QRect slider = horizontal ? QRect(groove.left() + offset, whole.top(), knob, whole.height())
                                    : QRect(whole.left(), groove.top() + offset, whole.width(), knob);
    switch (part) {
    case QStyle::SC_ScrollBarGroove:
        return groove;
    case QStyle::SC_ScrollBarSlider:
        return slider;
    case QStyle::SC_ScrollBarSubPage:
        return horizontal ? QRect(groove.left(), whole.top(), slider.left() - groove.left(), whole.height())
                          : QRect(whole.left(), groove.top(), whole.width(), slider.top() - groove.top());
    case QStyle::SC_ScrollBarAddPage:
        // The page areas are the parts of the groove before and after the knob.
        return horizontal ? QRect(slider.right() + 1, whole.top(), groove.right() - slider.right(), whole.height())
                          : QRect(whole.left(), slider.bottom() + 1, whole.width(), groove.bottom() - slider.bottom());
    default:
        // No arrows: the Mac's bars have none.
        return {};
    }
}

void paintScrollBar(const QStyleOptionSlider *bar, QPainter *painter, const QWidget *widget, const QRect &slider) {
    const auto *scrollBar = qobject_cast<const QScrollBar *>(widget);
    // Overlay bars report their fade state; any other widget is drawn fully opaque.
    const double opacity = scrollBar ? OverlayScrollBars::opacity(scrollBar) : 1.0;
    // Nothing is drawn while faded out or when there is nothing to scroll.
    if (opacity <= 0 || bar->maximum <= bar->minimum) return;
    // Overlay bars say when they are expanded; otherwise hovering stands in for it.
    const bool expanded = scrollBar ? OverlayScrollBars::isExpanded(scrollBar) : bool(bar->state & QStyle::State_MouseOver);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const QPalette &palette = bar->palette;
    const QColor ink = isDark(palette) ? QColor(255, 255, 255) : QColor(0, 0, 0);
    painter->save();
    painter->setOpacity(painter->opacity() * opacity);
    const QRectF whole = bar->rect;
    if (expanded) {
        // The track, with a hairline along its inner edge.
        QColor track = ink;
        track.setAlphaF(isDark(palette) ? 0.06 : 0.04);
        painter->fillRect(whole, track);
        const QRectF line = horizontal ? QRectF(whole.left(), whole.top(), whole.width(), 0.5) : QRectF(whole.left(), whole.top(), 0.5, whole.height());
        painter->fillRect(line, QuickStyle::separator(palette));
    }
    const qreal thickness = expanded ? knobWide : knobThin;
    // The knob sits against the bar's far edge (bottom or right), 3 px in, 7 px thick or 9 when
    // expanded, along the slider's extent; half the thickness as radius makes it a pill.
    const QRectF knob = horizontal ? QRectF(slider.left(), whole.bottom() + 1 - knobEdgeInset - thickness, slider.width(), thickness)
                                   : QRectF(whole.right() + 1 - knobEdgeInset - thickness, slider.top(), thickness, slider.height());
    QColor fill = ink;
    fill.setAlphaF(expanded ? 0.55 : 0.42);
    fillRounded(*painter, knob, thickness / 2, fill);
    painter->restore();
}

} // namespace

// MARK: ApplicationStyle

ApplicationStyle::ApplicationStyle() : QProxyStyle(nullptr) {}

// Created on first use and parented to the application, so it lasts as long as the app and is
// deleted with it; every menu given it by apply shares this one instance.
ApplicationStyle *ApplicationStyle::shared() {
    static ApplicationStyle *style = [] {
        auto *created = new ApplicationStyle();
        created->setParent(qApp);
        return created;
    }();
    return style;
}

// The application-wide style is a separate instance; QApplication takes ownership of it.
void ApplicationStyle::install() { QApplication::setStyle(new ApplicationStyle()); }

void ApplicationStyle::apply(QMenu *menu) {
    // Menus already drawn by some ApplicationStyle, such as the application-wide one, are left as
    // they are.
    if (!qobject_cast<ApplicationStyle *>(menu->style())) menu->setStyle(shared());
}

// Room for the painted shadow around the panel; the bottom is the largest because the shadow drops
// downward.
QMargins ApplicationStyle::menuShadowMargins() { return QMargins(12, 8, 12, 18); }

QMargins ApplicationStyle::toolTipShadowMargins() { return QMargins(6, 4, 6, 8); }

void ApplicationStyle::polish(QWidget *widget) {
    QProxyStyle::polish(widget);
    if (auto *menu = qobject_cast<QMenu *>(widget)) {
        // The panel is drawn rounded with its own shadow on a transparent window.
        menu->setAttribute(Qt::WA_TranslucentBackground);
        // setWindowFlags hides and re-creates the window, so it runs only when the flag is not set
        // yet, once per menu.
        if (!menu->windowFlags().testFlag(Qt::NoDropShadowWindowHint)) {
            menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
        }
        menu->setContentsMargins(menuShadowMargins());
        menu->setFont(menuFont());
        // Polish can run more than once on a widget; removing first leaves a single installation
        // of the filter.
        menu->removeEventFilter(this);
        menu->installEventFilter(this);
    } else if (isToolTip(widget)) {
        auto *label = static_cast<QLabel *>(widget);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setFont(QuickStyle::font(11));
        // The label's own margin gives 3 pt all round; the sides get 4 pt more.
        const QMargins room = toolTipShadowMargins();
        // Contents margins place the text inside the panel: the shadow's room plus 4 extra on each
        // side.
        label->setContentsMargins(room.left() + 4, room.top(), room.right() + 4, room.bottom());
        label->removeEventFilter(this);
        label->installEventFilter(this);
    } else if (auto *bar = qobject_cast<QScrollBar *>(widget)) {
        OverlayScrollBars::attach(bar);
    }
}

void ApplicationStyle::unpolish(QWidget *widget) {
    if (qobject_cast<QMenu *>(widget) || isToolTip(widget)) {
        widget->removeEventFilter(this);
        // Margins return to zero; the window attributes and flags set in polish are not touched.
        widget->setContentsMargins(QMargins());
    } else if (auto *bar = qobject_cast<QScrollBar *>(widget)) {
        OverlayScrollBars::detach(bar);
    }
    QProxyStyle::unpolish(widget);
}

bool ApplicationStyle::eventFilter(QObject *watched, QEvent *event) {
    // Every other event passes straight to the base style.
    if (event->type() != QEvent::Show) return QProxyStyle::eventFilter(watched, event);
    if (auto *menu = qobject_cast<QMenu *>(watched); menu && menu->isWindow() && qobject_cast<ApplicationStyle *>(menu->style())) {
        // The menu was placed by its window's corner; its panel lies inside the shadow's room. A
        // submenu is placed by its entries, which already allow for the room.
        if (!isOpenedByMenu(menu)) {
            const QMargins room = menuShadowMargins();
            // Example: a menu placed at (100, 50) moves to (88, 42), so its panel's corner is at
            // the requested point.
            menu->move(menu->pos() - QPoint(room.left(), room.top()));
        }
    } else if (auto *widget = qobject_cast<QWidget *>(watched); isToolTip(widget)) {
        // A tip is made once and reused: it takes the colours of the appearance in use now.
        QPalette palette = widget->palette();
        // The text colour comes from the application palette of the moment, not the label's stored
        // one, and goes into both text roles.
        const QColor text = QuickStyle::primary(QApplication::palette());
        for (const auto role : {QPalette::ToolTipText, QPalette::WindowText}) palette.setColor(role, text);
        widget->setPalette(palette);
    }
    return QProxyStyle::eventFilter(watched, event);
}

void ApplicationStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const {
    switch (element) {
    case PE_PanelMenu:
        paintPanel(*painter, option->rect, menuShadowMargins(), menuLook(option->palette), isDark(option->palette));
        return;
    case PE_FrameMenu:
        // No frame: the panel already draws its own edge.
        return;
    case PE_PanelTipLabel: {
        // Real tool tips are drawn with the application palette and their shadow room; other
        // widgets asking for this panel get it with their own palette and no margins.
        const QPalette palette = isToolTip(widget) ? QApplication::palette() : option->palette;
        paintPanel(*painter, option->rect, isToolTip(widget) ? toolTipShadowMargins() : QMargins(), toolTipLook(palette), isDark(palette));
        return;
    }
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void ApplicationStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const {
    switch (element) {
    case CE_MenuItem:
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            paintMenuItem(item, painter, widget);
            return;
        }
        // If the option is not a menu-item option, the base style draws it.
        break;
    case CE_MenuEmptyArea:
        // The panel is the background.
        return;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void ApplicationStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                          const QWidget *widget) const {
    if (control == CC_ScrollBar) {
        if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option)) {
            // The knob rect comes from this style's subControlRect, so painting and mouse hit
            // tests use the same geometry.
            paintScrollBar(bar, painter, widget, subControlRect(CC_ScrollBar, option, SC_ScrollBarSlider, widget));
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect ApplicationStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                                       const QWidget *widget) const {
    if (control == CC_ScrollBar) {
        if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option)) {
            // The minimum knob length is the style's own metric, 24.
            return scrollBarRect(bar, subControl, pixelMetric(PM_ScrollBarSliderMin, option, widget));
        }
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

QSize ApplicationStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size, const QWidget *widget) const {
    if (type == CT_MenuItem) {
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) return menuItemSize(item, size, widget);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int ApplicationStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const {
    switch (metric) {
    case PM_MenuPanelWidth:
    case PM_MenuDesktopFrameWidth:
        // No frame width, so the panel's rect is the whole window inside the shadow margins.
        return 0;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        // The same inset is used on every side of the entries.
        return menuInset;
    case PM_SubMenuOverlap:
        // Counted from the entry's trailing end: the submenu's panel starts where the parent's
        // panel ends, its shadow's room lying over the parent.
        return menuInset - menuShadowMargins().left();
    case PM_SmallIconSize:
        // Menu icons are 16 px; every other widget gets the base style's size.
        if (qobject_cast<const QMenu *>(widget)) return 16;
        break;
    case PM_ToolTipLabelFrameWidth:
        return 2;
    case PM_ScrollBarExtent:
        return scrollBarExtent;
    case PM_ScrollBarSliderMin:
        return 24;
    case PM_ScrollView_ScrollBarOverlap:
        // The bars lie over the content.
        return scrollBarExtent;
    case PM_ScrollView_ScrollBarSpacing:
        return 0;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int ApplicationStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *returnData) const {
    switch (hint) {
    case SH_ScrollBar_Transient:
        // Transient bars appear while scrolling and fade again.
        return 1;
    // No mask: the translucent window and painted panel give the shape.
    case SH_Menu_Mask:
    case SH_Menu_AllowActiveAndDisabled:
    case SH_Menu_FadeOutOnHide:
    case SH_UnderlineShortcut:
        return 0;
    case SH_Menu_SpaceActivatesItem:
        return 1;
    case SH_ToolTipLabel_Opacity:
        // Fully opaque tip windows; the rounded shape comes from the translucent background and
        // painted panel.
        return 255;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

// Doubled ampersands are shown literally instead of marking a mnemonic: a name with one & keeps it
// as text.
QString escapeMnemonics(const QString &name) {
    QString text = name;
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

// A heading is an ordinary action made disabled, so it shows in the dimmed label colour and cannot
// be chosen.
QAction *addMenuHeading(QMenu *menu, const QString &text) {
    QAction *action = menu->addAction(escapeMnemonics(text));
    action->setEnabled(false);
    return action;
}

// A separator with a title, which isSection draws as a heading; disabled so it is never chosen.
QAction *addMenuSection(QMenu *menu, const QString &text) {
    QAction *action = menu->addSection(escapeMnemonics(text));
    action->setEnabled(false);
    return action;
}

// The same test as isSection, on the action side; a null action is not a section.
bool isMenuSection(const QAction *action) { return action && action->isSeparator() && !action->text().isEmpty(); }

} // namespace vantermoor::ui
