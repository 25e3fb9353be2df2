#include "core/SceneJournal.h"

namespace vantermoor {

FileSceneJournal::FileSceneJournal(QString url) : m_file(std::move(url)) {}

std::optional<SceneRun> FileSceneJournal::load() { return m_file.load(); }

void FileSceneJournal::save(const std::optional<SceneRun> &run) { m_file.save(run); }

} // namespace vantermoor
