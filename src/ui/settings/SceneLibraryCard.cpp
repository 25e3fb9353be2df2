/*
 * Builds the library card for one scene on a Surface: a header with a badge and an options menu,
 * the name and detail, a summary of up to summaryLines lines, the item count and a start/stop
 * button. showScene writes everything taken from the SceneDefinition and runs again only when
 * setScene gets a different scene. follow writes what depends on the model's running state; it is
 * called from showScene, from the scene activity hookup and on each change of the scene action
 * queue. Delete only emits deleteRequested with the scene.
 */
#include "ui/settings/SceneLibraryCard.h"

#include "app/model/AppModel.h"
#include "ui/components/Divider.h"
#include "ui/components/LimitedText.h"
#include "ui/components/ModelTask.h"
#include "ui/components/MoreMenuButton.h"
#include "ui/components/SymbolBadge.h"
#include "ui/components/SymbolImage.h"
#include "ui/components/Text.h"
#include "ui/style/ButtonStyles.h"
#include "ui/style/Symbols.h"
#include "ui/tiles/TileBinding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantermoor::ui {

namespace {

// The start/stop button. A double click is one gesture: its second click neither ends the scene
// the first one started nor starts again the scene the first one ended (which a quick restore may
// have finished by then).
class StartStopButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // The second press of a double click arrives here. Accepting it without the base class's
    // handling keeps it from becoming a press, so it emits no second clicked.
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
};

// A widget with this policy keeps its size in the layout while hidden, so hiding a summary line
// leaves its slot empty instead of closing it up.
void keepRoomWhenHidden(QWidget *widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

} // namespace

