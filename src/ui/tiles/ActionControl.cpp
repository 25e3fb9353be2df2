#include "ui/tiles/ActionControl.h"

#include "app/model/AppModel.h"
#include "ui/components/LimitedText.h"
#include "ui/style/ApplicationStyle.h"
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
        auto *column = new QVBoxLayout(inside);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(6);
        m_label = new QuickActionLabel(model, m_action, false, false, 0);
        column->addWidget(m_label);
        auto *line = new QHBoxLayout();
        line->setSpacing(4);
        if (!isChoice(m_action)) {
            // Shrinks to 0.9 of its size before it is cut.
            m_caption = new LimitedText(QString(), QuickStyle::font(11), Tone::secondary, 1, 0.9);
            line->addWidget(m_caption, 1, Qt::AlignVCenter);
        } else {
            line->addStretch(1);
        }
        m_operation = new QuickActionOperation(model, m_action, true);
        line->addWidget(m_operation, 0, Qt::AlignVCenter);
        auto *lineBox = new QWidget();
        lineBox->setLayout(line);
        line->setContentsMargins(0, 0, 0, 0);
        lineBox->setMinimumHeight(24);
        column->addWidget(lineBox);
        // Centred in a card taller than its content.
        column->insertStretch(0, 1);
        column->addStretch(1);
        setMinimumHeight(cardMinimumHeight);
    }
    followActionStatus(model, this, [this] { follow(); });
    follow();
}

void ActionControl::follow() {
    const bool on = m_model.actionIsOn(m_action);
    setSelected(on);
    if (m_caption) {
        m_caption->setText(m_model.actionStatus(m_action));
        m_caption->setTone(on ? Tone::accent : Tone::secondary);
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
