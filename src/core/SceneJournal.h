#pragma once

#include "core/JSONFile.h"
#include "core/SceneEngine.h"

#include <QString>

#include <optional>

namespace vantermoor {

// Where the scene engine keeps the optional running scene. Failures are thrown.
class SceneJournal {
public:
    virtual ~SceneJournal() = default;

    virtual std::optional<SceneRun> load() = 0;
    // Saving nothing clears the stored journal.
    virtual void save(const std::optional<SceneRun> &run) = 0;
};

// The journal in a JSON file ("SceneRecovery.json"): the file exists exactly while a run is
// recorded.
class FileSceneJournal final : public SceneJournal {
public:
    explicit FileSceneJournal(QString url);

    const JSONFile<SceneRun> &file() const noexcept { return m_file; }

    std::optional<SceneRun> load() override;
    void save(const std::optional<SceneRun> &run) override;

private:
    JSONFile<SceneRun> m_file;
};

} // namespace vantermoor
