// Moving Xcode caches to the simulated user's Trash: the scan, the move one by one with a check
// right before each, the partial result, and whether Xcode runs. Emptying the Trash through the
// Finder's script, run by the simulated osascript, and its failures.

#include "services/CleanupService.h"

#include "core/Error.h"
#include "platform/sim/WorkspaceState.h"
#include "services/CommandRunner.h"
#include "support/Async.h"
#include "support/PrintTo.h"
#include "support/SimHostFixture.h"
#include "support/TrashFailures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

class CleanupServiceTest : public SimHostFixture {
protected:
    void SetUp() override {
        SimHostFixture::SetUp();
        service = std::make_unique<CleanupService>(host->userFolders(), host->trash(), host->workspace());
        home = host->userFolders().home();
        derivedData = home + QStringLiteral("/Library/Developer/Xcode/DerivedData");
        for (const char *file : {"Alpha-abc/Build/Products/app.o", "Alpha-abc/Index.noindex/DataStore/v5", "ModuleCache.noindex/Foundation.pcm"}) {
            write(derivedData + QLatin1Char('/') + QLatin1String(file));
        }
        write(home + QStringLiteral("/Library/Caches/com.apple.dt.Xcode/fsCachedData/1"));
    }

    static void write(const QString &path) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    }

    std::vector<CacheCandidate> scan() { return await(service->scanCaches()).value_or(std::vector<CacheCandidate>()); }
    QStringList trash() { return QDir(home + QStringLiteral("/.Trash")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }
    static QStringList namesOf(const std::vector<CacheCandidate> &candidates) {
        QStringList names;
        for (const CacheCandidate &candidate : candidates) names.append(candidate.name);
        return names;
    }

    QString home;
    QString derivedData;
    std::unique_ptr<CleanupService> service;
};

TEST_F(CleanupServiceTest, ScansTheUsersCachesAndMovesThemToTheTrash) {
    const std::vector<CacheCandidate> candidates = scan();
    EXPECT_THAT(namesOf(candidates), ElementsAre(QStringLiteral("Alpha-abc / Build"), QStringLiteral("Alpha-abc / Index.noindex"),
                                                 QStringLiteral("ModuleCache.noindex"), QStringLiteral("Xcode 应用缓存")));
    for (const CacheCandidate &candidate : candidates) EXPECT_GE(candidate.bytes, 8192) << candidate.name.toStdString();

    EXPECT_EQ(await(service->moveCachesToTrash(candidates)), 4);
    EXPECT_THAT(trash(), UnorderedElementsAre(QStringLiteral("Build"), QStringLiteral("Index.noindex"), QStringLiteral("ModuleCache.noindex"),
                                              QStringLiteral("com.apple.dt.Xcode")));
    EXPECT_THAT(namesOf(scan()), ::testing::IsEmpty());
    EXPECT_EQ(await(service->moveCachesToTrash({})), 0);
}

TEST_F(CleanupServiceTest, StopsAtAFolderReplacedOrRemovedSinceTheScan) {
    std::vector<CacheCandidate> candidates = scan();
    candidates.pop_back();

    // The second folder is replaced by another of the same name (the old one is kept aside, so
    // the new one cannot reuse its file number).
    const QString index = derivedData + QStringLiteral("/Alpha-abc/Index.noindex");
    ASSERT_TRUE(QDir().rename(index, index + QStringLiteral(".old")));
    ASSERT_TRUE(QDir().mkpath(index));
    EXPECT_EQ(awaitError(service->moveCachesToTrash(candidates)),
              QStringLiteral("已移入废纸篓 1 项；“Alpha-abc / Index.noindex”未完成：缓存目录在扫描后已被替换，请重新扫描"));
    EXPECT_THAT(trash(), ElementsAre(QStringLiteral("Build")));
    EXPECT_TRUE(QFileInfo(derivedData + QStringLiteral("/ModuleCache.noindex/Foundation.pcm")).exists()) << "the rest is not touched";

    // A folder deleted since the scan no longer passes the safety check.
    ASSERT_TRUE(QDir(derivedData + QStringLiteral("/ModuleCache.noindex")).removeRecursively());
    EXPECT_EQ(awaitError(service->moveCachesToTrash({candidates[2]})),
              QStringLiteral("已移入废纸篓 0 项；“ModuleCache.noindex”未完成：缓存路径已变化或超出允许范围，请重新扫描"));
}

TEST_F(CleanupServiceTest, StopsWhereTheTrashRefusesAFolder) {
    const std::vector<CacheCandidate> candidates = scan();
    const QString refused = candidates[2].id();
    host->scriptCallFault({QStringLiteral("trash.move"), refused, CallFaultKind::Fail, EACCES});

    EXPECT_EQ(awaitError(service->moveCachesToTrash(candidates)),
              QStringLiteral("已移入废纸篓 2 项；“ModuleCache.noindex”未完成：") + FileError::from(QStringLiteral("移到废纸篓"), refused, EACCES).description());
    EXPECT_THAT(trash(), UnorderedElementsAre(QStringLiteral("Build"), QStringLiteral("Index.noindex")));
    EXPECT_TRUE(QFileInfo(refused).isDir());
    EXPECT_TRUE(QFileInfo(candidates[3].id()).isDir());
}

// The simulated Mac's Trash, noting the folder that each move names on the file system, where
// a ".." after a link leads to the link's target's parent.
class NotingTrash final : public Trash {
public:
    explicit NotingTrash(Trash &trash) : m_trash(trash) {}

