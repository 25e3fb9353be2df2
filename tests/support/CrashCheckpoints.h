#pragma once

// For the child processes of the crash-recovery tests: numbered checkpoints at which the child
// stops itself so that the test can kill it exactly there, and a file journal with a checkpoint
// before and after every save.

#include "core/SceneJournal.h"

#include <csignal>
#include <optional>
#include <utility>

namespace vantermoor::testing {

class Checkpoints {
public:
    // Stops the process (SIGSTOP) at checkpoint number `stopAt`; 0 never stops.
    explicit Checkpoints(long stopAt) : m_stopAt(stopAt) {}

    void pass() {
        ++m_passed;
        if (m_passed == m_stopAt) std::raise(SIGSTOP);
    }
    long passed() const { return m_passed; }

private:
    long m_stopAt;
    long m_passed = 0;
};

class CheckpointJournal : public SceneJournal {
public:
    CheckpointJournal(QString path, Checkpoints &checkpoints) : m_journal(std::move(path)), m_checkpoints(checkpoints) {}

    std::optional<SceneRun> load() override { return m_journal.load(); }
    QCoro::Task<> save(std::optional<SceneRun> run) override {
        m_checkpoints.pass();
        co_await m_journal.save(std::move(run));
        m_checkpoints.pass();
    }

private:
    FileSceneJournal m_journal;
    Checkpoints &m_checkpoints;
};

} // namespace vantermoor::testing
