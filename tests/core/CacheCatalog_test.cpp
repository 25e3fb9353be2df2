#include "core/CacheCatalog.h"
#include "core/Error.h"
#include "support/PrintTo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantermoor;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const QString kPathChanged = QStringLiteral("缓存路径已变化或超出允许范围，请重新扫描");
const QString kReplaced = QStringLiteral("缓存目录在扫描后已被替换，请重新扫描");

struct stat statusOf(const QString &path) {
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status;
}

// A home folder in a temporary directory, with helpers to lay out caches in it.
class CacheCatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temporary.isValid());
        home = temporary.path() + QStringLiteral("/home");
        outside = temporary.path() + QStringLiteral("/outside");
        derivedData = home + QStringLiteral("/Library/Developer/Xcode/DerivedData");
        xcodeCache = home + QStringLiteral("/Library/Caches/com.apple.dt.Xcode");
        ASSERT_TRUE(QDir().mkpath(home));
        ASSERT_TRUE(QDir().mkpath(outside));
    }

    static void makeFolder(const QString &path) { ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString(); }

    static void writeFile(const QString &path, const QByteArray &content) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(content);
    }

    static void link(const QString &target, const QString &at) {
        QDir().mkpath(QFileInfo(at).path());
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0) << at.toStdString();
    }

    // Scans under a locale given explicitly, so that the order does not depend on the machine's.
    std::vector<CacheCandidate> scan(const QLocale &locale = QLocale(QLocale::English, QLocale::UnitedStates)) const {
        return CacheCatalog(home, locale).scan();
    }

    static QStringList namesOf(const std::vector<CacheCandidate> &candidates) {
        QStringList names;
        for (const auto &candidate : candidates) names.append(candidate.name);
        return names;
    }

    // A candidate for a folder as a scan would have recorded it now.
    static CacheCandidate candidateFor(const QString &path) {
        const struct stat status = statusOf(path);
        return CacheCandidate{QUrl::fromLocalFile(path), QString(), 0, static_cast<std::uint64_t>(status.st_dev),
                              static_cast<std::uint64_t>(status.st_ino)};
    }

    // The failure message of validating the candidate; empty when it passes.
    QString validation(const CacheCandidate &candidate) const {
        try {
            CacheCatalog(home).validateForRemoval(candidate);
        } catch (const std::exception &error) {
            return userDescription(error);
        }
        return {};
    }

    QTemporaryDir temporary;
    QString home;
    QString outside;
    QString derivedData;
    QString xcodeCache;
};

TEST_F(CacheCatalogTest, AnEmptyHomeHasNothingAndTheXcodeCacheAloneIsFound) {
    EXPECT_THAT(scan(), IsEmpty());

    makeFolder(xcodeCache);
    const auto candidates = scan();
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].name, QStringLiteral("Xcode 应用缓存"));
    EXPECT_EQ(candidates[0].id(), xcodeCache);
    EXPECT_EQ(candidates[0].inode, static_cast<std::uint64_t>(statusOf(xcodeCache).st_ino));
    EXPECT_EQ(candidates[0].device, static_cast<std::uint64_t>(statusOf(xcodeCache).st_dev));
}

