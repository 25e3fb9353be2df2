#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

// Calls `changed` after every change of what an action's status caption and highlight are made of
// (the model's actionStatus and actionIsOn): the setting states, the busy ids, the Do Not Disturb
// installation, the audio outputs, the power and display snapshots, the volumes and the
// preferences. Connected for as long as `context` lives.
void followActionStatus(AppModel &model, QObject *context, const std::function<void()> &changed);

// Calls `changed` after every change of the scene engine's state or of a scene starting.
void followSceneActivity(AppModel &model, QObject *context, const std::function<void()> &changed);

// Controls that write a setting or run an action wait while the scene engine works or a scene
// starts: the model would refuse them then.
bool sceneActivityHoldsControls(const AppModel &model);

// A tile waits as a whole while its own action runs or the scene activity holds the controls.
bool actionWaits(const AppModel &model, const QString &actionID);

} // namespace vantermoor::ui