SceneLibraryCard::SceneLibraryCard(AppModel &model, SceneDefinition scene, QWidget *parent)
    : Surface(new QWidget(), false, parent), m_model(model), m_scene(std::move(scene)) {
    auto *column = new QVBoxLayout(content());
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    auto *header = new QHBoxLayout();
    m_badge = new SymbolBadge(QString(), false, 32);
    header->addWidget(m_badge, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_more = new MoreMenuButton(QSize(30, 30), QString(), QStringLiteral("场景选项"));
    m_edit = m_more->menu()->addAction(symbolIcon(QStringLiteral("pencil")), QStringLiteral("编辑场景…"));
    m_delete = m_more->menu()->addAction(symbolIcon(QStringLiteral("trash")), QStringLiteral("删除场景…"));
    setDestructive(m_delete);
    connect(m_edit, &QAction::triggered, this, [this] { m_model.present(SheetRoute::scene(m_scene.id)); });
    connect(m_delete, &QAction::triggered, this, [this] { emit deleteRequested(m_scene); });
    header->addWidget(m_more, 0, Qt::AlignVCenter);
    column->addLayout(header);

    auto *title = new QVBoxLayout();
    title->setSpacing(5);
    m_name = makeName(QString(), QuickStyle::font(16, QFont::DemiBold));
    title->addWidget(m_name);
    m_detail = new LimitedText(QString(), QuickStyle::font(12), Tone::secondary, 2);
    title->addWidget(m_detail);
    column->addLayout(title);

    // What height the row gives the card beyond its own goes above the summary, and the summary
    // keeps the room of all its lines whichever show, so the cards of a row keep their summaries
    // and their footers in line, whatever their titles take.
    column->addStretch(1);
    auto *summary = new QWidget();
    summary->setMinimumHeight(summaryMinimumHeight);
    auto *lines = new QVBoxLayout(summary);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(9);
    for (int index = 0; index < summaryLines; ++index) {
        auto *line = new QWidget();
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new SymbolImage(QStringLiteral("checkmark"), 12, Tone::secondary), 0, Qt::AlignVCenter);
        // As high as a line of text also while it is empty and hidden.
        auto *text = makeText(QStringLiteral("开启"), QuickStyle::font(12), Tone::secondary);
        // A sample word is set only to measure its height; clear() empties the label again before
        // any scene text is shown.
        text->setMinimumHeight(text->sizeHint().height());
        text->clear();
        row->addWidget(text, 1, Qt::AlignVCenter);
        keepRoomWhenHidden(line);
        lines->addWidget(line);
        // m_lineRows and m_lines share indexes: entry i of each is the same summary line, which
        // both shownSummary and showScene rely on.
        m_lineRows.append(line);
        m_lines.append(text);
    }
    m_moreItems = makeText(QString(), QuickStyle::font(11), Tone::secondary);
    keepRoomWhenHidden(m_moreItems);
    lines->addWidget(m_moreItems);
    lines->addStretch(1);
    column->addWidget(summary);

    column->addWidget(new Divider());

    auto *footer = new QHBoxLayout();
    m_itemCount = makeText(QString(), QuickStyle::font(11), Tone::secondary);
    footer->addWidget(m_itemCount, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    m_button = new StartStopButton();
    RoundedActionButtonStyle::apply(m_button, false);
    m_button->setAutoDefault(false);
    connect(m_button, &QPushButton::clicked, this, &SceneLibraryCard::startOrStop);
    footer->addWidget(m_button, 0, Qt::AlignVCenter);
    column->addLayout(footer);

    followSceneActivity(model, this, [this] { follow(); });
    connect(&model, &AppModel::sceneActionQueueChanged, this, &SceneLibraryCard::follow);
    showScene();
}

QStringList SceneLibraryCard::shownSummary() const {
    QStringList shown;
    for (int index = 0; index < summaryLines; ++index) {
        // Only lines that are not hidden are reported, so a scene with two summary entries yields
        // just those two strings.
        if (!m_lineRows.at(index)->isHidden()) shown.append(m_lines.at(index)->text());
    }
    return shown;
}

void SceneLibraryCard::setScene(SceneDefinition scene) {
    // An equal scene returns early and leaves the labels as they are; follow still runs on the
    // model's signals.
    if (scene == m_scene) return;
    m_scene = std::move(scene);
    showScene();
}

void SceneLibraryCard::showScene() {
    setObjectName(m_scene.id);
    m_more->setAccessibleName(m_scene.name + QStringLiteral("的更多操作"));
    m_badge->setSymbol(m_scene.symbol);
    m_name->setText(m_scene.name);
    m_detail->setText(m_scene.detail);
    m_detail->setVisible(!m_scene.detail.isEmpty());
    const QStringList summary = AppModel::sceneSummary(m_scene);
    for (int index = 0; index < summaryLines; ++index) {
        // Summary entries beyond summaryLines get no line, and lines past the summary's end are
        // hidden and emptied.
        const bool shown = index < summary.size();
        m_lineRows.at(index)->setVisible(shown);
        m_lines.at(index)->setText(shown ? summary.at(index) : QString());
    }
    const qsizetype count = m_scene.itemCount();
    // The note depends on the item count, not on the summary's length. With 5 items and a
    // summaryLines of 3 it would read 另有 2 项. Its text is written even when hidden, and because it
    // keeps its room the footer stays put.
    m_moreItems->setVisible(count > summaryLines);
    m_moreItems->setText(QStringLiteral("另有 %1 项").arg(count - summaryLines));
    m_itemCount->setText(QStringLiteral("%1 项功能").arg(count));
    follow();
}

void SceneLibraryCard::follow() {
    // The card's selection and the button's label and icon come from isSceneRunning, while the
    // badge compares the engine's active run by scene id, so the two can differ.
    const bool running = m_model.isSceneRunning(m_scene);
    const std::optional<SceneRun> &run = m_model.engine().active();
    setSelected(running);
    // The badge follows the engine's run alone.
    m_badge->setActive(run && run->scene.id == m_scene.id);
    m_button->setText(running ? QStringLiteral("结束") : QStringLiteral("开始"));
    m_button->setIcon(symbolIcon(running ? QStringLiteral("stop") : QStringLiteral("play.fill")));
    // The button is disabled whenever sceneActivityHoldsControls reports true for the model,
    // whichever scene that activity concerns.
    m_button->setEnabled(!sceneActivityHoldsControls(m_model));
}

void SceneLibraryCard::startOrStop() {
    // The same isSceneRunning check that sets the button's label decides the action. Ending goes
    // through runModelTask with the model's endScene, while beginning calls beginScene directly.
    if (m_model.isSceneRunning(m_scene)) {
        runModelTask(m_model, m_model.endScene());
    } else {
        m_model.beginScene(m_scene);
    }
}

} // namespace vantermoor::ui
