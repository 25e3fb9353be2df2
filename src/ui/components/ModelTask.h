#pragma once

#include <QCoro/QCoroTask>

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

// Lets a model operation that a control started (a switch's write, the end of a scene) run on to
// its end as a main-thread task of its own, so that the control does not wait for it. The
// operation has already run up to its first suspension when it is handed over, so whatever it
// claims at its start (a busy id, the engine) is claimed within the click. The operations report
// their own failures; anything one lets through goes to the model's banner. The model lives as long
// as the process, so it outlives every such task.
void runModelTask(AppModel &model, QCoro::Task<> operation);

// How many of those tasks have not ended yet (tests wait for none).
int runningModelTasks();

} // namespace vantermoor::ui
