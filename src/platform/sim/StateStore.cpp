#include "platform/sim/StateStore.h"

#include "core/Error.h"
#include "core/JSONFile.h"
#include "core/Scoped.h"
#include "core/Json.h"
#include "platform/sim/DefaultMac.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>


namespace vantermoor::platform::sim {

namespace {

const QString kStateFile = QStringLiteral("state.json");
const QString kLockFile = QStringLiteral("state.lock");
const QString kMarkerFile = QStringLiteral(".vantermoor-host");

QByteArray native(const QString &path) { return QFile::encodeName(path); }

// Holds the host's exclusive lock for its lifetime; closing the descriptor releases it.
class HostLock {
public:
    explicit HostLock(const QString &path) : m_fd(::open(native(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (!m_fd) FileError::fail(QStringLiteral("打开锁文件"), path, errno);
        while (::flock(m_fd.get(), LOCK_EX) != 0) {
            if (errno != EINTR) FileError::fail(QStringLiteral("锁定"), path, errno);
        }
    }

private:
    UniqueFd m_fd;
};

bool sameTime(const timespec &a, const timespec &b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

} // namespace

// The identity of the state file a cached copy was read from. A write always replaces the file
// (a new inode, new times), so an unchanged identity means unchanged content.
//
// The copy keeps that file open, so that a read asks only whether the file it holds is still the
// state, unchanged: still linked (a change renames a new file over it, which unlinks it; so does
// removing it) with its size and times as they were (an edit in place). That is one fstat, with
// no path to look up and nothing to open or close.
struct StateStore::Snapshot {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    UniqueFd file;
    QJsonObject state;

    bool matches(const struct stat &info) const {
        return info.st_dev == device && info.st_ino == inode && info.st_size == size && sameTime(info.st_mtim, modified) &&
               sameTime(info.st_ctim, changed);
    }
    bool current() const {
        struct stat info {};
        return ::fstat(file.get(), &info) == 0 && info.st_nlink > 0 && matches(info);
    }
};

StateStore::StateStore(QString folder, Open mode) : m_folder(QDir::cleanPath(QDir(folder).absolutePath())) {
    const QByteArray path = native(m_folder);
    if (mode == Open::ExistingOnly) {
        if (!isHostFolder(m_folder)) {
            throw Error(QStringLiteral("“%1”不是模拟主机的文件夹").arg(m_folder));
        }
    } else {
        const QFileInfo parent(QFileInfo(m_folder).absolutePath());
        if (!parent.exists() && !QDir().mkpath(parent.absoluteFilePath())) {
            FileError::fail(QStringLiteral("创建文件夹"), parent.absoluteFilePath(), EACCES);
        }
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) FileError::fail(QStringLiteral("创建文件夹"), m_folder, errno);
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0) FileError::fail(QStringLiteral("读取文件夹信息"), m_folder, errno);
        if (!S_ISDIR(info.st_mode)) FileError::fail(QStringLiteral("打开模拟主机文件夹"), m_folder, ENOTDIR);
        // The host's state is private to its user: a folder of someone else is refused, and our
        // own is kept at 0700 whatever it was created with.
        if (info.st_uid != ::geteuid()) FileError::fail(QStringLiteral("打开模拟主机文件夹"), m_folder, EPERM);
        if ((info.st_mode & 07777) != 0700 && ::chmod(path.constData(), 0700) != 0) {
            FileError::fail(QStringLiteral("设置文件夹权限"), m_folder, errno);
        }
        const QString marker = m_folder + QLatin1Char('/') + kMarkerFile;
        if (!QFileInfo::exists(marker)) {
            file::replaceAtomically(marker, QByteArrayLiteral("A simulated Mac for Vantermoor. state.json holds its state.\n"));
        }
    }
    // Seed on first use; another process may be seeding at the same moment, so check under the lock.
    bool missing = false;
    readFile(&missing);
    if (missing) {
        HostLock lock(m_folder + QLatin1Char('/') + kLockFile);
        readFile(&missing);
        if (missing) writeFile(defaultMacState());
    }
}

QString StateStore::statePath() const { return m_folder + QLatin1Char('/') + kStateFile; }

bool StateStore::isHostFolder(const QString &folder) {
    const QFileInfo info(folder);
    return info.isDir() && QFileInfo::exists(folder + QLatin1Char('/') + kMarkerFile);
}

QJsonObject StateStore::read() const {
    {
        std::lock_guard guard(m_mutex);
        if (m_cache && m_cache->current()) return m_cache->state;
    }
    bool missing = false;
    QJsonObject state = readFile(&missing);
    if (missing) {
        // Someone removed the state while the host was in use: the host starts over as the default Mac.
        HostLock lock(m_folder + QLatin1Char('/') + kLockFile);
        state = readFile(&missing);
        if (missing) {
            state = defaultMacState();
            writeFile(state);
        }
    }
    return state;
}

QJsonObject StateStore::readFile(bool *missing) const {
    *missing = false;
    const QString path = statePath();
    UniqueFd file(::open(native(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!file) {
        if (errno == ENOENT) {
            *missing = true;
            return {};
        }
        FileError::fail(QStringLiteral("打开"), path, errno);
    }
    const int fd = file.get();

    struct stat info {};
    if (::fstat(fd, &info) != 0) FileError::fail(QStringLiteral("读取文件信息"), path, errno);
    {
        std::lock_guard guard(m_mutex);
        if (m_cache && m_cache->matches(info)) return m_cache->state;
    }
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(info.st_size));
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
        if (got < 0) {
            if (errno == EINTR) continue;
            FileError::fail(QStringLiteral("读取"), path, errno);
        }
        if (got == 0) break;
        done += got;
    }
    bytes.truncate(done);
    QJsonObject state;
    try {
        state = json::decode(bytes);
    } catch (const json::CodingError &error) {
        throw Error(QStringLiteral("模拟主机的状态文件“%1”已损坏（%2）；可运行“state reset”重置").arg(path, error.description()));
    }
    remember(state, info, std::move(file));
    return state;
}

void StateStore::remember(const QJsonObject &state, const struct stat &info, UniqueFd file) const {
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->device = info.st_dev;
    snapshot->inode = info.st_ino;
    snapshot->size = info.st_size;
    snapshot->modified = info.st_mtim;
    snapshot->changed = info.st_ctim;
    snapshot->file = std::move(file);
    snapshot->state = state;
    std::lock_guard guard(m_mutex);
    m_cache = std::move(snapshot);
}

void StateStore::writeFile(const QJsonObject &state) const {
    // Called under the host's lock, so the file found at the path afterwards is ours.
    const QString path = statePath();
    file::replaceAtomically(path, json::encode(state));
    UniqueFd written(::open(native(path).constData(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (written && ::fstat(written.get(), &info) == 0) remember(state, info, std::move(written));
}

void StateStore::update(const std::function<void(QJsonObject &state)> &change) {
    HostLock lock(m_folder + QLatin1Char('/') + kLockFile);
    bool missing = false;
    QJsonObject state = readFile(&missing);
    if (missing) state = defaultMacState();
    const QJsonObject before = state;
    change(state);
    if (missing || state != before) writeFile(state);
}

void StateStore::reset() {
    update([](QJsonObject &state) { state = defaultMacState(); });
}

void StateStore::exclusively(const std::function<void()> &work) {
    HostLock lock(m_folder + QLatin1Char('/') + kLockFile);
    work();
}

QJsonValue valueAt(const QJsonObject &root, const QStringList &path) {
    QJsonValue current = root;
    for (const QString &key : path) {
        if (!current.isObject()) return QJsonValue(QJsonValue::Undefined);
        current = current.toObject().value(key);
    }
    return current;
}

namespace {

void setIn(QJsonObject &object, const QStringList &path, qsizetype index, const QJsonValue &value, bool remove) {
    const QString &key = path.at(index);
    if (index == path.size() - 1) {
        if (remove) {
            object.remove(key);
        } else {
            object.insert(key, value);
        }
        return;
    }
    const QJsonValue existing = object.value(key);
    if (remove && !existing.isObject()) return;
    QJsonObject child = existing.isObject() ? existing.toObject() : QJsonObject();
    setIn(child, path, index + 1, value, remove);
    object.insert(key, child);
}

} // namespace

void setValueAt(QJsonObject &root, const QStringList &path, const QJsonValue &value) {
    if (!path.isEmpty()) setIn(root, path, 0, value, false);
}

void removeValueAt(QJsonObject &root, const QStringList &path) {
    if (!path.isEmpty()) setIn(root, path, 0, QJsonValue(), true);
}

QJsonArray arrayAt(const QJsonObject &root, const QStringList &path) {
    const QJsonValue value = valueAt(root, path);
    return value.isUndefined() ? QJsonArray() : json::array(value, path.join(QLatin1Char('.')));
}

std::optional<QJsonObject> entryWithId(const QJsonObject &root, const QStringList &path, qint64 id, qsizetype *index) {
    const QJsonArray list = arrayAt(root, path);
    const qsizetype found = indexOf(list, QStringLiteral("id"), QJsonValue(id));
    if (found < 0) return std::nullopt;
    if (index) *index = found;
    return json::object(list.at(found), json::element(path.join(QLatin1Char('.')), found));
}

std::optional<QString> optionalString(const QJsonObject &object, const QString &key, const QString &path) {
    const auto value = json::optional(object, key);
    if (!value) return std::nullopt;
    return json::string(*value, json::member(path, key));
}

qsizetype indexOf(const QJsonArray &array, const QString &key, const QJsonValue &value) {
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        if (element.isObject() && element.toObject().value(key) == value) return i;
    }
    return -1;
}

} // namespace vantermoor::platform::sim