    void moveToTrash(const QString &path) override {
        char *folder = ::realpath(QFile::encodeName(path.section(QLatin1Char('/'), 0, -2)).constData(), nullptr);
        named.append(folder ? QFile::decodeName(folder) + QLatin1Char('/') + path.section(QLatin1Char('/'), -1) : path);
        std::free(folder);
        m_trash.moveToTrash(path);
    }

    QStringList named;  // written on the service's thread, read after its result came back

private:
    Trash &m_trash;
};

TEST_F(CleanupServiceTest, MovesTheFolderThatWasCheckedNotOneALinkLeadsTo) {
    NotingTrash trash(host->trash());
    CleanupService noting(host->userFolders(), trash, host->workspace());
    const CacheCandidate scanned = scan().front();
    const QString build = derivedData + QStringLiteral("/Alpha-abc/Build");
    ASSERT_EQ(scanned.id(), build);

    // A folder of the user's that no cache check allows, and a link to a folder beside it inside
    // the project folder: "link/../Build" is the project's "Build" when read as text, and the
    // user's folder on the file system.
    const QString work = home + QStringLiteral("/Documents/Work");
    write(work + QStringLiteral("/Build/notes.txt"));
    ASSERT_TRUE(QDir().mkpath(work + QStringLiteral("/sub")));
    ASSERT_TRUE(QFile::link(work + QStringLiteral("/sub"), derivedData + QStringLiteral("/Alpha-abc/link")));
    CacheCandidate roundabout = scanned;
    roundabout.url = QUrl::fromLocalFile(derivedData + QStringLiteral("/Alpha-abc/link/../Build"));
    EXPECT_EQ(await(noting.moveCachesToTrash({roundabout})), 1);
    EXPECT_THAT(trash.named, ElementsAre(QFileInfo(derivedData).canonicalFilePath() + QStringLiteral("/Alpha-abc/Build")));
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("/Build/notes.txt")));
    EXPECT_FALSE(QFileInfo::exists(build));
}

TEST_F(CleanupServiceTest, AsksTheRunningApplicationsWhetherXcodeRunsEachTime) {
    // Installed, not running.
    ASSERT_TRUE(host->workspace().applicationLocation(QStringLiteral("com.apple.dt.Xcode")).has_value());
    EXPECT_FALSE(service->xcodeIsRunning());

    ASSERT_TRUE(await(host->workspace().openApplication(QStringLiteral("/Applications/Xcode.app"))));
    EXPECT_TRUE(service->xcodeIsRunning());
    host->store().update([](QJsonObject &state) { terminateApplications(state, QStringLiteral("Xcode")); });
    EXPECT_FALSE(service->xcodeIsRunning());
}

// MARK: Emptying the Trash

TEST_F(CleanupServiceTest, TheFinderEmptiesTheTrashAndNothingALinkInItLeadsTo) {
    EXPECT_EQ(service->trashFolder(), home + QStringLiteral("/.Trash"));
    ASSERT_TRUE(await(service->emptyTrash(CleanupService::kEmptyTrashTimeout))) << "no Trash folder yet";

    QTemporaryDir outside;
    const QString kept = outside.filePath(QStringLiteral("kept.txt"));
    write(kept);
    const QString folder = service->trashFolder();
    write(folder + QStringLiteral("/report.pdf"));
    write(folder + QStringLiteral("/.DS_Store"));
    write(folder + QStringLiteral("/DerivedData 2/App-abc/Build/app.o"));
    ASSERT_TRUE(QFile::link(kept, folder + QStringLiteral("/kept link")));
    ASSERT_TRUE(QFile::link(outside.path(), folder + QStringLiteral("/outside link")));

    ASSERT_TRUE(await(service->emptyTrash(CleanupService::kEmptyTrashTimeout)));
    EXPECT_THAT(trash(), ::testing::IsEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "the Trash itself stays";
    EXPECT_TRUE(QFileInfo::exists(kept)) << "links are removed, not followed";

    // A Trash that leads out of the simulated Mac is not emptied.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(outside.path(), folder));
    EXPECT_TRUE(awaitError(service->emptyTrash(CleanupService::kEmptyTrashTimeout)).contains(QStringLiteral("not a folder inside its host")));
    EXPECT_TRUE(QFileInfo::exists(kept));
}

TEST_F(CleanupServiceTest, AFailureToEmptyTheTrashIsTheRunnersSentenceAndLeavesItAsItWas) {
    write(service->trashFolder() + QStringLiteral("/report.pdf"));
    const std::vector<TrashFailure> cases = trashFailures();
    for (const TrashFailure &c : cases) {
        ToolFault fault = c.fault;
        fault.times = 1;
        host->scriptToolFault(fault);
        if (!fault.hang) {
            EXPECT_EQ(awaitError(service->emptyTrash(c.timeout)), c.sentence) << c.name;
        } else {
            // A Finder that never answers is ended by the run's SIGTERM once it has started: a
            // short time-out could end it before it got as far as being counted.
            const std::size_t before = host->toolRuns().size();
            auto emptying = service->emptyTrash(CleanupService::kEmptyTrashTimeout);
            ASSERT_TRUE(spinUntil([&] { return host->toolRuns().size() > before; })) << c.name;
            CommandRunner::cancelAll();
            EXPECT_EQ(awaitError(std::move(emptying)), c.sentence) << c.name;
        }
        EXPECT_EQ(trash(), QStringList{QStringLiteral("report.pdf")}) << c.name;
    }
    // The script the Finder was sent, each time.
    const std::vector<ToolRun> runs = host->toolRuns();
    ASSERT_EQ(runs.size(), cases.size());
    EXPECT_EQ(runs.back().arguments, (QStringList{QStringLiteral("-e"), QStringLiteral("tell application \"Finder\" to empty trash")}));
}

} // namespace
