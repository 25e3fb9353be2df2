/*
 * Implements the pop-up choice in two parts: SelectionMenuLabel's static helpers measure and paint
 * the closed face, and SelectionMenu, a hover button, paints that same face inside the quiet
 * button style and owns a QMenu whose checkable actions sit in an exclusive QActionGroup. Each
 * action carries its value as data; the current value lives in m_selection, and updateChecks
 * derives the check marks from it. Pressing the button pops the menu up under it through
 * popUpUnder. An accessible interface, registered once per process, gives the title as name and
 * the value label as value.
 */
#include "ui/components/SelectionMenu.h"

#include "ui/components/AccessibleControls.h"
#include "ui/style/ApplicationStyle.h"
#include "ui/style/FocusRing.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Shapes.h"
#include "ui/style/Symbols.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QActionGroup>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace vantermoor::ui {

namespace {

constexpr qreal labelSpacing = 8;

// The chevron is measured as a 9 pt symbol, in both the width helpers and the painting.
qreal chevronSide() { return symbolSide(9); }

// A selection menu for assistive tools: a pop-up button named by its title, whose value is the
// current value's label.
class AccessibleSelectionMenu : public QAccessibleWidget {
public:
    explicit AccessibleSelectionMenu(QWidget *widget) : QAccessibleWidget(widget, QAccessible::ButtonMenu) {
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    QString text(QAccessible::Text kind) const override {
        const auto *menu = static_cast<const SelectionMenu *>(widget());
        // The name is the fixed title and the value the shown label, so a screen reader announces
        // both.
        if (kind == QAccessible::Name) return menu->title();
        if (kind == QAccessible::Value) return menu->valueLabel();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString &action) override {
        // Either action opens the menu, the same as a press does.
        if (action == showMenuAction() || action == pressAction()) static_cast<SelectionMenu *>(widget())->showMenu();
    }
};

void installAccessibleFactory() {
    // The static local runs its lambda only on the first call, so the interface is registered once
    // however many menus are built.
    static const bool installed = [] {
        registerAccessibleInterface(QStringLiteral("vantermoor::ui::SelectionMenu"),
                                    [](QWidget *widget) -> QAccessibleInterface * { return new AccessibleSelectionMenu(widget); });
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

// MARK: SelectionMenuLabel

SelectionMenuLabel::SelectionMenuLabel(const QString &title, bool compact, QWidget *parent) : QWidget(parent), m_title(title), m_compact(compact) {
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SelectionMenuLabel::setTitle(const QString &title) {
    m_title = title;
    setAccessibleName(title);
    // The width hint depends on the title, so the layout is asked to measure again.
    updateGeometry();
    update();
}

QFont SelectionMenuLabel::font(bool compact) { return QuickStyle::font(compact ? 11 : 12); }

int SelectionMenuLabel::sidePadding(bool compact) { return compact ? 8 : 10; }

int SelectionMenuLabel::idealWidth(const QString &title, bool compact) {
    const qreal text = QFontMetricsF(font(compact)).horizontalAdvance(title);
    // For a 60 pt title, non-compact: 2 × 10 + 60 + 8 + chevron, rounded up.
    return static_cast<int>(std::ceil(2 * sidePadding(compact) + text + labelSpacing + chevronSide()));
}

QString SelectionMenuLabel::shownTitle(const QString &title, bool compact, int width) {
    // The room is clamped at zero so a face narrower than its fixed parts never asks for a
    // negative width.
    const qreal room = width - 2 * sidePadding(compact) - labelSpacing - chevronSide();
    return QFontMetricsF(font(compact)).elidedText(title, Qt::ElideMiddle, std::max<qreal>(0, room));
}

void SelectionMenuLabel::paint(QPainter &painter, const QRectF &rect, const QPalette &palette, const QString &title, bool compact) {
    fillRounded(painter, rect, radius, QuickStyle::withOpacity(QuickStyle::primary(palette), 0.025));
    strokeRoundedInside(painter, rect, radius, 0.6, QuickStyle::border(palette));
    const qreal padding = sidePadding(compact);
    const qreal chevron = chevronSide();
    const QRectF chevronRect(rect.right() - padding - chevron, rect.center().y() - chevron / 2, chevron, chevron);
    paintSymbol(painter, chevronRect, QStringLiteral("chevron.down"), QuickStyle::secondary(palette));
    painter.setFont(font(compact));
    painter.setPen(QuickStyle::withOpacity(QuickStyle::primary(palette), 0.85));
    // The text box ends labelSpacing before the chevron; its width equals the room shownTitle
    // computes from the same rect.
    const QRectF textRect(rect.left() + padding, rect.top(), chevronRect.left() - labelSpacing - rect.left() - padding, rect.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shownTitle(title, compact, static_cast<int>(rect.width())));
}

QSize SelectionMenuLabel::sizeHint() const {
    const int textHeight = static_cast<int>(std::ceil(QFontMetricsF(font(m_compact)).height()));
    // The face is at least 32 pt high, taller only if the font's line needs it.
    return QSize(idealWidth(m_title, m_compact), std::max(faceMinimumHeight, textHeight));
}

QSize SelectionMenuLabel::minimumSizeHint() const {
    // Narrower than its title it shortens the title instead of clipping it.
    return QSize(static_cast<int>(std::ceil(2 * sidePadding(m_compact) + labelSpacing + chevronSide())), sizeHint().height());
}

void SelectionMenuLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paint(painter, rect(), palette(), m_title, m_compact);
}

// MARK: SelectionMenu

SelectionMenu::SelectionMenu(const QString &title, const QString &valueLabel, QWidget *parent)
    : HoverButton(parent), m_title(title), m_valueLabel(valueLabel) {
    installAccessibleFactory();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    FocusRing::attach(this, SelectionMenuLabel::radius);
    m_menu = new QMenu(this);
    ApplicationStyle::apply(m_menu);
    m_menu->setTitle(title);
    m_group = new QActionGroup(this);
    // Exclusivity keeps at most one action checked at a time.
    m_group->setExclusive(true);
    // A pull-down opens as the button goes down, as menus on the Mac do.
    connect(this, &QAbstractButton::pressed, this, &SelectionMenu::showMenu);
}

void SelectionMenu::setValueLabel(const QString &valueLabel) {
    // An equal label returns early: no relayout, no repaint and no accessibility event.
    if (valueLabel == m_valueLabel) return;
    m_valueLabel = valueLabel;
    updateGeometry();
    update();
    // Assistive tools are told of the new value.
    QAccessibleValueChangeEvent event(this, valueLabel);
    QAccessible::updateAccessibility(&event);
}

void SelectionMenu::addOption(const QString &text, const QVariant &value) {
    // Entries are names from the system or the user, shown verbatim.
    QAction *action = m_menu->addAction(escapeMnemonics(text));
    action->setCheckable(true);
    action->setData(value);
    m_group->addAction(action);
    // An option added after setSelection is checked at once if its value matches.
    action->setChecked(value == m_selection);
    connect(action, &QAction::triggered, this, [this, action] {
        m_selection = action->data();
        updateChecks();
        // Only a choice from the menu emits; setSelection changes the value silently.
        emit selectionChanged(m_selection);
    });
}

void SelectionMenu::clearOptions() {
    // Actions leave the group and the menu first; deleteLater defers their destruction to the
    // event loop. The selection itself is kept.
    for (QAction *action : m_menu->actions()) {
        m_group->removeAction(action);
        m_menu->removeAction(action);
        action->deleteLater();
    }
}

void SelectionMenu::setSelection(const QVariant &value) {
    // The value need not match any option; then no action is checked.
    m_selection = value;
    updateChecks();
}

void SelectionMenu::updateChecks() {
    for (QAction *action : m_menu->actions()) action->setChecked(action->data() == m_selection);
}

void SelectionMenu::showMenu() {
    // Nothing happens while the menu is already open or has no options.
    if (m_menu->isVisible() || m_menu->actions().isEmpty()) return;
    popUpUnder(*this, *m_menu);
}

void popUpUnder(QAbstractButton &face, QMenu &menu) {
    // The menu takes the mouse, so the button would never see its release and would stay drawn
    // pressed.
    face.setDown(false);
    const QMargins shadow = ApplicationStyle::menuShadowMargins();
    // The shadow margins are added so the visible panel, inside its shadow, is at least the face's
    // width: a 120 pt face with 10 pt shadow on each side asks for 140.
    menu.setMinimumWidth(face.width() + shadow.left() + shadow.right());
    // The menu opens at the face's left edge, 2 pt below its bottom.
    menu.popup(face.mapToGlobal(QPoint(0, face.height() + 2)));
}

QSize SelectionMenu::sizeHint() const {
    // The hint measures the value label on a non-compact face at the fixed 32 pt height.
    return QSize(SelectionMenuLabel::idealWidth(m_valueLabel, false), SelectionMenuLabel::faceMinimumHeight);
}

QSize SelectionMenu::minimumSizeHint() const {
    // A temporary face gives the minimum, which depends only on padding, spacing and chevron.
    SelectionMenuLabel face(m_valueLabel, false);
    return face.minimumSizeHint();
}

void SelectionMenu::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRectF box = rect();
    // The quiet style paints the button state and draws the face into the layer it provides.
    QuietButtonStyle::paint(painter, box, palette(), state(),
                            [&](QPainter &layer) { SelectionMenuLabel::paint(layer, box, palette(), m_valueLabel, false); });
}

} // namespace vantermoor::ui