TEST_F(CacheCatalogTest, ScanFindsTheAllowedFoldersInFileBrowserOrder) {
    makeFolder(derivedData + QStringLiteral("/ModuleCache.noindex"));
    makeFolder(derivedData + QStringLiteral("/CompilationCache.noindex"));
    makeFolder(derivedData + QStringLiteral("/proj10-abc/Build"));
    makeFolder(derivedData + QStringLiteral("/proj9-def/Build"));
    makeFolder(derivedData + QStringLiteral("/proj9-def/Index.noindex"));
    makeFolder(derivedData + QStringLiteral("/Zeta-ghi/Index.noindex"));  // no Build: it drops out
    makeFolder(derivedData + QStringLiteral("/alpha-jkl/Build"));
    makeFolder(derivedData + QStringLiteral("/alpha-jkl/Build/Products"));  // inside a candidate, not one
    makeFolder(derivedData + QStringLiteral("/alpha-jkl/Logs"));
    makeFolder(derivedData + QStringLiteral("/.hidden/Build"));
    writeFile(derivedData + QStringLiteral("/stray"), "x");
    makeFolder(xcodeCache);
    makeFolder(xcodeCache + QStringLiteral("/sub"));

    // The same order under the C locale (LC_ALL=C), whose collator has no numeric mode, as under
    // locales whose collators count.
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Chinese, QLocale::China), QLocale::c()}) {
        const auto candidates = scan(locale);
        EXPECT_THAT(namesOf(candidates), ElementsAre(QStringLiteral("alpha-jkl / Build"), QStringLiteral("CompilationCache.noindex"),
                                                     QStringLiteral("ModuleCache.noindex"), QStringLiteral("proj9-def / Build"),
                                                     QStringLiteral("proj9-def / Index.noindex"), QStringLiteral("proj10-abc / Build"),
                                                     QStringLiteral("Xcode 应用缓存"), QStringLiteral("Zeta-ghi / Index.noindex")))
            << locale.name().toStdString();
        EXPECT_EQ(candidates[0].id(), derivedData + QStringLiteral("/alpha-jkl/Build"));
    }
}

TEST_F(CacheCatalogTest, SizesAreAllocatedBlocksOfRegularFilesOnly) {
    const QString build = derivedData + QStringLiteral("/proj/Build");
    writeFile(build + QStringLiteral("/a.o"), QByteArray(10000, 'a'));
    writeFile(build + QStringLiteral("/.hidden"), QByteArray(5000, 'h'));
    writeFile(build + QStringLiteral("/deep/er/b.o"), QByteArray(3000, 'b'));

    // A sparse file: 64 MiB long, one small block written at its end.
    const QString sparse = build + QStringLiteral("/sparse.bin");
    {
        const int fd = ::open(QFile::encodeName(sparse).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "end", 3, 64 * 1024 * 1024), 3);
        ::close(fd);
    }
    // Links add nothing, even to a large file or a folder full of them.
    writeFile(outside + QStringLiteral("/big.bin"), QByteArray(200000, 'z'));
    link(outside + QStringLiteral("/big.bin"), build + QStringLiteral("/link.bin"));
    link(outside, build + QStringLiteral("/linked-folder"));

    std::int64_t expected = 0;
    for (const char *file : {"/a.o", "/.hidden", "/deep/er/b.o", "/sparse.bin"}) {
        expected += static_cast<std::int64_t>(statusOf(build + QLatin1String(file)).st_blocks) * 512;
    }
    const auto candidates = scan();
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].bytes, expected);
    EXPECT_LT(candidates[0].bytes, 1024 * 1024) << "the sparse file counted its length, not its blocks";
}

TEST_F(CacheCatalogTest, LinksBelowTheRootAreNeverCandidates) {
    makeFolder(derivedData + QStringLiteral("/real/Build"));
    // A Build that is a link, even one pointing back inside DerivedData.
    makeFolder(derivedData + QStringLiteral("/linked-build"));
    link(derivedData + QStringLiteral("/real/Build"), derivedData + QStringLiteral("/linked-build/Build"));
    // A project folder that is a link, inside and out.
    link(derivedData + QStringLiteral("/real"), derivedData + QStringLiteral("/linked-project"));
    makeFolder(outside + QStringLiteral("/project/Index.noindex"));
    link(outside + QStringLiteral("/project"), derivedData + QStringLiteral("/escaping-project"));
    // Module cache and the Xcode cache as links.
    makeFolder(outside + QStringLiteral("/modules"));
    link(outside + QStringLiteral("/modules"), derivedData + QStringLiteral("/ModuleCache.noindex"));
    makeFolder(outside + QStringLiteral("/xcode"));
    link(outside + QStringLiteral("/xcode"), xcodeCache);

    EXPECT_THAT(namesOf(scan()), ElementsAre(QStringLiteral("real / Build")));

    for (const char *path : {"/linked-build/Build", "/linked-project/Build", "/escaping-project/Index.noindex", "/ModuleCache.noindex"}) {
        const QString location = derivedData + QLatin1String(path);
        EXPECT_EQ(validation(candidateFor(location)), kPathChanged) << path;
    }
    EXPECT_EQ(validation(candidateFor(xcodeCache)), kPathChanged);
}

