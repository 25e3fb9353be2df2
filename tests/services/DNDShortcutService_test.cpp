// Do Not Disturb through the companion shortcut on the simulated Mac: the real "shortcuts" tool
// of the simulated host, its Focus and its Shortcuts library, the exchange files in the host's
// temporary folder, and a clock the test moves.

#include "services/DNDShortcutService.h"

#include "core/Error.h"
#include "core/Json.h"
#include "platform/sim/FocusState.h"
#include "support/Async.h"
#include "support/Failure.h"
#include "support/PrintTo.h"
#include "support/SimHostFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;

namespace {

const QString kUnconfirmed = QStringLiteral("勿扰状态未能确认，请重新安装配套快捷指令后重试");
const QString kSwitchUnconfirmed = QStringLiteral("勿扰模式的切换结果未能确认，请稍后重试");
const QString kInstallerFailed = QStringLiteral("无法打开配套快捷指令，请重新安装青禾小舟后重试");
const QStringList kList{QStringLiteral("list")};
const QStringList kRun{QStringLiteral("run")};

bool isNotInstalled(const Outcome<DNDState> &outcome) {
    if (!outcome.failed()) return false;
    try {
        std::rethrow_exception(outcome.error);
    } catch (const DNDShortcutError &) {
        return true;
    } catch (...) {
        return false;
    }
}

class DNDShortcutServiceTest : public SimHostFixture {
protected:
    void SetUp() override {
        SimHostFixture::SetUp();
        service = makeService();
    }

    // Time-outs ample for a loaded machine (the simulated tools start as processes of their own)
    // yet short of the tests' watchdog; the one test about the read's time-out sets its own.
    std::unique_ptr<DNDShortcutService> makeService(double readTimeout = 25.0) {
        DNDShortcutTimeouts timeouts;
        timeouts.list = 25;
        timeouts.read = readTimeout;
        timeouts.change = 25;
        return std::make_unique<DNDShortcutService>(*host, [this] { return now; }, timeouts, [this] { return nextExchange; });
    }

    void installCompanion() {
        host->store().update([](QJsonObject &state) { importShortcut(state, DNDShortcut::name); });
    }

