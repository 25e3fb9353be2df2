#pragma once

#include "core/JSONFile.h"
#include "core/SaveQueue.h"
#include "core/SceneEngine.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace vantermoor {

// Where the scene engine keeps the optional running scene. Failures are thrown.
class SceneJournal {
public:
    virtual ~SceneJournal() = default;

    virtual std::optional<SceneRun> load() = 0;
    // Resumes once the journal holds the run; saving nothing clears the stored journal. Saves
    // land in the order they were asked for, also when a caller does not await its save at once.
    virtual QCoro::Task<> save(std::optional<SceneRun> run) = 0;
};

// The journal in a JSON file ("SceneRecovery.json"): the file exists exactly while a run is
// recorded. Loading reads the file on the calling thread; saving writes it on the save queue,
// behind every save queued there before (its own queue when it is given none), and resumes the
// caller once the file is replaced or removed.
class FileSceneJournal final : public SceneJournal {
public:
    explicit FileSceneJournal(QString url, std::shared_ptr<SaveQueue> saves = nullptr);

    const JSONFile<SceneRun> &file() const noexcept { return m_file; }

    std::optional<SceneRun> load() override;
    QCoro::Task<> save(std::optional<SceneRun> run) override;

private:
    JSONFile<SceneRun> m_file;
    std::shared_ptr<SaveQueue> m_saves;
};

} // namespace vantermoor
