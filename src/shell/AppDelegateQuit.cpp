#include "shell/AppDelegate.h"

#include <QCoreApplication>

namespace vantermoor {

AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate() {
    // A second request, while the first is still shutting down, ends the process at once.
    if (m_terminating) return TerminateReply::now;
    m_terminating = true;
    // Refreshes held for the first window never start now.
    releaseLaunchHold();
    // The keyboard is given back before anything waits.
    m_cleaner->end();
    // Discarded, the task runs on to its end by itself.
    QCoro::Task<> task = quitTask();
    Q_UNUSED(task);
    return TerminateReply::later;
}

void AppDelegate::requestTermination() {
    if (applicationShouldTerminate() == TerminateReply::now) terminateNow();
}

QCoro::Task<> AppDelegate::quitTask() {
    // A second request may end the process, and the delegate with it, while this one waits.
    const QPointer<AppDelegate> self(this);
    ++m_pendingTasks;
    try {
        // Stops the timers and pending work, restores the running scene, releases keep-awake.
        co_await m_model->shutdown();
    } catch (...) {
        // Nothing is left to report to: the process ends all the same.
    }
    if (!self) co_return;
    --self->m_pendingTasks;
    self->terminateNow();
}

void AppDelegate::terminateNow() {
    if (m_options.terminate) {
        m_options.terminate();
    } else {
        QCoreApplication::exit(0);
    }
}

bool AppDelegate::canProceed() const {
    // A sheet someone may be working in holds updates back; one left over a hidden window does not
    // (its operations hold their own busy ids and blocks, which the model's half counts).
    return !m_terminating && m_model->updatesMayProceed() && !sheetOnScreen(m_panel) && !sheetOnScreen(m_settings);
}

} // namespace vantermoor
