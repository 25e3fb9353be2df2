#pragma once

#include "core/SceneJournal.h"

#include <QString>
#include <QStringList>

#include <coroutine>
#include <memory>
#include <optional>
#include <map>
#include <vector>

namespace vantermoor::testing {

// A journal kept in memory whose saves can be made to fail at chosen calls, and whose load
// can be made to fail. A failed save leaves the stored run unchanged.
//
// With a log, each save appends "save" (or "clear" for saving nothing) before it fails or
// succeeds, so that a log shared with a MemoryGateway shows saves and setting calls in order.
//
// Saves land at once unless the journal holds them: then each save suspends before it lands
// until release(), as a save waits for a slow disk, so that tests can act while it is in flight.
class FailingJournal : public SceneJournal {
public:
    explicit FailingJournal(std::shared_ptr<QStringList> log = nullptr);
    ~FailingJournal() override;

    // The nth save from now on (1 = the next) fails with a FileError carrying `message`.
    void failSave(int nth, QString message = QStringLiteral("磁盘已满"));
    // Every load from now on fails with a FileError carrying `message`.
    void failLoad(QString message = QStringLiteral("无法读取场景记录"));

    // Every save from now on suspends until release().
    void hold() { m_holding = true; }
    // Lands the held saves in the order they were asked for; later saves land at once.
    void release();
    int heldCount() const { return static_cast<int>(m_held.size()); }

    std::optional<SceneRun> load() override;
    QCoro::Task<> save(std::optional<SceneRun> run) override;

    // What a load would give now.
    std::optional<SceneRun> stored;
    // Every run stored by a successful save, in order (nothing for a clearing save).
    std::vector<std::optional<SceneRun>> history;
    int saveCalls = 0;
    int loadCalls = 0;

private:
    struct Held;
    void land(const std::optional<SceneRun> &run);

    std::shared_ptr<QStringList> m_log;
    bool m_holding = false;
    std::vector<std::coroutine_handle<>> m_held;
    std::map<int, QString> m_failingSaves;  // save call number → message
    std::optional<QString> m_loadFailure;
};

} // namespace vantermoor::testing
