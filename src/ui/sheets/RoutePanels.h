#pragma once

#include "app/model/SheetRoute.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QPushButton;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

class SheetActions;
class SheetHeading;

// The four panels the route sheet draws itself: a heading, at most one more block and the action
// bar, whose cancel button closes the panel and changes nothing else. None of them disables a
// button or holds the sheet open.

// Confirms replacing the running scene with the route's scene. "切换场景" (Return) closes the
// panel and then ends the running scene and starts the new one in a task that outlives it.
class ReplaceScenePanel : public QWidget {
    Q_OBJECT

public:
    ReplaceScenePanel(AppModel &model, SheetRoute route, QWidget *parent = nullptr);

    QPushButton *replaceButton() const { return m_replace; }
    SheetActions *actions() const { return m_actions; }

private:
    QPushButton *m_replace;
    SheetActions *m_actions;
};

// Ends the running scene and then, unless a run is still there (ending was refused, or its restore
// left the run for recovery), starts the scene with that id as it is then; nothing when the scene
// has been deleted meanwhile. Holds only the model, by a guarded pointer, and the id.
QCoro::Task<> replaceRunningScene(QPointer<AppModel> model, QString sceneID);

// Confirms clearing the clipboard. "清空" is destructive and plain, and Return never answers it.
class ClipboardPanel : public QWidget {
    Q_OBJECT

public:
    ClipboardPanel(AppModel &model, SheetRoute route, QWidget *parent = nullptr);

    QPushButton *clearButton() const { return m_clear; }
    SheetActions *actions() const { return m_actions; }

private:
    QPushButton *m_clear;
    SheetActions *m_actions;
};

// Asks for the accessibility trust screen cleaning and the keyboard lock need. "打开系统设置…" lets
// the system offer its trust prompt, opens the Accessibility pane of the privacy settings and
// closes the panel; it starts nothing.
class PermissionPanel : public QWidget {
    Q_OBJECT

public:
    PermissionPanel(AppModel &model, SheetRoute route, QWidget *parent = nullptr);

    SheetHeading *heading() const { return m_heading; }
    QPushButton *openButton() const { return m_open; }
    SheetActions *actions() const { return m_actions; }

private:
    // The title names what was asked for last: the keyboard lock or screen cleaning.
    void updateTitle();

    AppModel &m_model;
    SheetHeading *m_heading;
    QPushButton *m_open;
    SheetActions *m_actions;
};

// Four rows of help, and "完成".
class HelpPanel : public QWidget {
    Q_OBJECT

public:
    HelpPanel(AppModel &model, SheetRoute route, QWidget *parent = nullptr);

    SheetActions *actions() const { return m_actions; }

private:
    SheetActions *m_actions;
};

} // namespace vantermoor::ui
