#pragma once

#include "core/Scoped.h"

#include <sys/stat.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// The simulated Mac shared by the application process and the simulated tools it starts.
namespace vantermoor::platform::sim {

// The state of one simulated Mac: one JSON document, "state.json", in the host's private folder.
// Any number of processes (the application, tests, many tool runs at once) read and change it.
// A change takes the host's exclusive lock ("state.lock", flock), reads the latest document,
// changes it and replaces the file atomically (temporary file, fsync, rename, fsync of the
// folder), so no update is lost and no reader ever sees a half-written file. Reads take no lock
// and are served from a parsed copy kept while the file is unchanged (see Snapshot); a file
// replaced, edited or removed by hand is read again at once, as one changed by a store.
class StateStore {
public:
    enum class Open {
        // Creates the folder (mode 0700) and seeds the default Mac when the host has no state yet.
        CreateIfMissing,
        // Refuses a folder that is not already a simulated host (the tools use this, so that a
        // tool started from some other folder never writes there).
        ExistingOnly,
    };

    explicit StateStore(QString folder, Open mode = Open::CreateIfMissing);

    const QString &folder() const { return m_folder; }
    QString statePath() const;

    // The current state.
    QJsonObject read() const;
    // Changes the state under the host's exclusive lock. The function gets the latest state and
    // changes it in place; when it changed something, the new state is written before the lock
    // is released. When the function throws, nothing is written.
    void update(const std::function<void(QJsonObject &state)> &change);
    // Replaces the state with the default Mac.
    void reset();
    // Runs `work` under the host's exclusive lock, which every change of the state takes too:
    // for the host's other files that many processes change (the tool-run log).
    void exclusively(const std::function<void()> &work);

    // Whether the folder holds a simulated host.
    static bool isHostFolder(const QString &folder);

private:
    struct Snapshot;

    QJsonObject readFile(bool *missing) const;
    void writeFile(const QJsonObject &state) const;
    void remember(const QJsonObject &state, const struct stat &info, UniqueFd file) const;

    QString m_folder;
    mutable std::mutex m_mutex;
    mutable std::shared_ptr<Snapshot> m_cache;
};

// Navigation in the state document. A path names nested object members; a missing member
// reads as undefined and is created (with the objects on its way) when set.
QJsonValue valueAt(const QJsonObject &root, const QStringList &path);
void setValueAt(QJsonObject &root, const QStringList &path, const QJsonValue &value);
void removeValueAt(QJsonObject &root, const QStringList &path);
// The array stored at `path`; empty when nothing is stored there, a CodingError when something
// other than an array is.
QJsonArray arrayAt(const QJsonObject &root, const QStringList &path);

// The index of the first object of the array whose member `key` equals `value`; -1 when none.
qsizetype indexOf(const QJsonArray &array, const QString &key, const QJsonValue &value);
// The object with that "id" in the array stored at `path`, and its index; none when absent.
std::optional<QJsonObject> entryWithId(const QJsonObject &root, const QStringList &path, qint64 id, qsizetype *index = nullptr);
// A string member of an object, absent when missing or null; `path` names the object in errors.
std::optional<QString> optionalString(const QJsonObject &object, const QString &key, const QString &path = QString());

} // namespace vantermoor::platform::sim
