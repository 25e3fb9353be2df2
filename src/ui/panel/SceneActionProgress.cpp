/*
 * Builds and refreshes the card that steps the user through a scene's interactive actions one at a
 * time. The constructor lays out the card once and wires its two buttons to the model. follow()
 * reads the model's scene action queue and refills the same widgets, or hides the whole card when
 * there is no current action the catalogue knows. Only the embedded operation control is ever
 * rebuilt, and only when the current action's id changes, so repeated follow() calls on one action
 * keep that control and whatever state it holds.
 */
#include "ui/panel/SceneActionProgress.h"

#include "app/model/AppModel.h"
#include "ui/components/LimitedText.h"
#include "ui/components/Surface.h"
#include "ui/components/Text.h"
#include "ui/panel/SceneCard.h"
#include "ui/tiles/ActionGlyph.h"
#include "ui/tiles/QuickActionOperation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantermoor::ui {

SceneActionProgress::SceneActionProgress(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("scene-interactive-progress"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // makeSceneCard sets this to the card's inner column, so every row below is added only after
    // that call.
    QVBoxLayout *card = nullptr;
    outer->addWidget(makeSceneCard(card));

    auto *titleRow = new QHBoxLayout();
    m_title = makeName(QString(), QuickStyle::font(12, QFont::DemiBold));
    titleRow->addWidget(m_title, 1);
    // The system font's digits are of equal width, so the counter keeps its place as it counts.
    m_counter = makeText(QString(), QuickStyle::font(11), Tone::secondary);
    titleRow->addWidget(m_counter);
    card->addLayout(titleRow);

    auto *actionRow = new QHBoxLayout();
    actionRow->setSpacing(10);
    m_glyph = new ActionGlyph(QString(), false);
    actionRow->addWidget(m_glyph, 0, Qt::AlignVCenter);
    m_name = makeText(QString(), QuickStyle::font(13, QFont::Medium));
    actionRow->addWidget(m_name, 0, Qt::AlignVCenter);
    actionRow->addStretch(1);
    // The caller's further condition: the action's control waits while screen cleaning runs.
    m_operationHolder = new QWidget();
    // Left empty here; follow() adds the operation control into this layout, reaching it again
    // through layout().
    auto *holder = new QHBoxLayout(m_operationHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    actionRow->addWidget(m_operationHolder, 0, Qt::AlignVCenter);
    card->addLayout(actionRow);

    m_instruction = makeText(QString(), QuickStyle::font(11), Tone::secondary, TextOption::wraps);
    card->addWidget(m_instruction);

    m_buttons = new QWidget();
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_skip = makeCardButton(QStringLiteral("取消后续"));
    buttons->addWidget(m_skip);
    buttons->addStretch(1);
    m_next = makeCardButton(QStringLiteral("下一项"));
    buttons->addWidget(m_next);
    card->addWidget(m_buttons);

    connect(m_skip, &QPushButton::clicked, this, &SceneActionProgress::skip);
    // "Next" calls the model with no check of its own; follow() disables the whole button row
    // whenever the model says it cannot advance.
    connect(m_next, &QPushButton::clicked, this, [this] { m_model.advanceSceneAction(); });
    // Fills the card at once, so it starts hidden when no queue is running.
    follow();
}

void SceneActionProgress::follow() {
    const std::optional<SceneActionQueue> &queue = m_model.sceneActionQueue();
    // Each step falls through to nullopt. No queue, a queue without a current id, or an id with no
    // catalogue definition all end in the card hiding.
    const std::optional<QString> current = queue ? queue->current() : std::nullopt;
    const std::optional<ActionDefinition> action = current ? AppModel::definition(*current) : std::nullopt;
    if (!action) {
        hide();
        return;
    }
    m_title->setText(QStringLiteral("场景操作 · ") + queue->sceneName);
    // The index is zero-based, so the first of three actions reads "1 / 3".
    m_counter->setText(QString::number(queue->index + 1) + QStringLiteral(" / ") + QString::number(queue->actions.size()));
    m_glyph->setSymbol(action->symbol);
    m_name->setText(action->name);
    m_instruction->setText(action->sceneInstruction() + QStringLiteral("。可在操作后继续，也可直接跳过。"));
    // The finishing label shows when the queue reports exactly one action remaining; otherwise the
    // button keeps its usual label.
    m_next->setText(queue->remaining() == 1 ? QStringLiteral("完成操作列表") : QStringLiteral("下一项"));
    // Rebuilt when the action changes or no control exists yet. The same action keeps its control,
    // so a refresh does not reset it.
    if (action->id != m_operationID || !m_operation) {
        if (m_operation) {
            // Hidden at once so it leaves the view now; deleteLater leaves the actual deletion to
            // the event loop instead of doing it within this call.
            m_operation->hide();
            m_operation->deleteLater();
        }
        m_operation = new QuickActionOperation(m_model, *action, true);
        m_operationHolder->layout()->addWidget(m_operation);
        m_operationID = action->id;
    }
    // The holder, and with it the control inside, is disabled while the cleaner is active. This is
    // re-read on every follow().
    m_operationHolder->setEnabled(!m_model.cleanerActive());
    m_buttons->setEnabled(m_model.canAdvanceSceneAction());
    show();
}

void SceneActionProgress::skip() {
    // Same test that follow() uses to enable the button row, so a skip that arrives while the
    // model cannot advance does nothing.
    if (!m_model.canAdvanceSceneAction()) return;
    m_model.clearSceneActionQueue();
    m_model.notify(QStringLiteral("已取消后续操作"));
}

} // namespace vantermoor::ui
