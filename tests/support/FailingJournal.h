#pragma once

#include "core/SceneJournal.h"

#include <QString>
#include <QStringList>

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
class FailingJournal : public SceneJournal {
public:
    explicit FailingJournal(std::shared_ptr<QStringList> log = nullptr);

    // The nth save from now on (1 = the next) fails with a FileError carrying `message`.
    void failSave(int nth, QString message = QStringLiteral("磁盘已满"));
    // Every load from now on fails with a FileError carrying `message`.
    void failLoad(QString message = QStringLiteral("无法读取场景记录"));

    std::optional<SceneRun> load() override;
    void save(const std::optional<SceneRun> &run) override;

    // What a load would give now.
    std::optional<SceneRun> stored;
    // Every run stored by a successful save, in order (nothing for a clearing save).
    std::vector<std::optional<SceneRun>> history;
    int saveCalls = 0;
    int loadCalls = 0;

private:
    std::shared_ptr<QStringList> m_log;
    std::map<int, QString> m_failingSaves;  // save call number → message
    std::optional<QString> m_loadFailure;
};

} // namespace vantermoor::testing
