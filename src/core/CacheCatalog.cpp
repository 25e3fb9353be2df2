#include "core/CacheCatalog.h"

#include "core/Error.h"
#include "core/Scoped.h"

#include <QCollator>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantermoor {

namespace {

const QString kModuleCache = QStringLiteral("ModuleCache.noindex");
const QString kCompilationCache = QStringLiteral("CompilationCache.noindex");
const QString kBuild = QStringLiteral("Build");
const QString kIndex = QStringLiteral("Index.noindex");

const QString kPathChanged = QStringLiteral("缓存路径已变化或超出允许范围，请重新扫描");
const QString kReplaced = QStringLiteral("缓存目录在扫描后已被替换，请重新扫描");
const QString kSizeUnreadable = QStringLiteral("无法读取缓存大小");

// The components of an absolute path with "." and ".." resolved lexically; links are kept as
// they are. ".." at the root stays at the root, as the file system treats it.
QStringList standardComponents(const QString &path) {
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    QStringList components;
    for (const QString &part : absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (!components.isEmpty()) components.removeLast();
            continue;
        }
        components.append(part);
    }
    return components;
}

QString joined(const QStringList &components) {
    return QLatin1Char('/') + components.join(QLatin1Char('/'));
}

QString standardized(const QString &path) { return joined(standardComponents(path)); }

bool startsWith(const QStringList &components, const QStringList &prefix) {
    if (components.size() < prefix.size()) return false;
    return std::equal(prefix.cbegin(), prefix.cend(), components.cbegin());
}

// The path with every symbolic link resolved; empty when it cannot be resolved.
QString resolved(const QString &path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(QFile::encodeName(path).constData(), nullptr), &std::free);
    return real ? QFile::decodeName(real.get()) : QString();
}

bool isInside(const QString &path, const QString &root) {
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(prefix);
}

