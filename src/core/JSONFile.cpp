#include "core/JSONFile.h"

#include "core/Error.h"
#include "core/Scoped.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantermoor::file {

namespace {

const QString kRead = QStringLiteral("读取");
const QString kWrite = QStringLiteral("写入");
const QString kCreateFolder = QStringLiteral("创建文件夹");
const QString kRemove = QStringLiteral("删除");

// The folder that contains `path`: "." for a bare name, "/" for a name at the root.
QString folderOf(const QString &path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return QStringLiteral(".");
    if (slash == 0) return QStringLiteral("/");
    return path.left(slash);
}

QString nameOf(const QString &path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// Creates `folder` and every missing folder above it with mode 0700; folders that exist are
// accepted as they are. Something other than a folder in the way is a failure.
void makeFolders(const QString &folder) {
    const QByteArray native = QFile::encodeName(folder);
    struct stat status {};
    if (::stat(native.constData(), &status) == 0) {
        if (!S_ISDIR(status.st_mode)) FileError::fail(kCreateFolder, folder, ENOTDIR);
        return;
    }
    if (errno != ENOENT) FileError::fail(kCreateFolder, folder, errno);

    const QString parent = folderOf(folder);
    if (parent != folder) makeFolders(parent);

    if (::mkdir(native.constData(), 0700) != 0) {
        const int code = errno;
        // Created by someone else in the meantime: accepted like any existing folder.
        if (code == EEXIST && ::stat(native.constData(), &status) == 0 && S_ISDIR(status.st_mode)) return;
        FileError::fail(kCreateFolder, folder, code);
    }
    // mkdir's mode is filtered by the umask; the folders we create are 0700 exactly.
    if (::chmod(native.constData(), 0700) != 0) FileError::fail(kCreateFolder, folder, errno);
}

// Pushes what was written through `fd` to stable storage. On macOS fsync only hands the data
// to the drive, which may keep it in its cache and write it after the rename that follows; a
// power loss could then leave the new name on content that never arrived. F_FULLFSYNC makes
// the drive write it out; where the file system does not support it, fsync is the best there is.
int flushToDisk(int fd) {
#ifdef F_FULLFSYNC
    if (::fcntl(fd, F_FULLFSYNC) == 0) return 0;
#endif
    return ::fsync(fd);
}

// Whether a failed flush of a folder says only that its file system cannot flush folders, as
// some network and FUSE file systems answer.
bool folderSyncUnsupported(int code) { return code == EINVAL || code == ENOTSUP || code == EOPNOTSUPP; }

// Makes the change to `path` that just landed in its folder (a rename into it, a removal from
// it) durable. The change has happened whatever this answers, so where the file system cannot
// flush a folder it stays as durable as that file system makes anything, and that is no failure.
// Any other failure is reported against the file, whose change might not survive a power loss.
void syncFolderOf(const QString &path, const QString &operation) {
    const UniqueFd folder(::open(QFile::encodeName(folderOf(path)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) FileError::fail(operation, path, errno);
    if (flushToDisk(folder.get()) != 0 && !folderSyncUnsupported(errno)) FileError::fail(operation, path, errno);
}

} // namespace

void writeAll(int fd, const QByteArray &bytes, const QString &path) {
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) continue;
            FileError::fail(kWrite, path, errno);
        }
        data += written;
        left -= written;
    }
}

std::optional<QByteArray> readIfPresent(const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    if (::stat(native.constData(), &status) != 0) {
        if (errno == ENOENT) return std::nullopt;
        FileError::fail(kRead, path, errno);
    }
    if (S_ISDIR(status.st_mode)) FileError::fail(kRead, path, EISDIR);

    const UniqueFd fd(::open(native.constData(), O_RDONLY | O_CLOEXEC));
    if (!fd) FileError::fail(kRead, path, errno);

    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            FileError::fail(kRead, path, errno);
        }
        if (count == 0) break;
        bytes.append(buffer, static_cast<qsizetype>(count));
    }
    return bytes;
}

void replaceAtomically(const QString &path, const QByteArray &bytes) {
    const QString folder = folderOf(path);
    makeFolders(folder);

    // A hidden name beside the target, so the rename stays within one file system.
    QByteArray temporary = QFile::encodeName(folder + QStringLiteral("/.") + nameOf(path) + QStringLiteral(".XXXXXX"));
    // mkostemp creates the file exclusively with mode 0600: the content is never readable by
    // others, not even for a moment.
    UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd) FileError::fail(kWrite, path, errno);

    bool renamed = false;
    struct RemoveTemporary {
        const QByteArray &name;
        const bool &renamed;
        ~RemoveTemporary() {
            if (!renamed) ::unlink(name.constData());
        }
    } cleanup{temporary, renamed};

    // The umask cannot widen a mode, but it could narrow it; the file is 0600 exactly.
    if (::fchmod(fd.get(), 0600) != 0) FileError::fail(kWrite, path, errno);
    writeAll(fd.get(), bytes, path);
    if (flushToDisk(fd.get()) != 0) FileError::fail(kWrite, path, errno);
    if (fd.close() != 0) FileError::fail(kWrite, path, errno);
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) FileError::fail(kWrite, path, errno);
    renamed = true;
    syncFolderOf(path, kWrite);
}

void removeIfPresent(const QString &path) {
    // unlink never removes a folder: a folder at the path fails (EISDIR) instead.
    if (::unlink(QFile::encodeName(path).constData()) != 0) {
        if (errno == ENOENT) return;
        FileError::fail(kRemove, path, errno);
    }
    // A cleared journal must stay cleared after a power loss, or a finished scene would be
    // offered for recovery again.
    syncFolderOf(path, kRemove);
}

} // namespace vantermoor::file
