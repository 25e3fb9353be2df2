#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <vector>

namespace vantermoor {

// One rebuildable Xcode cache folder that may be moved to the Trash.
struct CacheCandidate {
    QUrl url;             // the folder (a file URL)
    QString name;         // display name
    std::int64_t bytes;   // allocated size of the regular files inside
    std::uint64_t device; // file system's device number at scan time
    std::uint64_t inode;  // the folder's file number at scan time

    // A candidate is identified by its path.
    QString id() const { return url.toLocalFile(); }

    friend bool operator==(const CacheCandidate &, const CacheCandidate &) = default;
};

// Finds, measures and names the Xcode caches under a home folder, and decides (when scanning
// and again right before each move) whether a folder is still one of the few places we may
// touch and still the very folder that was measured. Only reads the file system; every call
// blocks and may take long for large folders, so callers run it off the main thread.
//
// The allowed locations under home:
//   Library/Developer/Xcode/DerivedData/ModuleCache.noindex
//   Library/Developer/Xcode/DerivedData/CompilationCache.noindex
//   Library/Developer/Xcode/DerivedData/<project>/Build
//   Library/Developer/Xcode/DerivedData/<project>/Index.noindex
//   Library/Caches/com.apple.dt.Xcode
class CacheCatalog {
public:
    // `home` is standardized lexically (made absolute, "." and ".." removed, links kept). Names
    // are ordered as `locale` collates them, the user's locale unless another is given.
    explicit CacheCatalog(const QString &home, const QLocale &locale = QLocale());

    const QString &home() const noexcept { return m_home; }

    // The candidates, in the order a file browser shows names: the locale's collation, numbers by
    // value ("proj9" before "proj10"), letters without regard to case; names that compare equal
    // keep the order of their paths. A locale whose collator cannot compare numbers (the C
    // locale) is collated as American English. Fails with a file-system error (FileError) or with
    // "无法读取缓存大小".
    std::vector<CacheCandidate> scan() const;

    // Fails when the candidate left the allowed places (links included) or was replaced by
    // another folder since it was scanned. Returns the path that was judged: the candidate's
    // path standardized. Only that path may be moved: the file system would resolve a ".." in
    // the candidate's own path through a link, to a folder that was never judged.
    QString validateForRemoval(const CacheCandidate &candidate) const;

private:
    bool allowed(const QString &path) const;
    static std::int64_t byteCount(const QString &path);
    QString displayName(const QString &path) const;

    QString m_home;
    QStringList m_homeComponents;
    QLocale m_locale;
};

} // namespace vantermoor
