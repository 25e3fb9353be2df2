#include "ui/tiles/ActionControl.h"

#include "app/model/AppModel.h"
#include "ui/components/LimitedText.h"
#include "ui/components/SelectionMenu.h"
#include "ui/style/ApplicationStyle.h"
#include "ui/style/ButtonStyles.h"
#include "ui/tiles/QuickActionLabel.h"
#include "ui/tiles/QuickActionOperation.h"
#include "ui/tiles/TileBinding.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace vantermoor::ui {

namespace {

bool isChoice(const ActionDefinition &action) { return action.interaction().kind() == ActionInteraction::Case::choice; }

static_assert(ActionControl::controlRowHeight >= SelectionMenuLabel::faceMinimumHeight, "the grid card's control row holds a menu face");

} // namespace

ActionControl::ActionControl(AppModel &model, ActionDefinition action, bool compact, QWidget *parent)
    : Surface(new QWidget(), model.actionIsOn(action), parent), m_model(model), m_action(std::move(action)), m_compact(compact) {
    setObjectName(m_action.id);
    QWidget *inside = content();
    if (compact) {
        auto *row = new QHBoxLayout(inside);
        row->setContentsMargins(12, 0, 12, 0);
        row->setSpacing(10);
        m_label = new QuickActionLabel(model, m_action, false, !isChoice(m_action), 8);
        m_operation = new QuickActionOperation(model, m_action, true);
        row->addWidget(m_label, 1, Qt::AlignVCenter);
        row->addWidget(m_operation, 0, Qt::AlignVCenter);
        setMinimumHeight(rowMinimumHeight);
    } else {
        // Laid out from the top, the control row at one height whatever control it holds, so the
        // headings, badges and controls of a grid row each share one line.
        auto *column = new QVBoxLayout(inside);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(6);
        m_label = new QuickActionLabel(model, m_action, false, false, 0);
        column->addWidget(m_label);
        auto *lineBox = new QWidget();
        lineBox->setFixedHeight(controlRowHeight);
        auto *line = new QHBoxLayout(lineBox);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        m_operation = new QuickActionOperation(model, m_action, true);
        if (!isChoice(m_action)) {
            // A hint longer than its room (Do Not Disturb's) takes a second line rather than being cut.
            m_caption = new LimitedText(QString(), QuickStyle::font(11), Tone::secondary, 2);
            line->addWidget(m_caption, 1, Qt::AlignVCenter);
            line->addWidget(m_operation, 0, Qt::AlignVCenter);
        } else {
            // The menu's face starts where the other cards' captions start.
            line->addWidget(m_operation, 0, Qt::AlignVCenter);
            line->addStretch(1);
        }
        column->addWidget(lineBox);
        // A card that its row makes taller keeps its content at the top.
        column->addStretch(1);
        setMinimumHeight(cardMinimumHeight);
    }
    followActionStatus(model, this, [this] { follow(); });
    followSceneActivity(model, this, [this] { follow(); });
    follow();
}

void ActionControl::follow() {
    const bool on = m_model.actionIsOn(m_action);
    setSelected(on);
    if (m_caption) {
        // Waits with the name above it, and fades as the name does.
        const bool waiting = actionWaits(m_model, m_action.id);
        m_caption->setText(m_model.actionStatus(m_action));
        m_caption->setTone(on ? Tone::accent : Tone::secondary, waiting ? disabledButtonOpacity : 1.0);
        m_caption->setEnabled(!waiting);
    }
}

QMenu *makeDetailsMenu(AppModel &model, const ActionDefinition &action, QWidget *owner) {
    auto *menu = new QMenu(owner);
    ApplicationStyle::apply(menu);
    QAction *details = menu->addAction(QStringLiteral("说明与更多设置…"));
    QObject::connect(details, &QAction::triggered, owner, [&model, action] { model.detail(action); });
    return menu;
}

QMenu *ActionControl::contextMenu() {
    if (!m_menu) m_menu = makeDetailsMenu(m_model, m_action, this);
    return m_menu;
}

void ActionControl::contextMenuEvent(QContextMenuEvent *event) {
    contextMenu()->popup(event->globalPos());
    event->accept();
}

} // namespace vantermoor::ui
