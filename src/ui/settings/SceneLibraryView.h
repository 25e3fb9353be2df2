#pragma once

#include "core/Models.h"
#include "ui/components/Alert.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QPushButton;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

class InfoNote;
class PageHeading;
class SceneLibraryCard;
class SceneStatus;
class Surface;

// The settings page "scenes": the heading with "新建场景…" (the scene editor for a new scene), the
// scene in progress (`SceneStatus`), the empty state while there is no scene, the scenes as cards in
// their stored order (a grid of cells at least 240 pt wide, 12 apart), and a note on what scenes
// restore.
//
// Cards are kept by the scene's id (two scenes stored with one id each keep their own card), updated
// in place when a scene is saved anew, and a card that goes is deleted later. "删除场景…" asks first
// with an alert over the window naming the scene ("删除场景？"); "删除" removes every stored scene
// with that id and saves, "取消", Escape or closing the alert keep it. A run of a deleted scene goes
// on: the scene in progress still shows it.
class SceneLibraryView : public QWidget {
    Q_OBJECT

public:
    explicit SceneLibraryView(AppModel &model, QWidget *parent = nullptr);
    ~SceneLibraryView() override;

    PageHeading *heading() const { return m_heading; }
    QPushButton *newSceneButton() const { return m_newScene; }
    SceneStatus *sceneStatus() const { return m_status; }
    Surface *emptyState() const { return m_empty; }
    QWidget *grid() const { return m_grid; }
    // The cards in the scenes' stored order.
    QList<SceneLibraryCard *> cards() const;
    InfoNote *note() const { return m_note; }

    // The scene whose deletion waits for an answer, and the alert that asks.
    const std::optional<SceneDefinition> &deleting() const { return m_deleting; }
    Alert *deleteAlert() const { return m_alert; }
    // What the card's "删除场景…" does: asks whether to delete the scene.
    void askToDelete(const SceneDefinition &scene);

private:
    void followScenes();
    void answered(bool remove);

    AppModel &m_model;
    PageHeading *m_heading;
    QPushButton *m_newScene;
    SceneStatus *m_status;
    Surface *m_empty;
    QWidget *m_grid;
    InfoNote *m_note;
    // By the scene's id and, for an id stored more than once, its occurrence ("id#2").
    QList<std::pair<QString, SceneLibraryCard *>> m_cards;
    std::optional<SceneDefinition> m_deleting;
    QPointer<Alert> m_alert;
};

} // namespace vantermoor::ui