    // Counts the runs of the shortcuts tool whose arguments start with `prefix`, from the
    // moment count() is called, in the simulated Mac's run log.
    void count(const QStringList &prefix) { counted[prefix] = loggedRuns(prefix); }
    int runs(const QStringList &prefix) { return loggedRuns(prefix) - counted[prefix]; }
    int loggedRuns(const QStringList &prefix) {
        const auto log = host->toolRuns();
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const ToolRun &run) {
            return run.tool == QLatin1String("shortcuts") && run.arguments.mid(0, prefix.size()) == prefix;
        }));
    }

    // The shortcut's next run writes no answer; `plant` puts one in its place first.
    Outcome<DNDState> readWithPlantedAnswer(const std::function<void(const QString &statePath)> &plant) {
        host->scriptToolFault(ToolFault{QStringLiteral("shortcuts"), kRun, 0, {}, {}, 0, false, 1});
        auto task = service->read();
        // The run has started: its exchange folder exists while the tool runs.
        const QString folder = exchangeFolder();
        EXPECT_FALSE(folder.isEmpty());
        plant(folder + QStringLiteral("/state.txt"));
        return runToCompletion(std::move(task));
    }

    QString exchangeFolder() const {
        return host->userFolders().temporary() + QStringLiteral("/Vantermoor-DND-") + json::uuidText(nextExchange);
    }
    QStringList exchangeFolders() const {
        return QDir(host->userFolders().temporary()).entryList({QStringLiteral("Vantermoor-DND-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
    }

    std::map<QStringList, int> counted;
    double now = 1000;
    QUuid nextExchange = QUuid::createUuid();
    std::unique_ptr<DNDShortcutService> service;
};

TEST_F(DNDShortcutServiceTest, ReadsAndSwitchesDoNotDisturbAndKeepsTheConfirmedState) {
    installCompanion();
    EXPECT_EQ(service->installation(), DNDInstallation::checking());
    EXPECT_EQ(await(service->read()), std::optional(DNDState::off()));
    EXPECT_EQ(service->installation(), DNDInstallation::installed());
    EXPECT_TRUE(service->identifier().has_value());

    count(kRun);
    EXPECT_TRUE(await(service->set(true)));
    EXPECT_EQ(host->focus(), kDoNotDisturbFocus);
    EXPECT_EQ(runs(kRun), 2) << "a fresh read, then the switch";
    // The switch's answer is adopted: reading needs no run while the assertions file is unchanged.
    EXPECT_EQ(await(service->read()), std::optional(DNDState::on()));
    EXPECT_EQ(runs(kRun), 2);

    EXPECT_TRUE(await(service->set(false)));
    EXPECT_EQ(host->focus(), QString());
    // Already off: one read, no command.
    EXPECT_TRUE(await(service->set(false)));
    EXPECT_EQ(runs(kRun), 5);
    EXPECT_TRUE(exchangeFolders().isEmpty());

    // The user switches Do Not Disturb on in Control Centre: the assertions file changes.
    host->setFocus(kDoNotDisturbFocus);
    EXPECT_EQ(await(service->read()), std::optional(DNDState::on()));
}

TEST_F(DNDShortcutServiceTest, AnotherFocusIsNeverSwitchedOffAndAnUnconfirmedSwitchIsNotCached) {
    installCompanion();
    host->setFocus(QStringLiteral("工作"));
    EXPECT_EQ(await(service->read()), std::optional(DNDState::other(QStringLiteral("工作"))));

    count(kRun);
    EXPECT_EQ(awaitError(service->set(false)), QStringLiteral("当前使用其他专注模式，未关闭它"));
    EXPECT_EQ(host->focus(), QStringLiteral("工作"));
    EXPECT_EQ(runs(kRun), 1) << "the fresh read only";

    // Switching on replaces the other Focus.
    EXPECT_TRUE(await(service->set(true)));
    EXPECT_EQ(host->focus(), kDoNotDisturbFocus);

    // Another Focus comes on right after the shortcut switched off: the switch is not confirmed
    // and nothing of it stays cached.
    host->setFocusDuringNextRun(QStringLiteral("睡眠"));
    EXPECT_EQ(awaitError(service->set(false)), QStringLiteral("勿扰模式的切换结果未能确认，请稍后重试"));
    const int before = runs(kRun);
    EXPECT_EQ(await(service->read()), std::optional(DNDState::other(QStringLiteral("睡眠"))));
    EXPECT_EQ(runs(kRun), before + 1);
}

TEST_F(DNDShortcutServiceTest, AMissingShortcutIsListedAgainOnlyAfterTwoSecondsAnInstalledOneAfterTwenty) {
    count(kList);
    EXPECT_TRUE(isNotInstalled(runToCompletion(service->read())));
    EXPECT_EQ(service->installation(), DNDInstallation::missing());
    now += 1;
    EXPECT_TRUE(isNotInstalled(runToCompletion(service->read())));
    EXPECT_EQ(runs(kList), 1);
    now += 2;
    EXPECT_TRUE(isNotInstalled(runToCompletion(service->read())));
    EXPECT_EQ(runs(kList), 2);

    installCompanion();
    now += 2.5;
    EXPECT_EQ(await(service->read()), std::optional(DNDState::off()));
    EXPECT_EQ(service->installation(), DNDInstallation::installed());
    EXPECT_EQ(runs(kList), 3);

    // With an identifier the listing holds 20 s; a run within them uses it.
    now += 20;
    service->stateCache().invalidate();
    EXPECT_TRUE(await(service->read()).has_value());
    EXPECT_EQ(runs(kList), 3);
    now += 0.5;
    service->stateCache().invalidate();
    EXPECT_TRUE(await(service->read()).has_value());
    EXPECT_EQ(runs(kList), 4);
}

TEST_F(DNDShortcutServiceTest, AShortcutInstalledAgainDropsTheStateCachedBefore) {
    installCompanion();
    count(kRun);
    EXPECT_EQ(await(service->read()), std::optional(DNDState::off()));

    // The user deletes the shortcut; the next presentation after 20 s finds it missing.
    host->store().update([](QJsonObject &state) { setValueAt(state, {QStringLiteral("shortcuts"), QStringLiteral("installed")}, QJsonArray()); });
    now += 21;
    EXPECT_TRUE(await(service->prepareForPresentation()));
    EXPECT_EQ(service->installation(), DNDInstallation::missing());

    // Installed again: the next listing drops the cache although the assertions file is unchanged.
    installCompanion();
    now += 3;
    EXPECT_TRUE(await(service->prepareForPresentation()));
    EXPECT_EQ(service->installation(), DNDInstallation::installed());
    EXPECT_EQ(await(service->read()), std::optional(DNDState::off()));
    EXPECT_EQ(runs(kRun), 2);

    // A listing that fails is recorded, and presentation still never fails.
    host->scriptToolFault(ToolFault{QStringLiteral("shortcuts"), kList, 1, {}, QStringLiteral("Error: Shortcuts is unavailable."), 0, false, 1});
    now += 21;
    EXPECT_TRUE(await(service->prepareForPresentation()));
    EXPECT_EQ(service->installation(), DNDInstallation::failed(QStringLiteral("无法检查配套快捷指令，请稍后重试")));
}

TEST_F(DNDShortcutServiceTest, TheInstallerOpensTheShippedShortcutAndTheNextCheckFindsIt) {
    EXPECT_TRUE(isNotInstalled(runToCompletion(service->read())));
    service->openInstaller();
    const QJsonArray opened = valueAt(host->store().read(), {QStringLiteral("workspace"), QStringLiteral("opened")}).toArray();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.at(0).toString().endsWith(QStringLiteral("/Shortcuts/青禾小舟勿扰开关.shortcut")));
    EXPECT_EQ(service->installation(), DNDInstallation::missing()) << "only a listing changes it";
    // No waiting for the two seconds: the installer made the next check due.
    EXPECT_EQ(await(service->read()), std::optional(DNDState::off()));
    EXPECT_EQ(service->installation(), DNDInstallation::installed());

    // Opened again (the user may replace the shortcut): the state cached is dropped and the
    // identifier listed again before the next run.
    count(kList);
    count(kRun);
    service->openInstaller();
    EXPECT_EQ(await(service->read()), std::optional(DNDState::off()));
    EXPECT_EQ(runs(kList), 1);
    EXPECT_EQ(runs(kRun), 1);

    host->scriptCallFault(CallFault{QStringLiteral("workspace.open"), {}, CallFaultKind::Fail, 0, 0, 1});
    EXPECT_EQ(failure([&] { service->openInstaller(); }), kInstallerFailed);
    ASSERT_TRUE(QFile::remove(*host->bundle().resourcePath(DNDShortcut::name, QStringLiteral("shortcut"), QStringLiteral("Shortcuts"))));
    EXPECT_EQ(failure([&] { service->openInstaller(); }), kInstallerFailed);
}

TEST_F(DNDShortcutServiceTest, AFailedRunLeavesNoExchangeFolderAndListsTheShortcutsAgain) {
    installCompanion();
    // Only the hung run meets the short time-out: the listing has a time-out of its own.
    service = makeService(0.3);
    count(kList);
    EXPECT_TRUE(await(service->prepareForPresentation()));
    EXPECT_EQ(service->installation(), DNDInstallation::installed());

    host->scriptToolFault(ToolFault{QStringLiteral("shortcuts"), kRun, {}, {}, {}, 0, true, 1});
    EXPECT_EQ(awaitError(service->read()), QStringLiteral("操作未完成或已超时（15）"));
    EXPECT_TRUE(exchangeFolders().isEmpty());
    // Pushed back: the next check lists the shortcuts again although 20 s have not passed.
    EXPECT_TRUE(await(service->prepareForPresentation()));
    EXPECT_EQ(runs(kList), 2);
}

TEST_F(DNDShortcutServiceTest, TheAnswerIsReadOnlyFromARegularFileOfAtMost4095BytesOfUTF8) {
    installCompanion();
    EXPECT_TRUE(await(service->read()).has_value());
    const QString tag = QStringLiteral("vantermoor-dnd-v1:");

    // The longest answer the shortcut may give, and one byte more.
    host->setFocus(QString(4095 - tag.size(), QLatin1Char('x')));
    EXPECT_EQ(await(service->read()), std::optional(DNDState::other(QString(4095 - tag.size(), QLatin1Char('x')))));
    host->setFocus(QString(4096 - tag.size(), QLatin1Char('x')));
    EXPECT_EQ(awaitError(service->read()), kUnconfirmed);
    // Back to a well-formed answer; the failed run made the next one list the shortcuts again.
    host->setFocus(QString());
    EXPECT_EQ(await(service->read()), std::optional(DNDState::off()));

    QTemporaryDir outside;
    const QString claim = outside.filePath(QStringLiteral("claim.txt"));
    QFile claimFile(claim);
    ASSERT_TRUE(claimFile.open(QIODevice::WriteOnly));
    claimFile.write((tag + kDoNotDisturbFocus).toUtf8());
    claimFile.close();

    struct Case {
        const char *name;
        std::function<void(const QString &path)> plant;
    };
    const auto writeBytes = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    const std::vector<Case> cases{
        {"no answer at all", [](const QString &) {}},
        {"bytes that are not UTF-8", [&](const QString &path) { writeBytes(path, tag.toUtf8() + QByteArray("\xE5\x8B", 2)); }},
        {"a link to an answer elsewhere", [&](const QString &path) { ASSERT_TRUE(QFile::link(claim, path)); }},
        {"a pipe", [](const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
        {"a folder", [](const QString &path) { ASSERT_TRUE(QDir().mkdir(path)); }},
    };
    count(kList);
    int listings = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        service->stateCache().invalidate();
        const auto outcome = readWithPlantedAnswer(c.plant);
        EXPECT_EQ(awaitError(Outcome<void>{outcome.finished, true, outcome.error}), kUnconfirmed);
        EXPECT_TRUE(exchangeFolders().isEmpty());
        // The identifier is no longer trusted: the next run lists again.
        service->stateCache().invalidate();
        EXPECT_EQ(await(service->read()), std::optional(DNDState::off()));
        EXPECT_EQ(runs(kList), ++listings);
    }
    // The same planting with a well-formed answer is read: the refusals above are the file's.
    service->stateCache().invalidate();
    const auto planted = readWithPlantedAnswer([&](const QString &path) { writeBytes(path, (tag + kDoNotDisturbFocus).toUtf8()); });
    EXPECT_EQ(planted.value, std::optional(DNDState::on()));
}

TEST_F(DNDShortcutServiceTest, TheFingerprintIsTheAssertionsFilesOwnStatus) {
    const QString folder = host->userFolders().home() + QStringLiteral("/Library/DoNotDisturb/DB");
    const QString path = folder + QStringLiteral("/Assertions.json");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::remove(path);
    EXPECT_EQ(service->stateFingerprint(), DNDStateFingerprint::unavailable(ENOENT));

    const auto inodeOf = [](const QString &file) {
        struct stat info {};
        EXPECT_EQ(::lstat(QFile::encodeName(file).constData(), &info), 0);
        return static_cast<std::uint64_t>(info.st_ino);
    };
    const auto writeWithTime = [](const QString &file, const QByteArray &content, timespec modified) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(content), content.size());
        out.close();
        const timespec times[2] = {modified, modified};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    };
    const QByteArray assertions = QByteArrayLiteral("{\"data\":[]}");
    writeWithTime(path, assertions, {1700000000, 123456789});
    EXPECT_EQ(service->stateFingerprint(), DNDStateFingerprint::file(1700000000, 123456789, assertions.size(), inodeOf(path)));

    // A link in the file's place is taken as it is, never followed.
    const QString elsewhere = folder + QStringLiteral("/Elsewhere.json");
    writeWithTime(elsewhere, QByteArrayLiteral("{}"), {1600000000, 5});
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(elsewhere, path));
    const auto linked = service->stateFingerprint();
    ASSERT_TRUE(linked.isAvailable());
    const auto &link = std::get<DNDStateFingerprint::File>(linked.value());
    EXPECT_EQ(link.inode, inodeOf(path));
    EXPECT_NE(link.inode, inodeOf(elsewhere));
    EXPECT_EQ(link.size, QFile::encodeName(elsewhere).size());
}

TEST_F(DNDShortcutServiceTest, AnExchangeFolderThatAlreadyExistsIsNeitherUsedNorRemoved) {
    installCompanion();
    EXPECT_TRUE(await(service->read()).has_value());
    QTemporaryDir elsewhere;

    const std::vector<std::pair<const char *, std::function<void(const QString &)>>> plants{
        {"a folder", [](const QString &path) { ASSERT_TRUE(QDir().mkdir(path)); }},
        {"a link to a folder", [&](const QString &path) { ASSERT_TRUE(QFile::link(elsewhere.path(), path)); }},
    };
    for (const auto &[name, plant] : plants) {
        SCOPED_TRACE(name);
        nextExchange = QUuid::createUuid();
        const QString folder = exchangeFolder();
        plant(folder);
        count(kRun);
        service->stateCache().invalidate();
        const QString error = awaitError(service->read());
        EXPECT_TRUE(error.startsWith(QStringLiteral("创建文件夹“") + folder + QStringLiteral("”失败"))) << error.toStdString();
        EXPECT_EQ(runs(kRun), 0);
        EXPECT_TRUE(QFileInfo(folder).exists()) << "left as it was";
        EXPECT_TRUE(QDir(folder).isEmpty());
    }
}

} // namespace
