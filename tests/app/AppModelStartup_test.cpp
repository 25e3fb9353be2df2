// Building the model on the simulated Mac: "Preferences.json" missing, newer, corrupt or
// impossible to back up, a journal that cannot be loaded, the data folder and the update check,
// the launch-at-login state, and saving and reporting preference changes.

#include "app/model/AppModel.h"

#include "core/JSONFile.h"
#include "core/Json.h"
#include "core/SceneJournal.h"
#include "support/AppModelFixture.h"
#include "support/PrintTo.h"

#include <QDir>
#include <QJsonDocument>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vantermoor;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;
using ::testing::ElementsAre;

namespace {

// kLaunch as a Unix time in whole seconds, truncated.
const QString kBackupSuffix = QStringLiteral("-backup-1778307200.json");
const QString kBackedUp = QStringLiteral("原配置未能读取，已保留备份。");
const QString kNotBackedUp = QStringLiteral("配置无法读取且备份失败，请先检查数据目录。");
const QString kNewer = QStringLiteral("配置来自较新版本，请使用对应版本打开");
const QString kRecovery = QStringLiteral("场景恢复记录无法读取，未自动更改任何设置：");

// Every test starts from a data folder that SetUp has made, so dataEntries lists only what the
// model itself wrote or what the test planted there.
class AppModelStartupTest : public AppModelFixture {
protected:
    void SetUp() override {
        AppModelFixture::SetUp();
        // The folder must exist before a test writes Preferences.json or SceneRecovery.json into
        // it, and ASSERT stops the test here if it cannot be made.
        ASSERT_TRUE(QDir().mkpath(dataFolder()));
    }

    // Lists files and folders together, sorted by name and without "." and "..". A folder planted
    // at a backup's name therefore shows up as well, and "Preferences-backup-…" sorts ahead of
    // "Preferences.json".
    QStringList dataEntries() const { return QDir(dataFolder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name); }
    // Saves run off the main thread, so this waits for them to land before it reads the disk. The
    // load is dereferenced, so a missing or undecodable file is not expected at this point.
    Preferences stored() {
        EXPECT_TRUE(savesLanded());
        return *JSONFile<Preferences>(dataFile(QStringLiteral("Preferences.json"))).load();
    }