bool lstatPath(const QString &path, struct stat &status) {
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

struct DirCloser {
    void operator()(DIR *dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Opens a folder without following a link at its last component.
DirHandle openFolder(int parent, const char *name) {
    UniqueFd fd(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return nullptr;
    DIR *dir = ::fdopendir(fd.get());
    if (!dir) {
        const int saved = errno;  // for the caller's message, past the close
        fd.reset();
        errno = saved;
        return nullptr;
    }
    fd.release();  // the folder handle owns it now
    return DirHandle(dir);
}

// Orders names as a file browser does: numbers by value, letters without regard to case. Qt's
// collator for the C locale (LC_ALL=C, as in containers and scheduled jobs) compares code points
// and has no numeric mode, which would put "proj10" before "proj9"; a locale whose collator counts
// then takes its place.
QCollator fileNameCollator(const QLocale &locale) {
    const auto configured = [](const QLocale &chosen) {
        QCollator collator(chosen);
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        return collator;
    };
    QCollator collator = configured(locale);
    if (collator.compare(QStringLiteral("9"), QStringLiteral("10")) < 0) return collator;
    return configured(QLocale(QLocale::English, QLocale::UnitedStates));
}

} // namespace

CacheCatalog::CacheCatalog(const QString &home, const QLocale &locale)
    : m_home(standardized(home)), m_homeComponents(standardComponents(home)), m_locale(locale) {}

namespace {

QStringList derivedDataComponents(const QStringList &home) {
    return home + QStringList{QStringLiteral("Library"), QStringLiteral("Developer"), QStringLiteral("Xcode"), QStringLiteral("DerivedData")};
}

QStringList xcodeCacheComponents(const QStringList &home) {
    return home + QStringList{QStringLiteral("Library"), QStringLiteral("Caches"), QStringLiteral("com.apple.dt.Xcode")};
}

} // namespace

std::vector<CacheCandidate> CacheCatalog::scan() const {
    const QString derivedData = joined(derivedDataComponents(m_homeComponents));
    QStringList locations;

    struct stat status {};
    const QByteArray encodedDerivedData = QFile::encodeName(derivedData);
    const bool exists = ::stat(encodedDerivedData.constData(), &status) == 0;
    // Only a missing folder is skipped; anything else that stops us from looking is reported.
    if (exists || (errno != ENOENT && errno != ENOTDIR)) {
        DirHandle dir(::opendir(encodedDerivedData.constData()));
        if (!dir) throw FileError::from(QStringLiteral("读取文件夹"), derivedData, errno);
        QStringList names;
        for (;;) {
            errno = 0;
            const dirent *entry = ::readdir(dir.get());
            if (!entry) {
                if (errno != 0) throw FileError::from(QStringLiteral("读取文件夹"), derivedData, errno);
                break;
            }
            // Hidden entries (and "." and "..") are never looked at.
            if (entry->d_name[0] == '.') continue;
            names.append(QFile::decodeName(entry->d_name));
        }
        // The system lists in no particular order; fix one so that equal display names keep a
        // stable order across scans.
        std::sort(names.begin(), names.end());
        for (const QString &name : names) {
            const QString entry = derivedData + QLatin1Char('/') + name;
            if (name == kModuleCache || name == kCompilationCache) {
                locations.append(entry);
            } else {
                locations.append(entry + QLatin1Char('/') + kBuild);
                locations.append(entry + QLatin1Char('/') + kIndex);
            }
        }
    }
    locations.append(joined(xcodeCacheComponents(m_homeComponents)));

    std::vector<CacheCandidate> candidates;
    for (const QString &location : locations) {
        if (!allowed(location)) continue;
        struct stat attributes {};
        if (!lstatPath(location, attributes)) throw FileError::from(QStringLiteral("读取文件属性"), location, errno);
        candidates.push_back(CacheCandidate{
            QUrl::fromLocalFile(location),
            displayName(location),
            byteCount(location),
            static_cast<std::uint64_t>(attributes.st_dev),
            static_cast<std::uint64_t>(attributes.st_ino),
        });
    }
    const QCollator collator = fileNameCollator(m_locale);
    std::stable_sort(candidates.begin(), candidates.end(), [&collator](const CacheCandidate &a, const CacheCandidate &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return candidates;
}

QString CacheCatalog::validateForRemoval(const CacheCandidate &candidate) const {
    const QString path = candidate.url.isLocalFile() ? candidate.url.toLocalFile() : QString();
    if (path.isEmpty() || !allowed(path)) throw VantermoorError(kPathChanged);
    // The attributes of the folder that was judged: the standardized path, not one whose ".."
    // the file system would resolve through a link.
    const QString location = standardized(path);
    struct stat attributes {};
    if (!lstatPath(location, attributes)) throw FileError::from(QStringLiteral("读取文件属性"), location, errno);
    if (static_cast<std::uint64_t>(attributes.st_dev) != candidate.device ||
        static_cast<std::uint64_t>(attributes.st_ino) != candidate.inode) {
        throw VantermoorError(kReplaced);
    }
    return location;
}

bool CacheCatalog::allowed(const QString &path) const {
    // The file system reads a path only up to a NUL: such a path would be judged by its text
    // and acted on as a shorter one.
    if (path.contains(QChar(0))) return false;
    const QStringList components = standardComponents(path);
    const QStringList derivedData = derivedDataComponents(m_homeComponents);

    QStringList root;
    bool inDerivedData = false;
    if (startsWith(components, derivedData)) {
        const qsizetype extra = components.size() - derivedData.size();
        const QString &last = components.last();
        inDerivedData = (extra == 1 && (last == kModuleCache || last == kCompilationCache)) ||
                        (extra == 2 && (last == kBuild || last == kIndex));
    }
    if (inDerivedData) {
        root = derivedData;
    } else {
        const QStringList xcodeCache = xcodeCacheComponents(m_homeComponents);
        if (components != xcodeCache) return false;
        root = xcodeCache.mid(0, xcodeCache.size() - 1);
    }

    // A link at or above the root is followed on both sides; one that leads the location out of
    // its root fails here.
    const QString location = joined(components);
    const QString resolvedLocation = resolved(location);
    const QString resolvedRoot = resolved(joined(root));
    if (resolvedLocation.isEmpty() || resolvedRoot.isEmpty() || !isInside(resolvedLocation, resolvedRoot)) return false;

    struct stat status {};
    if (!lstatPath(location, status) || S_ISLNK(status.st_mode) || !S_ISDIR(status.st_mode)) return false;

    // No link between the root and the location, the location itself included.
    for (qsizetype count = components.size(); count > root.size(); --count) {
        struct stat step {};
        if (lstatPath(joined(components.mid(0, count)), step) && S_ISLNK(step.st_mode)) return false;
    }
    return true;
}

std::int64_t CacheCatalog::byteCount(const QString &path) {
    DirHandle top = openFolder(AT_FDCWD, QFile::encodeName(path).constData());
    if (!top) throw VantermoorError(kSizeUnreadable);

    struct Level {
        DirHandle dir;
        QByteArray path;
    };
    std::vector<Level> levels;
    levels.push_back(Level{std::move(top), QFile::encodeName(path)});
    std::int64_t total = 0;
    while (!levels.empty()) {
        Level &level = levels.back();
        errno = 0;
        const dirent *entry = ::readdir(level.dir.get());
        if (!entry) {
            if (errno != 0) throw FileError::from(QStringLiteral("读取文件夹"), QFile::decodeName(level.path), errno);
            levels.pop_back();
            continue;
        }
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        const QByteArray itemPath = level.path + '/' + name;
        struct stat status {};
        if (::fstatat(::dirfd(level.dir.get()), name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            throw FileError::from(QStringLiteral("读取文件属性"), QFile::decodeName(itemPath), errno);
        }
        if (S_ISREG(status.st_mode)) {
            // What the file occupies on disk: a sparse or compressed file counts its blocks.
            total += static_cast<std::int64_t>(status.st_blocks) * 512;
        } else if (S_ISDIR(status.st_mode)) {
            DirHandle child = openFolder(::dirfd(level.dir.get()), name);
            if (!child) throw FileError::from(QStringLiteral("读取文件夹"), QFile::decodeName(itemPath), errno);
            levels.push_back(Level{std::move(child), itemPath});  // invalidates `level`
        }
        // Links are neither followed nor counted; other kinds of items occupy nothing here.
    }
    return total;
}

QString CacheCatalog::displayName(const QString &path) const {
    const QStringList components = standardComponents(path);
    if (components == xcodeCacheComponents(m_homeComponents)) return QStringLiteral("Xcode 应用缓存");
    const QString &last = components.last();
    const QStringList parent = components.mid(0, components.size() - 1);
    if (parent == derivedDataComponents(m_homeComponents)) return last;
    return parent.last() + QStringLiteral(" / ") + last;
}

} // namespace vantermoor
