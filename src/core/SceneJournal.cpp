#include "core/SceneJournal.h"

#include <functional>
#include <utility>

namespace vantermoor {

FileSceneJournal::FileSceneJournal(QString url, std::shared_ptr<SaveQueue> saves)
    : m_file(std::move(url)), m_saves(saves ? std::move(saves) : std::make_shared<SaveQueue>()) {}

std::optional<SceneRun> FileSceneJournal::load() { return m_file.load(); }

QCoro::Task<> FileSceneJournal::save(std::optional<SceneRun> run) {
    // The run is encoded on the queue's thread too: the save owns its copy.
    std::function<void()> write = [file = m_file, run = std::move(run)] { file.save(run); };
    co_await m_saves->run(std::move(write));
}

} // namespace vantermoor