TEST_F(CacheCatalogTest, ALinkAtOrAboveTheRootIsFollowed) {
    // DerivedData on another disk, reached through a link; the user's Library through another.
    const QString elsewhere = outside + QStringLiteral("/DerivedData");
    makeFolder(elsewhere + QStringLiteral("/proj/Build"));
    makeFolder(elsewhere + QStringLiteral("/ModuleCache.noindex"));
    link(elsewhere, derivedData);
    makeFolder(outside + QStringLiteral("/Caches/com.apple.dt.Xcode"));
    makeFolder(home + QStringLiteral("/Library"));
    link(outside + QStringLiteral("/Caches"), home + QStringLiteral("/Library/Caches"));

    const auto candidates = scan();
    EXPECT_THAT(namesOf(candidates),
                ElementsAre(QStringLiteral("ModuleCache.noindex"), QStringLiteral("proj / Build"), QStringLiteral("Xcode 应用缓存")));
    for (const auto &candidate : candidates) EXPECT_EQ(validation(candidate), QString()) << candidate.id().toStdString();
}

TEST_F(CacheCatalogTest, ValidationJudgesTheStandardizedPathAndRefusesAnyOtherPlace) {
    makeFolder(derivedData + QStringLiteral("/ModuleCache.noindex"));
    makeFolder(derivedData + QStringLiteral("/proj/Build/Products"));
    makeFolder(xcodeCache + QStringLiteral("/sub"));
    makeFolder(home + QStringLiteral("/Documents"));

    // Into a project folder and back up again: this is the module cache.
    const QString roundabout = derivedData + QStringLiteral("/proj/./../ModuleCache.noindex");
    CacheCandidate candidate = candidateFor(derivedData + QStringLiteral("/ModuleCache.noindex"));
    candidate.url = QUrl::fromLocalFile(roundabout);
    EXPECT_EQ(validation(candidate), QString());

    for (const QString &refused : {
             derivedData + QStringLiteral("/proj/Build/Products"),  // three levels below DerivedData
             derivedData + QStringLiteral("/proj"),
             derivedData,
             xcodeCache + QStringLiteral("/sub"),
             home + QStringLiteral("/Library/Caches"),
             home + QStringLiteral("/Documents"),
             derivedData + QStringLiteral("/proj/Build/../../../../../../Documents"),
         }) {
        EXPECT_EQ(validation(candidateFor(refused)), kPathChanged) << refused.toStdString();
    }
    // An allowed place that is not there, or not a folder.
    writeFile(derivedData + QStringLiteral("/other/Build"), "file");
    CacheCandidate missing{QUrl::fromLocalFile(derivedData + QStringLiteral("/gone/Build")), QString(), 0, 1, 1};
    EXPECT_EQ(validation(missing), kPathChanged);
    EXPECT_EQ(validation(candidateFor(derivedData + QStringLiteral("/other/Build"))), kPathChanged);
    EXPECT_EQ(validation(CacheCandidate{QUrl(QStringLiteral("https://example.com/x")), QString(), 0, 0, 0}), kPathChanged);
}

TEST_F(CacheCatalogTest, APathWithANulIsRefusedBeforeTheFileSystemCutsItShort) {
    // Read up to its NUL, ".../proj\0/Build" is the project folder, which is no cache: judged
    // by its text it would pass as that project's "Build".
    const QString project = derivedData + QStringLiteral("/proj");
    makeFolder(project + QStringLiteral("/Build"));
    CacheCandidate cut = candidateFor(project);
    cut.url = QUrl::fromLocalFile(project + QChar(0) + QStringLiteral("/Build"));
    ASSERT_TRUE(cut.id().contains(QChar(0)));
    EXPECT_EQ(validation(cut), kPathChanged);
}

