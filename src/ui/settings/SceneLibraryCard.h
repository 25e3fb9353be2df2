#pragma once

#include "core/Models.h"
#include "ui/components/Surface.h"

#include <QList>

class QLabel;
class QPushButton;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

class LimitedText;
class MoreMenuButton;
class SymbolBadge;

// One scene of the scene library, on a card lit while the scene runs (its run or its interactive
// actions): its badge (active while the engine's run is this scene's, a run awaiting recovery
// included) and its menu ("编辑场景…", "删除场景…"); its name and its detail in at most two lines; the
// first three lines of its summary, and "另有 <n> 项" for the rest; its number of items and the button
// that starts it ("开始") or ends it ("结束"), which waits while the engine works or a scene starts.
//
// Ending goes through the model within the click, so the engine is busy, and the button disabled,
// before a second click arrives; starting likewise marks the scene starting. The second click of a
// double click does nothing.
class SceneLibraryCard : public Surface {
    Q_OBJECT

public:
    SceneLibraryCard(AppModel &model, SceneDefinition scene, QWidget *parent = nullptr);

    static constexpr int summaryLines = 3;
    static constexpr int summaryMinimumHeight = 72;

    const SceneDefinition &scene() const { return m_scene; }
    // Shows another version of the scene (its definition saved anew) in place.
    void setScene(SceneDefinition scene);

    SymbolBadge *badge() const { return m_badge; }
    MoreMenuButton *moreButton() const { return m_more; }
    QAction *editEntry() const { return m_edit; }
    QAction *deleteEntry() const { return m_delete; }
    LimitedText *name() const { return m_name; }
    LimitedText *detail() const { return m_detail; }
    // The summary lines shown, and "另有 <n> 项" (hidden below four items).
    QStringList shownSummary() const;
    QLabel *moreItems() const { return m_moreItems; }
    QLabel *itemCount() const { return m_itemCount; }
    QPushButton *startStopButton() const { return m_button; }

signals:
    // "删除场景…" was chosen: the page asks first.
    void deleteRequested(const SceneDefinition &scene);

private:
    void showScene();
    void follow();
    void startOrStop();

    AppModel &m_model;
    SceneDefinition m_scene;
    SymbolBadge *m_badge;
    MoreMenuButton *m_more;
    QAction *m_edit;
    QAction *m_delete;
    LimitedText *m_name;
    LimitedText *m_detail;
    QList<QWidget *> m_lineRows;
    QList<QLabel *> m_lines;
    QLabel *m_moreItems;
    QLabel *m_itemCount;
    QPushButton *m_button;
};

} // namespace vantermoor::ui
