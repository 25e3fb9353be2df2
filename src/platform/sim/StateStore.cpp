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

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>


namespace vantermoor::platform::sim {

namespace {

const QString kStateFile = QStringLiteral("state.json");
const QString kLockFile = QStringLiteral("state.lock");
const QString kGenerationFile = QStringLiteral("state.generation");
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
struct StateStore::Snapshot {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    // The settled count of changes at which the copy was known to be the latest.
    std::optional<std::uint64_t> generation;
    QJsonObject state;

    bool matches(const struct stat &info) const {
        return info.st_dev == device && info.st_ino == inode && info.st_size == size && sameTime(info.st_mtim, modified) &&
               sameTime(info.st_ctim, changed);
    }
};

// The host's count of changes: eight bytes of "state.generation" mapped shared into every process
// that opens the host, read and written atomically. Only a change, under the host's lock, writes
// it. Where the file cannot be made or mapped there is no count, and every read looks at the
// state file instead.
class StateStore::Generation {
public:
    explicit Generation(const QString &path) {
        const UniqueFd file(::open(native(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        if (!file) return;
        struct stat info {};
        if (::fstat(file.get(), &info) != 0) return;
        // Another process may be making the file too; growing it never clears a count.
        if (info.st_size < static_cast<off_t>(sizeof(std::uint64_t)) && ::ftruncate(file.get(), sizeof(std::uint64_t)) != 0) return;
        void *mapped = ::mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, file.get(), 0);
        if (mapped != MAP_FAILED) m_value = static_cast<std::uint64_t *>(mapped);
    }
    ~Generation() {
        if (m_value) ::munmap(m_value, sizeof(std::uint64_t));
    }
    Generation(const Generation &) = delete;
    Generation &operator=(const Generation &) = delete;

    std::optional<std::uint64_t> load() const {
        if (!m_value) return std::nullopt;
        return std::atomic_ref<std::uint64_t>(*m_value).load(std::memory_order_acquire);
    }
    void store(std::uint64_t value) {
        if (m_value) std::atomic_ref<std::uint64_t>(*m_value).store(value, std::memory_order_release);
    }

private:
    static_assert(std::atomic_ref<std::uint64_t>::is_always_lock_free, "the count is shared between processes");
    std::uint64_t *m_value = nullptr;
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
    m_generation = std::make_unique<Generation>(m_folder + QLatin1Char('/') + kGenerationFile);
    // Seed on first use; another process may be seeding at the same moment, so check under the lock.
    bool missing = false;
    readFile(&missing, settledGeneration());
    if (missing) {
        HostLock lock(m_folder + QLatin1Char('/') + kLockFile);
        readFile(&missing, settledGeneration());
        if (missing) writeFile(defaultMacState());
    }
}

StateStore::~StateStore() = default;

std::optional<std::uint64_t> StateStore::settledGeneration() const {
    const std::optional<std::uint64_t> count = m_generation->load();
    if (!count || *count % 2 != 0) return std::nullopt;
    return count;
}

QString StateStore::statePath() const { return m_folder + QLatin1Char('/') + kStateFile; }

bool StateStore::isHostFolder(const QString &folder) {
    const QFileInfo info(folder);
    return info.isDir() && QFileInfo::exists(folder + QLatin1Char('/') + kMarkerFile);
}

QJsonObject StateStore::read() const {
    const std::optional<std::uint64_t> generation = settledGeneration();
    if (generation) {
        std::lock_guard guard(m_mutex);
        if (m_cache && m_cache->generation == generation) return m_cache->state;
    }
    bool missing = false;
    QJsonObject state = readFile(&missing, generation);
    if (missing) {
        // Someone removed the state while the host was in use: the host starts over as the default Mac.
        HostLock lock(m_folder + QLatin1Char('/') + kLockFile);
        state = readFile(&missing, settledGeneration());
        if (missing) {
            state = defaultMacState();
            writeFile(state);
        }
    }
    return state;
}

QJsonObject StateStore::readFile(bool *missing, std::optional<std::uint64_t> generation) const {
    *missing = false;
    const QString path = statePath();
    const UniqueFd file(::open(native(path).constData(), O_RDONLY | O_CLOEXEC));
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
        if (m_cache && m_cache->matches(info)) {
            // The file has not changed since the copy was read: the copy is as new as the count.
            if (generation) m_cache->generation = generation;
            return m_cache->state;
        }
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
    remember(state, info, generation);
    return state;
}

void StateStore::remember(const QJsonObject &state, const struct stat &info, std::optional<std::uint64_t> generation) const {
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->device = info.st_dev;
    snapshot->inode = info.st_ino;
    snapshot->size = info.st_size;
    snapshot->modified = info.st_mtim;
    snapshot->changed = info.st_ctim;
    snapshot->generation = generation;
    snapshot->state = state;
    std::lock_guard guard(m_mutex);
    m_cache = std::move(snapshot);
}

void StateStore::writeFile(const QJsonObject &state) const {
    // Called under the host's lock, so the file found at the path afterwards is ours, and so is
    // the count. It is odd while the file is replaced, so that no reader trusts a copy meanwhile;
    // a change that fails or a process that dies midway leaves it odd, and readers look at the
    // file until the next change has settled.
    const QString path = statePath();
    const std::optional<std::uint64_t> before = m_generation->load();
    const std::uint64_t writing = (before.value_or(0) + 1) | 1;
    m_generation->store(writing);
    file::replaceAtomically(path, json::encode(state));
    m_generation->store(writing + 1);
    struct stat info {};
    if (::stat(native(path).constData(), &info) == 0) remember(state, info, settledGeneration());
}

void StateStore::update(const std::function<void(QJsonObject &state)> &change) {
    HostLock lock(m_folder + QLatin1Char('/') + kLockFile);
    // The file itself, never the count alone: a file removed or replaced by hand is seen here.
    bool missing = false;
    QJsonObject state = readFile(&missing, settledGeneration());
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
