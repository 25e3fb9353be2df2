/*
 * Builds the scenes page and keeps its cards in step with the scenes stored in the model's
 * preferences. The constructor stacks the heading, the scene status, the empty state, the grid and
 * the note in one column, then runs followScenes once and again on each preferencesAssigned.
 * followScenes reuses cards by key, schedules the leftovers for deletion and hands the grid the
 * new order. A card's deleteRequested reaches askToDelete, which records the scene and opens at
 * most one alert; the alert's answer reaches answered, which clears the pending scene and, for
 * "删除", stores the preferences without that id.
 */
#include "ui/settings/SceneLibraryView.h"

#include "app/model/AppModel.h"
#include "ui/components/AdaptiveGridLayout.h"
#include "ui/components/Alert.h"
#include "ui/components/InfoNote.h"
#include "ui/components/LimitedText.h"
#include "ui/components/PageHeading.h"
#include "ui/components/Surface.h"
#include "ui/components/SymbolImage.h"
#include "ui/components/Text.h"
#include "ui/panel/SceneStatus.h"
#include "ui/settings/PageLayout.h"
#include "ui/settings/SceneLibraryCard.h"
#include "ui/style/ButtonStyles.h"
#include "ui/style/Symbols.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vantermoor::ui {

namespace {

// The centred symbol, headline and hint shown only while no scene is stored, wrapped in the
// standard surface.
Surface *makeEmptyState() {
    auto *inside = new QWidget();
    auto *column = new QVBoxLayout(inside);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(12);
    // The large-title font is 26 pt; the headline 13 pt semibold.
    column->addWidget(new SymbolImage(QStringLiteral("bolt.circle"), 26, Tone::primary), 0, Qt::AlignHCenter);
    column->addWidget(makeText(QStringLiteral("创建你的第一个场景"), QuickStyle::font(13, QFont::DemiBold)), 0, Qt::AlignHCenter);
    column->addWidget(makeText(QStringLiteral("把多个开关组合到一个按钮中。"), QuickStyle::font(13), Tone::secondary), 0, Qt::AlignHCenter);
    return quickSurface(inside);
}

} // namespace

SceneLibraryView::SceneLibraryView(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model) {
    QVBoxLayout *column = pageColumn(this);

    m_newScene = new QPushButton(QStringLiteral("新建场景…"));
    m_newScene->setIcon(symbolIcon(QStringLiteral("plus")));
    m_newScene->setAutoDefault(false);
    RoundedActionButtonStyle::apply(m_newScene, true);
    // A scene route with no scene asks the model to present the editor for a new scene.
    connect(m_newScene, &QPushButton::clicked, this, [this] { m_model.present(SheetRoute::scene(std::nullopt)); });
    m_heading = new PageHeading(QStringLiteral("青禾场景"), QStringLiteral("组合常用设置，一次切换你的工作状态。"), {m_newScene});
    column->addWidget(m_heading);

    m_status = new SceneStatus(model, 24);
    column->addWidget(m_status);
    m_empty = makeEmptyState();
    column->addWidget(m_empty);
    m_grid = new QWidget();
    // The layout installs itself on m_grid through its parent argument; followScenes reaches it
    // again through m_grid->layout().
    new AdaptiveGridLayout(240, 12, 12, m_grid);
    column->addWidget(m_grid);
    m_note = new InfoNote(QStringLiteral("开关与亮度在开始前记录原设置，结束或退出时恢复，并保留手动调整。隐藏其他窗口也会自动执行但不自动恢复；"
                                         "需选择、确认的功能在操作区完成。同一时间运行一个场景。"),
                          QStringLiteral("arrow.counterclockwise"), false);
    column->addWidget(m_note);
    column->addStretch(1);

    connect(&model, &AppModel::preferencesAssigned, this, &SceneLibraryView::followScenes);
    // Runs once here so the page shows the scenes already stored before any later assignment.
    followScenes();
}

SceneLibraryView::~SceneLibraryView() {
    // The alert belongs to the window and outlives the page: it goes with it, answering nothing.
    if (m_alert) {
        m_alert->disconnect(this);
        m_alert->close();
    }
}

QList<SceneLibraryCard *> SceneLibraryView::cards() const {
    QList<SceneLibraryCard *> cards;
    // m_cards is kept in the stored order, so the list comes out in that order.
    for (const auto &[key, card] : m_cards) cards.append(card);
    return cards;
}