    // Builds the default record with one key overridden. The result is valid JSON that still fails
    // decoding, for example favorites given as a string where an array belongs.
    static QByteArray preferencesWith(const QString &key, const QJsonValue &value) {
        QJsonObject object = Preferences().toJson();
        object.insert(key, value);
        return json::encode(object);
    }
};

TEST_F(AppModelStartupTest, WithoutAFileTheDefaultsAreUsedAndWritten) {
    // make builds the model over the fixture's data folder, which is empty here.
    make();

    EXPECT_EQ(model->banner(), QString());
    EXPECT_EQ(model->preferences().toJson(), Preferences().toJson());
    // With no earlier file to replace, nothing is copied aside, so no backup sits beside the new
    // file.
    EXPECT_THAT(dataEntries(), ElementsAre(QStringLiteral("Preferences.json")));
    EXPECT_EQ(stored().toJson(), Preferences().toJson());
    // There is no SceneRecovery.json, so no scene is active after the start.
    EXPECT_FALSE(model->engine().active());
}

// What an unreadable file leaves behind: its backup beside it, the banner, and defaults in
// memory and (once the copy is safe) on disk.
struct Unreadable {
    // Shown by SCOPED_TRACE so a failure names its case.
    const char *name;
    // The exact bytes written as Preferences.json. They are compared byte for byte with the backup
    // afterwards.
    QByteArray content;
    // The expected banner prefix; the newer-schema case expects kBackedUp followed by kNewer.
    QString banner;
};

TEST_F(AppModelStartupTest, AnUnreadableOrNewerFileIsCopiedAsideAndReplacedByDefaults) {
    QJsonObject newer = Preferences().toJson();
    // A schemaVersion of 2 marks the file as newer. The favorites entry shows that none of its
    // content reaches memory, which still equals the defaults.
    newer.insert(QStringLiteral("schemaVersion"), 2);
    newer.insert(QStringLiteral("favorites"), QJsonArray{QStringLiteral("lock")});
    const std::vector<Unreadable> cases{
        {"a newer schema", json::encode(newer), kBackedUp + kNewer},
        {"malformed JSON", "{\"schemaVersion\": 1,", kBackedUp},
        {"an empty file", "", kBackedUp},
        {"a field of the wrong type", preferencesWith(QStringLiteral("favorites"), QStringLiteral("awake")), kBackedUp},
    };
    for (const Unreadable &unreadable : cases) {
        SCOPED_TRACE(unreadable.name);
        // Emptying the folder before each case keeps the previous case's backup and rewritten file
        // out of this case's listing.
        for (const QString &entry : dataEntries()) QFile::remove(dataFile(entry));
        writeFile(dataFile(QStringLiteral("Preferences.json")), unreadable.content);

        make();

        // The check uses startsWith because the banner may carry details after its prefix. The
        // full text is printed on failure.
        EXPECT_TRUE(model->banner().startsWith(unreadable.banner)) << model->banner().toStdString();
        EXPECT_EQ(model->preferences().toJson(), Preferences().toJson());
        // The backup's name is the file's stem plus kBackupSuffix, and it sits beside the
        // rewritten Preferences.json.
        EXPECT_THAT(dataEntries(), ElementsAre(QStringLiteral("Preferences") + kBackupSuffix, QStringLiteral("Preferences.json")));
        EXPECT_EQ(readFile(dataFile(QStringLiteral("Preferences") + kBackupSuffix)), unreadable.content);
        EXPECT_EQ(stored().toJson(), Preferences().toJson()) << "rewritten in the current format";

        // A second launch reads the defaults written above, so it shows no banner. The count of 2
        // shows that no second backup was added.
        EXPECT_EQ(make().banner(), QString()) << "the next launch finds its own file";
        EXPECT_EQ(dataEntries().size(), 2);
    }
}

TEST_F(AppModelStartupTest, AFileThatCannotBeCopiedAsideIsLeftAsItIs) {
    const QByteArray corrupt = "not json";
    writeFile(dataFile(QStringLiteral("Preferences.json")), corrupt);
    // Something in the way of the backup's name.
    ASSERT_TRUE(QDir().mkpath(dataFile(QStringLiteral("Preferences") + kBackupSuffix)));

    make();

    EXPECT_TRUE(model->banner().startsWith(kNotBackedUp)) << model->banner().toStdString();
    // Beyond the fixed prefix, the banner carries the reason the copy failed.
    EXPECT_GT(model->banner().size(), kNotBackedUp.size()) << "the copy's failure is named";
    EXPECT_EQ(model->preferences().toJson(), Preferences().toJson());
    // Because there is no backup, the defaults are kept only in memory and the corrupt bytes stay
    // on disk.
    EXPECT_EQ(readFile(dataFile(QStringLiteral("Preferences.json"))), corrupt) << "the only copy of the user's data survives";
}

TEST_F(AppModelStartupTest, AFileThatCannotBeCopiedAsideIsReplacedOnlyOnceACopyExists) {
    const QByteArray corrupt = "not json";
    const QString backup = dataFile(QStringLiteral("Preferences") + kBackupSuffix);
    writeFile(dataFile(QStringLiteral("Preferences.json")), corrupt);
    ASSERT_TRUE(QDir().mkpath(backup));
    make();

    // A change while the copy still fails is kept in memory and not saved over the file.
    Preferences changed = model->preferences();
    changed.layout = QStringLiteral("list");
    model->setPreferences(changed);
    ASSERT_TRUE(savesLanded());
    // This banner prefix reports a failed save. The save is refused because the copy aside still
    // cannot be made.
    EXPECT_TRUE(model->banner().startsWith(QStringLiteral("保存设置失败："))) << model->banner().toStdString();
    EXPECT_EQ(model->preferences().layout, QStringLiteral("list"));
    EXPECT_EQ(readFile(dataFile(QStringLiteral("Preferences.json"))), corrupt) << "still the only copy of the user's data";

    // Once the copy can be made, the next save makes it first, then writes everything changed.
    ASSERT_TRUE(QDir(backup).removeRecursively());
    changed.appearance = QStringLiteral("dark");
    model->setPreferences(changed);
    ASSERT_TRUE(savesLanded());
    // The backup holds the original corrupt bytes, so it was taken before the file was
    // overwritten.
    EXPECT_EQ(readFile(backup), corrupt);
    // The list layout comes from the earlier refused save, which shows that the whole in-memory
    // record is written and not only the latest change.
    EXPECT_EQ(stored().layout, QStringLiteral("list"));
    EXPECT_EQ(stored().appearance, QStringLiteral("dark"));

    // From then on the file is saved as usual, without further copies.
    changed.layout = QStringLiteral("grid");
    model->setPreferences(changed);
    EXPECT_EQ(stored().layout, QStringLiteral("grid"));
    // Still two entries: once a backup exists, later saves make no further copies.
    EXPECT_EQ(dataEntries(), (QStringList{QStringLiteral("Preferences") + kBackupSuffix, QStringLiteral("Preferences.json")}));
}

TEST_F(AppModelStartupTest, AJournalThatCannotBeLoadedIsCopiedAsideAndItsMessageWins) {
    // This is valid JSON but not a complete scene run, so loading the journal fails.
    const QByteArray journal = "{\"id\": \"broken\"}";
    // Preferences is corrupt as well. Both backups are made, but only the journal's message
    // reaches the banner.
    writeFile(dataFile(QStringLiteral("Preferences.json")), "corrupt");
    writeFile(dataFile(QStringLiteral("SceneRecovery.json")), journal);

    make();

    EXPECT_TRUE(model->banner().startsWith(kRecovery)) << model->banner().toStdString();
    EXPECT_FALSE(model->banner().contains(kBackedUp));
    EXPECT_FALSE(model->engine().active());
    EXPECT_EQ(readFile(dataFile(QStringLiteral("SceneRecovery") + kBackupSuffix)), journal);
    // Only a copy is made; the journal file keeps its bytes.
    EXPECT_EQ(readFile(dataFile(QStringLiteral("SceneRecovery.json"))), journal) << "the journal itself is not touched";
    EXPECT_EQ(readFile(dataFile(QStringLiteral("Preferences") + kBackupSuffix)), QByteArray("corrupt"));
}

TEST_F(AppModelStartupTest, AJournalThatCannotBeCopiedAsideHoldsSceneStartsBackUntilACopyExists) {
    const QByteArray journal = "{\"id\": \"broken\"}";
    const QString journalPath = dataFile(QStringLiteral("SceneRecovery.json"));
    const QString backup = dataFile(QStringLiteral("SceneRecovery") + kBackupSuffix);
    writeFile(journalPath, journal);
    // The folder at the journal backup's path makes its copy fail at every attempt until it is
    // removed.
    ASSERT_TRUE(QDir().mkpath(backup));
    settings = memoryMac();
    make();
    ASSERT_TRUE(model->banner().startsWith(kRecovery)) << model->banner().toStdString();

    // Refused with the file named, both directly and from a click; nothing applied or written.
    const SceneDefinition awake(QStringLiteral("a"), QStringLiteral("醒着"), QStringLiteral("cup.and.saucer"), QString(), 30,
                                {{SettingKey::awake, SettingValue::toggle(true)}}, {});
    // Both entry points are checked: beginSceneNow returns something awaitable, and beginScene is
    // settled through the event loop.
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "beginScene" : "beginSceneNow");
        // Clearing the banner first means the checks below see only this attempt's message.
        model->setBanner(QString());
        if (click) {
            model->beginScene(awake);
            ASSERT_TRUE(settle());
        } else {
            ASSERT_TRUE(await(model->beginSceneNow(awake)));
        }
        EXPECT_TRUE(model->banner().startsWith(QStringLiteral("场景恢复记录无法读取且备份失败"))) << model->banner().toStdString();
        // The banner names the journal's full path, so the user can find the file.
        EXPECT_TRUE(model->banner().contains(journalPath));
        EXPECT_FALSE(model->engine().active());
        EXPECT_FALSE(model->sceneStarting());
        EXPECT_EQ(readFile(journalPath), journal);
    }

    // Once the copy can be made, the next start makes it first and goes on.
    ASSERT_TRUE(QDir(backup).removeRecursively());
    ASSERT_TRUE(await(model->beginSceneNow(awake)));
    EXPECT_EQ(readFile(backup), journal);
    EXPECT_TRUE(model->engine().active());
    // After the backup is made, the scene starts as usual and shows its toast.
    EXPECT_EQ(model->toast(), QStringLiteral("已进入醒着"));
}

