/*
 * Starts a detached coroutine for each model operation; it awaits the operation and passes any
 * escaping exception to the model's banner. A counter tracks operations that have not ended.
 */
#include "ui/components/ModelTask.h"

#include "app/model/AppModel.h"
#include "core/Error.h"

#include <QPointer>

#include <exception>

namespace vantermoor::ui {

namespace {

int g_running = 0;

QCoro::Task<> finish(QPointer<AppModel> model, QCoro::Task<> operation) {
    try {
        co_await operation;
    } catch (...) {
        if (model) model->setBanner(userDescription(std::current_exception()));
    }
    // Reached after either a normal end or a caught exception, so every operation that ends lowers
    // the count.
    --g_running;
}

} // namespace

void runModelTask(AppModel &model, QCoro::Task<> operation) {
    ++g_running;
    // Discarded, the task runs on to its end by itself.
    QCoro::Task<> task = finish(QPointer<AppModel>(&model), std::move(operation));
    Q_UNUSED(task);
}

int runningModelTasks() { return g_running; }

} // namespace vantermoor::ui
