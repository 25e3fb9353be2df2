/*
 * Implements the choice button: the constructor gives the button its own QMenu, refills it from
 * the model on each aboutToShow, opens it from pressed through showMenu, and re-checks hover when
 * the menu hides. follow runs once at construction and again on each action status change. It
 * refreshes the tool tip and description every time, but relayouts and repaints only when the
 * status caption differs from the stored title. Sizing and painting both go through
 * SelectionMenuLabel with the stored title and compact flag, so the face's width follows the
 * caption.
 */
#include "ui/tiles/ChoiceMenuButton.h"

#include "app/model/AppModel.h"
#include "ui/components/SelectionMenu.h"
#include "ui/style/ApplicationStyle.h"
#include "ui/style/FocusRing.h"
#include "ui/tiles/ChoiceMenus.h"
#include "ui/tiles/TileBinding.h"

#include <QMenu>
#include <QPainter>

namespace vantermoor::ui {

ChoiceMenuButton::ChoiceMenuButton(AppModel &model, ActionDefinition action, ActionChoice choice, bool compact, QWidget *parent)
    : HoverButton(parent), m_model(model), m_action(std::move(action)), m_choice(choice), m_compact(compact) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(m_action.name + QStringLiteral("选择"));
    FocusRing::attach(this, SelectionMenuLabel::radius);
    m_menu = new QMenu(this);
    ApplicationStyle::apply(m_menu);
    m_menu->setTitle(m_action.name);
    // Made when it opens, from the lists the model keeps fresh.
    connect(m_menu, &QMenu::aboutToShow, this, [this] { fillChoiceMenu(*m_menu, m_model, m_choice); });
    // A pull-down opens as the button goes down, as menus on the Mac do.
    connect(this, &QAbstractButton::pressed, this, &ChoiceMenuButton::showMenu);
    connect(m_menu, &QMenu::aboutToHide, this, &ChoiceMenuButton::followPointer);
    followActionStatus(model, this, [this] { follow(); });
    follow();
}

void ChoiceMenuButton::follow() {
    const QString title = m_model.actionStatus(m_action);
    setToolTip(m_action.name + QStringLiteral("：") + title);
    setAccessibleDescription(title);
    // An unchanged caption skips updateGeometry, so a status update that keeps the same text does
    // not make the owning layout recompute.
    if (title == m_title) return;
    m_title = title;
    updateGeometry();
    update();
}

void ChoiceMenuButton::showMenu() {
    // A press while the menu is already open does not pop it up a second time.
    if (m_menu->isVisible()) return;
    popUpUnder(*this, *m_menu);
}

QSize ChoiceMenuButton::sizeHint() const {
    return QSize(SelectionMenuLabel::idealWidth(m_title, m_compact), SelectionMenuLabel::faceMinimumHeight);
}

QSize ChoiceMenuButton::minimumSizeHint() const {
    // The minimum comes from a throwaway label built with the same title and compact flag, so both
    // size hints measure one face.
    SelectionMenuLabel face(m_title, m_compact);
    return face.minimumSizeHint();
}

void ChoiceMenuButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRectF box = rect();
    QuietButtonStyle::paint(painter, box, palette(), state(),
                            [&](QPainter &layer) { SelectionMenuLabel::paint(layer, box, palette(), m_title, m_compact); });
}

} // namespace vantermoor::ui
