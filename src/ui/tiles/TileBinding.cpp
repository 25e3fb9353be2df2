/*
 * Glue between the application model and the tile widgets. Two helpers connect a caller's callback
 * to model signals: those behind an action's caption, and those of scene activity. Two predicates
 * decide whether a tile's controls must wait. Each connection is made through `context`, so Qt
 * removes it when that object is destroyed.
 */
#include "ui/tiles/TileBinding.h"

#include "app/model/AppModel.h"

namespace vantermoor::ui {

void followActionStatus(AppModel &model, QObject *context, const std::function<void()> &changed) {
    // Each entry is a member-function pointer to an argument-less signal, so one loop connects
    // them all to the same callback.
    for (const auto signal : {&AppModel::statesChanged, &AppModel::busyChanged, &AppModel::focusInstallationChanged, &AppModel::devicesChanged,
                              &AppModel::outputIDChanged, &AppModel::quickPowerChanged, &AppModel::quickPowerErrorChanged,
                              &AppModel::quickDisplaysChanged, &AppModel::volumesChanged, &AppModel::preferencesAssigned}) {
        QObject::connect(&model, signal, context, changed);
    }
}

void followSceneActivity(AppModel &model, QObject *context, const std::function<void()> &changed) {
    QObject::connect(&model, &AppModel::engineChanged, context, changed);
    QObject::connect(&model, &AppModel::sceneStartingChanged, context, changed);
}

bool sceneActivityHoldsControls(const AppModel &model) { return model.engine().busy() || model.sceneStarting(); }

// The busy set holds action ids, so a tile waits for its own id only, plus any scene activity.
bool actionWaits(const AppModel &model, const QString &actionID) { return model.busy().contains(actionID) || sceneActivityHoldsControls(model); }

} // namespace vantermoor::ui