void SceneLibraryView::followScenes() {
    const std::vector<SceneDefinition> &scenes = m_model.preferences().scenes;
    m_empty->setVisible(scenes.empty());
    // An empty grid would leave a second gap under the empty state.
    m_grid->setVisible(!scenes.empty());

    QHash<QString, SceneLibraryCard *> previous;
    for (const auto &[key, card] : m_cards) previous.insert(key, card);
    QHash<QString, int> seen;
    QList<std::pair<QString, SceneLibraryCard *>> cards;
    for (const SceneDefinition &scene : scenes) {
        // Counts each id as it comes: ids a, b, a give the keys "a", "b" and "a#2", so a repeated
        // id keeps one card per occurrence.
        const int occurrence = ++seen[scene.id];
        const QString key = occurrence == 1 ? scene.id : scene.id + QStringLiteral("#") + QString::number(occurrence);
        // take removes the reused card from previous, so whatever is left there after the loop has
        // no scene any more.
        SceneLibraryCard *card = previous.take(key);
        if (card) {
            card->setScene(scene);
        } else {
            card = new SceneLibraryCard(m_model, scene);
            // Connected only when the card is made, so a reused card never gets a second
            // connection.
            connect(card, &SceneLibraryCard::deleteRequested, this, &SceneLibraryView::askToDelete);
        }
        cards.append({key, card});
    }
    // Gone from the list; the alert that deleted one has closed by now, its signal perhaps not.
    for (SceneLibraryCard *gone : std::as_const(previous)) {
        gone->hide();
        gone->deleteLater();
    }
    m_cards = cards;
    QList<QWidget *> widgets;
    for (const auto &[key, card] : m_cards) widgets.append(card);
    static_cast<AdaptiveGridLayout *>(m_grid->layout())->setWidgets(widgets);
    // Cards are made without a parent, so they stay hidden until the grid holds them and they are
    // shown here.
    for (QWidget *card : std::as_const(widgets)) card->show();
}

void SceneLibraryView::askToDelete(const SceneDefinition &scene) {
    // While an alert is open, a further request is dropped and the first scene stays pending.
    if (m_alert) return;
    m_deleting = scene;
    // Plain text: a name from the user shows verbatim, on one line of the alert at most (no line
    // could break a long word), with its quotes and the character the closing quote keeps on its
    // line; cut there, the alert's description and the message's tool tip carry it whole.
    const QString quotes = QStringLiteral("“”");
    const QString rest = QStringLiteral("将从场景列表中移除。");
    const qreal room = Alert::textWidth - QFontMetricsF(Alert::messageFont()).horizontalAdvance(quotes + rest.front());
    const LimitedText::Layout name = LimitedText::oneLine(scene.name, Alert::messageFont(), room);
    const auto message = [&](const QString &shown) { return quotes.front() + shown + quotes.back() + rest; };
    // value(0) gives an empty name if the layout returned no line.
    auto *alert = new Alert(*this, m_model.host().application().icon(), QStringLiteral("删除场景？"), message(name.lines.value(0)));
    // Only a name that was cut gets the full message, as both the description and the tool tip.
    if (name.cut) {
        alert->setAccessibleDescription(message(scene.name));
        alert->messageLabel()->setToolTip(message(scene.name));
    }
    QPushButton *remove = alert->addButton(QStringLiteral("删除"), Alert::Role::destructive);
    alert->addButton(QStringLiteral("取消"), Alert::Role::cancel, true);
    // Only the "删除" button counts as removing; any other answer keeps the scene.
    connect(alert, &Alert::answered, this, [this, remove](QPushButton *button) { answered(button == remove); });
    // m_alert is a QPointer and clears itself once the alert is destroyed, which lets the next
    // askToDelete through.
    m_alert = alert;
    alert->open();
}

void SceneLibraryView::answered(bool remove) {
    // Clears the pending scene on every answer, so a second answer with no new request does
    // nothing.
    const std::optional<SceneDefinition> deleting = std::exchange(m_deleting, std::nullopt);
    if (!remove || !deleting) return;
    Preferences preferences = m_model.preferences();
    auto &scenes = preferences.scenes;
    // Removes every scene with that id, duplicates included: ids a, b, a with either "a" card
    // deleted leave only b.
    scenes.erase(std::remove_if(scenes.begin(), scenes.end(), [&](const SceneDefinition &scene) { return scene.id == deleting->id; }), scenes.end());
    m_model.setPreferences(std::move(preferences));
}

} // namespace vantermoor::ui
