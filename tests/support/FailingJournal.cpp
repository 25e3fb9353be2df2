#include "support/FailingJournal.h"

#include "core/Error.h"

#include <cerrno>
#include <utility>

namespace vantermoor::testing {

FailingJournal::FailingJournal(std::shared_ptr<QStringList> log) : m_log(std::move(log)) {}

void FailingJournal::failSave(int nth, QString message) {
    m_failingSaves.insert_or_assign(saveCalls + nth, std::move(message));
}

void FailingJournal::failLoad(QString message) { m_loadFailure = std::move(message); }

std::optional<SceneRun> FailingJournal::load() {
    ++loadCalls;
    if (m_loadFailure) throw FileError(*m_loadFailure, EIO);
    return stored;
}

void FailingJournal::save(const std::optional<SceneRun> &run) {
    ++saveCalls;
    if (m_log) m_log->append(run ? QStringLiteral("save") : QStringLiteral("clear"));
    if (const auto failing = m_failingSaves.find(saveCalls); failing != m_failingSaves.end()) {
        throw FileError(failing->second, EIO);
    }
    stored = run;
    history.push_back(run);
}

} // namespace vantermoor::testing