TEST_F(AppModelStartupTest, AJournalLeftBehindAwaitsRecoveryAndTheStoredPreferencesAreSanitised) {
    // A run that began 600 seconds before launch, saved as the journal a previous session would
    // have left.
    SceneRun run(SceneDefinition::defaults().front(), kLaunch - 600);
    JSONFile<SceneRun>(dataFile(QStringLiteral("SceneRecovery.json"))).save(run);
    Preferences preferences;
    // The favorites hold a duplicate "lock" and an id "gone". Only the first "lock" and "dark"
    // survive, in their original order.
    preferences.favorites = {QStringLiteral("lock"), QStringLiteral("gone"), QStringLiteral("lock"), QStringLiteral("dark")};
    // "tiles" is not accepted as a layout and comes back as "grid".
    preferences.layout = QStringLiteral("tiles");
    JSONFile<Preferences>(dataFile(QStringLiteral("Preferences.json"))).save(preferences);

    make();

    // A journal that loads is not an error, so there is no banner. The run is held for recovery
    // and is not resumed.
    EXPECT_EQ(model->banner(), QString());
    ASSERT_TRUE(model->engine().active());
    EXPECT_TRUE(model->engine().active()->needsRecovery);
    EXPECT_EQ(model->engine().active()->id, run.id);
    EXPECT_EQ(model->preferences().favorites, (QStringList{QStringLiteral("lock"), QStringLiteral("dark")}));
    // The sanitised favorites and layout are also written back to disk, not just fixed in memory.
    EXPECT_EQ(stored().favorites, model->preferences().favorites);
    EXPECT_EQ(stored().layout, QStringLiteral("grid"));
}

