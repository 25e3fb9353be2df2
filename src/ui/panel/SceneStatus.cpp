/*
 * Shows the scene engine's active run in a status card and stacks the interactive progress card
 * beneath it. The constructor builds the card, connects its two buttons to the model, and
 * subscribes follow() to scene activity and to the queue, sheet, busy and cleaner signals.
 * follow() recomputes every part from the model each time, so the order in which those signals
 * arrive does not matter. It also drives the progress card's own follow() and hides the whole
 * widget when neither card shows.
 */
#include "ui/panel/SceneStatus.h"

#include "app/model/AppModel.h"
#include "ui/components/LimitedText.h"
#include "ui/components/ModelTask.h"
#include "ui/components/ProgressIndicator.h"
#include "ui/components/Surface.h"
#include "ui/components/SymbolImage.h"
#include "ui/components/Text.h"
#include "ui/panel/SceneActionProgress.h"
#include "ui/panel/SceneCard.h"
#include "ui/tiles/TileBinding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantermoor::ui {

SceneStatus::SceneStatus(AppModel &model, int spacing, QWidget *parent) : QWidget(parent), m_model(model) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);

    // makeSceneCard fills in `card` with the card's inner column, which the header, explanation
    // and button rows below are added to.
    QVBoxLayout *card = nullptr;
    m_card = makeSceneCard(card);
    auto *header = new QHBoxLayout();
    header->setSpacing(8);
    m_image = new SymbolImage(QString(), 12, Tone::primary);
    header->addWidget(m_image, 0, Qt::AlignVCenter);
    m_title = makeName(QString(), QuickStyle::font(12, QFont::DemiBold));
    header->addWidget(m_title, 1, Qt::AlignVCenter);
    m_spinner = new ProgressIndicator();
    header->addWidget(m_spinner, 0, Qt::AlignVCenter);
    card->addLayout(header);
    m_explanation = makeText(QString(), QuickStyle::font(11), Tone::secondary, TextOption::wraps);
    card->addWidget(m_explanation);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_keep = makeCardButton(QStringLiteral("保留当前"));
    buttons->addWidget(m_keep);
    m_end = makeCardButton(QStringLiteral("结束并恢复"));
    buttons->addWidget(m_end);
    card->addLayout(buttons);
    column->addWidget(m_card);

    // Created without a parent; adding it to the column makes it a child of this widget.
    m_progress = new SceneActionProgress(model);
    column->addWidget(m_progress);

    connect(m_keep, &QPushButton::clicked, this, [this] { m_model.keepCurrent(); });
    // Called at the click: the restore marks the engine busy before the click has been handled,
    // so a second click finds the button disabled.
    connect(m_end, &QPushButton::clicked, this, [this] { runModelTask(m_model, m_model.endScene()); });
    // Scene activity reaches follow() through followSceneActivity, and the four model signals
    // below reach it directly.
    followSceneActivity(model, this, [this] { follow(); });
    connect(&model, &AppModel::sceneActionQueueChanged, this, &SceneStatus::follow);
    connect(&model, &AppModel::sheetChanged, this, &SceneStatus::follow);
    connect(&model, &AppModel::busyChanged, this, &SceneStatus::follow);
    connect(&model, &AppModel::cleanerActiveChanged, this, &SceneStatus::follow);
    // Initial fill, so the widget starts hidden when nothing runs and no queue is pending.
    follow();
}

void SceneStatus::follow() {
    const std::optional<SceneRun> &run = m_model.engine().active();
    const bool working = sceneActivityHoldsControls(m_model);
    // With no run only the card is hidden. Its labels keep the last run's text and are rewritten
    // before the card shows again.
    m_card->setVisible(run.has_value());
    if (run) {
        // A run needing recovery swaps the symbol, title, explanation and end label, and reveals
        // the keep button; a normal run hides that button.
        const bool recovery = run->needsRecovery;
        m_image->setSymbol(recovery ? QStringLiteral("exclamationmark.arrow.triangle.2.circlepath") : run->scene.symbol);
        m_title->setText(recovery ? QStringLiteral("有待恢复的场景") : QStringLiteral("正在运行 · ") + run->scene.name);
        m_explanation->setText(recovery ? QStringLiteral("上次场景有未恢复项目，恢复前会再次检查设置。") : QStringLiteral("结束时恢复原设置，保留你的手动调整。"));
        m_keep->setVisible(recovery);
        m_end->setText(recovery ? QStringLiteral("尝试恢复") : QStringLiteral("结束并恢复"));
    }
    // The spinner and the end button follow sceneActivityHoldsControls even when no run exists.
    m_spinner->setVisible(working);
    m_end->setEnabled(!working);
    // Must come before the visibility test below, which reads the progress card's visibility as
    // this call leaves it.
    m_progress->follow();
    // isVisibleTo(this) asks whether the progress card would show if this widget did. isVisible()
    // would read false while this widget is itself hidden, and the widget could then never
    // reappear for a queue alone.
    setVisible(run.has_value() || m_progress->isVisibleTo(this));
}

} // namespace vantermoor::ui