TEST_F(CacheCatalogTest, AFolderReplacedAfterTheScanIsRefused) {
    const QString build = derivedData + QStringLiteral("/proj/Build");
    makeFolder(build);
    const auto candidates = scan();
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(validation(candidates[0]), QString());

    // Recreated: moved away first, so that the new folder cannot reuse the old file number.
    ASSERT_EQ(::rename(QFile::encodeName(build).constData(), QFile::encodeName(outside + QStringLiteral("/old")).constData()), 0);
    makeFolder(build);
    ASSERT_NE(static_cast<std::uint64_t>(statusOf(build).st_ino), candidates[0].inode);
    EXPECT_EQ(validation(candidates[0]), kReplaced);

    // Replaced by a link to the very folder that was scanned.
    ASSERT_TRUE(QDir(build).removeRecursively());
    link(outside + QStringLiteral("/old"), build);
    EXPECT_EQ(validation(candidates[0]), kPathChanged);

    // Gone.
    ASSERT_EQ(::unlink(QFile::encodeName(build).constData()), 0);
    EXPECT_EQ(validation(candidates[0]), kPathChanged);
}

TEST_F(CacheCatalogTest, ADerivedDataThatCannotBeListedFailsTheScan) {
    makeFolder(QFileInfo(derivedData).path());
    writeFile(derivedData, "not a folder");
    makeFolder(xcodeCache);
    try {
        scan();
        ADD_FAILURE() << "the scan succeeded";
    } catch (const FileError &error) {
        EXPECT_EQ(error.code(), ENOTDIR);
        EXPECT_TRUE(error.description().contains(derivedData));
    }

    // A dangling link is nothing that exists: skipped.
    ASSERT_TRUE(QFile::remove(derivedData));
    link(outside + QStringLiteral("/nowhere"), derivedData);
    EXPECT_THAT(namesOf(scan()), ElementsAre(QStringLiteral("Xcode 应用缓存")));
}

TEST_F(CacheCatalogTest, HomeIsStandardized) {
    makeFolder(xcodeCache);
    const CacheCatalog catalog(home + QStringLiteral("/./Library/../"));
    EXPECT_EQ(catalog.home(), home);
    ASSERT_EQ(catalog.scan().size(), 1u);
    EXPECT_EQ(catalog.scan()[0].id(), xcodeCache);
}

// Names are ordered as the given locale collates them, as a file browser there shows them:
// numbers by value, accented letters with their base letter, Chinese as that locale sorts it.
TEST_F(CacheCatalogTest, NamesFollowTheCollationOfTheLocaleGiven) {
    for (const char *project : {"proj10", "proj9", "Fig", "Éclair", "Dock", "北京", "上海"}) {
        makeFolder(derivedData + QLatin1Char('/') + QString::fromUtf8(project) + QStringLiteral("/Build"));
    }
    makeFolder(xcodeCache);
    const auto names = [&](const QLocale &locale) { return namesOf(CacheCatalog(home, locale).scan()); };

    EXPECT_THAT(names(QLocale(QLocale::English, QLocale::UnitedStates)),
                ElementsAre(QStringLiteral("Dock / Build"), QStringLiteral("Éclair / Build"), QStringLiteral("Fig / Build"),
                            QStringLiteral("proj9 / Build"), QStringLiteral("proj10 / Build"), QStringLiteral("Xcode 应用缓存"),
                            QStringLiteral("上海 / Build"), QStringLiteral("北京 / Build")));
    // Pinyin: Běijīng before Shànghǎi, and Chinese names ahead of Latin ones.
    EXPECT_THAT(names(QLocale(QLocale::Chinese, QLocale::China)),
                ElementsAre(QStringLiteral("北京 / Build"), QStringLiteral("上海 / Build"), QStringLiteral("Dock / Build"),
                            QStringLiteral("Éclair / Build"), QStringLiteral("Fig / Build"), QStringLiteral("proj9 / Build"),
                            QStringLiteral("proj10 / Build"), QStringLiteral("Xcode 应用缓存")));
}

} // namespace