TEST_F(AppModelStartupTest, ABaseDirectoryHoldsTheDataAndSwitchesTheUpdateCheckOff) {
    // The default make passes the fixture's data folder as the base directory, which switches the
    // update check off.
    make();
    EXPECT_EQ(model->supportDirectory(), dataFolder());
    EXPECT_FALSE(model->updater().enabled());
    EXPECT_EQ(model->updater().statusText(), QStringLiteral("验收模式未启用在线更新。"));
    model->updater().start();
    // start creates no update controller in the simulated Mac while updates are disabled.
    EXPECT_EQ(host->updateControllersCreated(), 0u);

    // Without a base directory, the data goes into the application's own folder under Application
    // Support and the updater is enabled.
    make(std::nullopt);
    const QString support = host->userFolders().applicationSupport() + QStringLiteral("/青禾小舟");
    EXPECT_EQ(model->supportDirectory(), support);
    EXPECT_TRUE(QFile::exists(support + QStringLiteral("/Preferences.json")));
    EXPECT_TRUE(model->updater().enabled());
    EXPECT_EQ(model->updater().statusText(), QStringLiteral("尚未检查更新"));
}

TEST_F(AppModelStartupTest, LaunchAtLoginIsReadAtTheEnd) {
    // The login item's state is read when the model is built. Registering between the two builds
    // changes only the second one.
    EXPECT_FALSE(make().loginEnabled());
    host->loginItem().registerItem();
    EXPECT_TRUE(make().loginEnabled());
}

TEST_F(AppModelStartupTest, APreferenceChangeIsSavedAndReportedWithTheRecordBefore) {
    make();
    std::vector<std::pair<QStringList, QStringList>> reported;
    // The callback receives the record before and after each assignment. Only favorites are kept,
    // to compare them.
    model->preferencesChanged = [&](const Preferences &before, const Preferences &after) { reported.emplace_back(before.favorites, after.favorites); };
    int announced = 0;
    QObject::connect(model.get(), &AppModel::preferencesAssigned, [&] { ++announced; });

    Preferences changed = model->preferences();
    changed.favorites = {QStringLiteral("lock")};
    model->setPreferences(changed);
    // Assigning the same record again is still announced and reported. Nothing skips an unchanged
    // assignment.
    model->setPreferences(changed);

    EXPECT_EQ(announced, 2) << "every assignment is announced";
    ASSERT_EQ(reported.size(), 2u);
    // The first report's "before" is the default record the model started with.
    EXPECT_EQ(reported[0].first, Preferences().favorites);
    EXPECT_EQ(reported[0].second, QStringList{QStringLiteral("lock")});
    EXPECT_EQ(stored().favorites, QStringList{QStringLiteral("lock")});
}

// A save flushes the whole disk on a Mac: the model goes on meanwhile, and its saves land in
// the order of the changes.
TEST_F(AppModelStartupTest, PreferencesAreSavedOffTheMainThreadInTheOrderOfTheChanges) {
    make();
    const QString path = dataFile(QStringLiteral("Preferences.json"));
    // Held saves wait in the queue until releaseSaves, while the main thread keeps running.
    holdSaves();
    Preferences changed = model->preferences();
    changed.layout = QStringLiteral("list");
    model->setPreferences(changed);
    changed.appearance = QStringLiteral("dark");
    model->setPreferences(changed);

    EXPECT_EQ(model->preferences().appearance, QStringLiteral("dark"));
    model->navigate(QStringLiteral("keys"));
    EXPECT_EQ(model->page(), QStringLiteral("keys")) << "the model goes on while the saves wait";
    // Each setPreferences queued one save, so two tasks are pending.
    EXPECT_EQ(model->pendingTasks(), 2);
    // Disk still holds the defaults written at startup.
    EXPECT_EQ(JSONFile<Preferences>(path).load()->layout, Preferences().layout) << "not written yet";

    releaseSaves();
    EXPECT_EQ(stored().layout, QStringLiteral("list"));
    // Saves run in queue order, so the file ends with both changes.
    EXPECT_EQ(stored().appearance, QStringLiteral("dark")) << "the later change landed last";
    EXPECT_EQ(model->pendingTasks(), 0);
    EXPECT_EQ(model->banner(), QString());
}

// A model may go (a view's test, a screenshot) while its save is still queued: the save lands
// all the same and its outcome goes nowhere, leaving nothing behind.
TEST_F(AppModelStartupTest, AModelGoneBeforeItsSaveLandedLeavesTheSaveToLandAlone) {
    // Saves are held before the model exists, so its startup save is still queued when the model
    // is destroyed.
    holdSaves();
    model = std::make_unique<AppModel>(*host, dataFolder(), options());
    // The queued save outlives the model. Its result is dropped because no model remains to report
    // it to.
    model.reset();
    releaseSaves();
    ASSERT_TRUE(savesLanded());
    // The startup defaults reached disk even though the model was gone.
    EXPECT_EQ(stored().toJson(), Preferences().toJson());
}

TEST_F(AppModelStartupTest, AFailedSaveKeepsTheRecordInMemoryAndSaysWhy) {
    make();
    ASSERT_TRUE(QFile::remove(dataFile(QStringLiteral("Preferences.json"))));
    // A folder at the file's own path makes every later write fail.
    ASSERT_TRUE(QDir().mkpath(dataFile(QStringLiteral("Preferences.json"))));

    Preferences changed = model->preferences();
    changed.layout = QStringLiteral("list");
    model->setPreferences(changed);
    // The failure shows only after the background save has run, not when setPreferences returns.
    EXPECT_EQ(model->banner(), QString()) << "reported once the save has run";
    ASSERT_TRUE(savesLanded());

    EXPECT_TRUE(model->banner().startsWith(QStringLiteral("保存设置失败："))) << model->banner().toStdString();
    // The change stays in memory even though it could not be saved.
    EXPECT_EQ(model->preferences().layout, QStringLiteral("list"));
}

} // namespace
