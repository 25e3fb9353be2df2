/*
 * Tests the JSON file store and the scene journal built on it against a fresh temporary folder per
 * test. The tests cover a missing file loading as nothing, saves that create folders and files
 * with exact private modes whatever the umask, pretty output with sorted keys, strict reading, and
 * paths that cannot be examined failing instead of reading as missing. They also check that a
 * record which cannot be encoded touches nothing on disk. An fsync defined here lets a test script
 * flush errors for folders and for files separately through two atomics, which ScriptedSync sets
 * for one scope. The last tests check the SceneRun record's JSON form and reject each malformed
 * variant.
 */
#include "core/JSONFile.h"
#include "core/Models.h"
#include "core/SceneEngine.h"
#include "core/SceneJournal.h"
#include "support/Async.h"
#include "support/PrintTo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cmath>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace vantermoor;

namespace {

// What fsync answers for a folder and for a file while a test scripts it (0: the real answer).
std::atomic<int> folderSyncError{0};
// Zero passes the call through to the real system call; any other value is returned as errno with
// a result of -1, and only by calls on that kind of descriptor.
std::atomic<int> fileSyncError{0};

} // namespace

// Defined in the test program, this takes the place of the C library's fsync for every caller in
// it, the store included: the test acts as a file system that cannot flush folders (or fails).
extern "C" int fsync(int fd) {
    // fstat tells folders from files; if fstat itself fails, the descriptor is treated as a file
    // and the file script applies.
    struct stat status {};
    const bool folder = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
    if (const int scripted = folder ? folderSyncError.load() : fileSyncError.load()) {
        errno = scripted;
        return -1;
    }
    // The kernel call is made through syscall by number, because calling fsync by name here would
    // reach this same function again and recurse.
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

// Keeps the permission bits together with setuid, setgid and sticky, so results compare directly
// with 0700 or 0600; a path that cannot be examined gives 0, which matches no expected mode.
mode_t modeOf(const QString &path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return 0;
    return status.st_mode & 07777;
}

// An unopenable or missing file reads as empty bytes instead of failing, so before-and-after
// comparisons still work when a file is absent.
QByteArray contents(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// A failing ASSERT here returns only from this helper, not from the calling test, which keeps
// running.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Everything in the folder, hidden files included (a temporary file left behind shows here).
QStringList entriesOf(const QString &folder) {
    // Sorted by name, so a test can compare against an exact list of one entry.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Built on the third default scene with start 60. One entry is an untouched, automatic level with
// no context; the other is a completed, manual toggle with a context. One problem text is added,
// so every optional and boolean field of an entry has a non-default value somewhere.
SceneRun sampleRun() {
    SceneRun run(SceneDefinition::defaults().at(2), 60);
    run.entries.push_back(SceneEntry{SettingKey::brightness, SettingValue::level(0.8), SettingValue::level(0.4), false, false, std::nullopt});
    run.entries.push_back(SceneEntry{SettingKey::dark, SettingValue::toggle(false), SettingValue::toggle(true), true, true, QStringLiteral("内建显示器")});
    run.problems = {QStringLiteral("brightness：设置未达到目标状态")};
    return run;
}

// Keys appear in `text` in the given order, starting the search at `from`.
void expectInOrder(const QByteArray &text, const QStringList &keys, qsizetype from = 0) {
    // Each key is looked for as "key": after the previous match, so a key that appears only before
    // its predecessor fails, and a word that appears only inside a value is never taken for a key.
    qsizetype at = from;
    for (const QString &key : keys) {
        const qsizetype found = text.indexOf(QByteArray("\"") + key.toUtf8() + "\":", at);
        ASSERT_GE(found, 0) << "key " << key.toStdString() << " not found after offset " << at;
        at = found + 1;
    }
}

// Each test gets its own QTemporaryDir, which is removed with the fixture, so no file written by
// one test is seen by another.
class JSONFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString &relative) const { return dir.filePath(relative); }
};

// Saving nothing to a missing file is done twice, showing that a repeated clear is quiet too; the
// last check on the whole folder shows that neither load nor clear created the data folder.
TEST_F(JSONFileTest, MissingFileLoadsAsNothingAndSavingNothingIsQuiet) {
    const JSONFile<Preferences> store(path(QStringLiteral("data/Preferences.json")));
    EXPECT_EQ(store.url(), path(QStringLiteral("data/Preferences.json")));
    EXPECT_FALSE(store.load().has_value());
    EXPECT_NO_THROW(store.save(std::nullopt));
    EXPECT_NO_THROW(store.save(std::nullopt));
    EXPECT_TRUE(entriesOf(dir.path()).isEmpty()) << "loading or clearing created something";
}

// The root is first set to 0755 so the test can show that an existing folder keeps its mode, while
// the two folders the save creates get exactly 0700 and the file 0600.
TEST_F(JSONFileTest, SavingCreatesPrivateFoldersAndFileAndKeepsThemPrivate) {
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QString target = path(QStringLiteral("a/b/Preferences.json"));
    const JSONFile<Preferences> store(target);

    store.save(Preferences());
    EXPECT_EQ(modeOf(path(QStringLiteral("a"))), 0700u);
    EXPECT_EQ(modeOf(path(QStringLiteral("a/b"))), 0700u);
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_EQ(modeOf(dir.path()), 0755u) << "an existing folder keeps its mode";
    EXPECT_EQ(entriesOf(path(QStringLiteral("a/b"))), QStringList{QStringLiteral("Preferences.json")});

    // A file someone made readable by others is private again after the next save; an existing
    // folder with another mode is left alone.
    ::chmod(QFile::encodeName(target).constData(), 0644);
    ::chmod(QFile::encodeName(path(QStringLiteral("a/b"))).constData(), 0750);
    // The second save over the existing file brings it back from 0644 to 0600, but leaves the
    // existing folder at 0750; the single entry left shows that no temporary file remains.
    store.save(Preferences());
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_EQ(modeOf(path(QStringLiteral("a/b"))), 0750u);
    EXPECT_EQ(entriesOf(path(QStringLiteral("a/b"))), QStringList{QStringLiteral("Preferences.json")});
}

TEST_F(JSONFileTest, ModesAreExactWhateverTheUmask) {
    // A umask of 0277 would clear owner write as well as every group and other bit, turning 0700
    // into 0500 and 0600 into 0400; the exact modes expected afterwards show the store sets the
    // modes itself instead of taking them from the umask.
    const mode_t previous = ::umask(0277);
    const JSONFile<Preferences> store(path(QStringLiteral("x/Preferences.json")));
    store.save(Preferences());
    ::umask(previous);
    EXPECT_EQ(modeOf(path(QStringLiteral("x"))), 0700u);
    EXPECT_EQ(modeOf(path(QStringLiteral("x/Preferences.json"))), 0600u);
}

TEST_F(JSONFileTest, RecordsRoundTripPrettyWithSortedKeysAndReferenceDates) {
    const JSONFile<Preferences> store(path(QStringLiteral("Preferences.json")));
    Preferences preferences;
    preferences.awakeUntil = 60;  // 1 January 2001 00:01:00 UTC
    preferences.favorites = {QStringLiteral("dnd")};
    store.save(preferences);

    const QByteArray text = contents(store.url());
    // The date is written as a plain number of seconds, here 60, not as formatted text.
    EXPECT_TRUE(text.contains("\"awakeUntil\": 60")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n    ")) << "pretty-printed";
    expectInOrder(text, {QStringLiteral("appearance"), QStringLiteral("awakeUntil"), QStringLiteral("customActions"),
                         QStringLiteral("favorites"), QStringLiteral("focusOff"), QStringLiteral("focusOn"), QStringLiteral("focusRead"),
                         QStringLiteral("hotkeys"), QStringLiteral("layout"), QStringLiteral("musicApp"), QStringLiteral("pinned"),
                         QStringLiteral("scenes"), QStringLiteral("schemaVersion")});
    // Nested objects are sorted too: a hot key and the first scene.
    expectInOrder(text, {QStringLiteral("keyCode"), QStringLiteral("label"), QStringLiteral("modifiers")}, text.indexOf("\"hotkeys\""));
    // Both nested searches start at the key that opens their section, so the first matches are the
    // first hot key's keys and the first scene's keys, in sorted order.
    expectInOrder(text, {QStringLiteral("actions"), QStringLiteral("changes"), QStringLiteral("detail"), QStringLiteral("id"),
                         QStringLiteral("minutes"), QStringLiteral("name"), QStringLiteral("symbol")},
                  text.indexOf("\"scenes\""));

    // Preferences are compared field by field here, since only some of their fields are checked
    // for equality.
    const auto loaded = store.load();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->awakeUntil, std::optional<Date>(60));
    EXPECT_EQ(loaded->favorites, preferences.favorites);
    EXPECT_EQ(loaded->scenes, preferences.scenes);
    EXPECT_EQ(loaded->hotkeys, preferences.hotkeys);
}

TEST_F(JSONFileTest, UnreadableContentFailsToLoad) {
    const QString target = path(QStringLiteral("SceneRecovery.json"));
    const FileSceneJournal journal(target);
    // The same file is rewritten for each content: empty bytes, cut-off JSON, a top-level null, an
    // array and an empty object. Each one throws CodingError instead of loading as nothing; only a
    // missing file loads as nothing.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("{"), QByteArray("null"), QByteArray("[]"), QByteArray("{}")}) {
        writeFile(target, bytes);
        EXPECT_THROW(journal.file().load(), json::CodingError) << bytes.toStdString();
    }
}

// A path that exists but cannot be used is expected to raise FileError from both load and save,
// never to look like a missing file. The path may be a folder, lie under a regular file, or lie in
// a folder without permission.
TEST_F(JSONFileTest, APathWeCannotExamineIsAFailureNotAMissingFile) {
    // A folder where the file should be.
    const QString folder = path(QStringLiteral("SceneRecovery.json"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const JSONFile<SceneRun> inTheWay(folder);
    EXPECT_THROW(inTheWay.load(), FileError);
    EXPECT_THROW(inTheWay.save(sampleRun()), FileError);
    EXPECT_THROW(inTheWay.save(std::nullopt), FileError) << "saving nothing never removes a folder";
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The folder is the only entry, so the failed save removed any temporary file it made.
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("SceneRecovery.json")}) << "no temporary file left behind";

    // A file where a parent folder should be.
    writeFile(path(QStringLiteral("plain")), "x");
    const JSONFile<SceneRun> underFile(path(QStringLiteral("plain/SceneRecovery.json")));
    EXPECT_THROW(underFile.load(), FileError);
    EXPECT_THROW(underFile.save(sampleRun()), FileError);
    EXPECT_THROW(underFile.save(std::nullopt), FileError);

    // No permission on a parent folder (root passes every permission check, so only as a user).
    if (::geteuid() != 0) {
        const QString locked = path(QStringLiteral("locked"));
        ASSERT_TRUE(QDir().mkpath(locked));
        writeFile(locked + QStringLiteral("/SceneRecovery.json"), "{}");
        ::chmod(QFile::encodeName(locked).constData(), 0);
        const JSONFile<SceneRun> hidden(locked + QStringLiteral("/SceneRecovery.json"));
        // The try block is used instead of EXPECT_THROW so the error code can also be checked to
        // be EACCES; a load that succeeds is reported through ADD_FAILURE. The folder's mode is
        // then restored to 0700 so the temporary folder can be removed afterwards.
        try {
            hidden.load();
            ADD_FAILURE() << "a journal that cannot be examined loaded";
        } catch (const FileError &error) {
            EXPECT_EQ(error.code(), EACCES);
        }
        ::chmod(QFile::encodeName(locked).constData(), 0700);
    }
}

TEST_F(JSONFileTest, ARecordThatCannotBeEncodedTouchesNothing) {
    const QString target = path(QStringLiteral("SceneRecovery.json"));
    const JSONFile<SceneRun> store(target);
    store.save(sampleRun());
    const QByteArray before = contents(target);

    // A record that cannot be encoded fails before anything on disk is touched.
    SceneRun broken = sampleRun();
    // A NaN level has no JSON form, so encoding this record fails; the comparison that follows
    // shows the file on disk is byte for byte the one saved before.
    broken.entries.front().applied = SettingValue::level(std::nan(""));
    EXPECT_THROW(store.save(broken), json::CodingError);
    EXPECT_EQ(contents(target), before);

    // A store whose folder does not exist yet shows that encoding happens before any folder is
    // created.
    const JSONFile<SceneRun> elsewhere(path(QStringLiteral("new/SceneRecovery.json")));
    EXPECT_THROW(elsewhere.save(broken), json::CodingError);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("new")))) << "no folder is created for a record that cannot be written";

    // Only the first journal is left: no temporary file beside it and no new folder.
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("SceneRecovery.json")});
}

// Lets fsync answer `error` for folders (or files) until the end of the scope.
class ScriptedSync {
public:
    // Keeps a reference to one of the two atomics. The destructor sets it back to zero even when
    // the scope is left by an exception, so later saves in the same test see the real fsync.
    ScriptedSync(std::atomic<int> &which, int error) : m_which(which) { m_which = error; }
    ~ScriptedSync() { m_which = 0; }

private:
    std::atomic<int> &m_which;
};

// Only the folder flush is scripted here. The test expects EINVAL and ENOTSUP to be taken as a
// file system that cannot flush folders and to be ignored. EIO must come out as a FileError with
// the scripted code and a description that starts with the write or removal message for the
// target.
TEST_F(JSONFileTest, AFolderThatCannotBeFlushedFailsNothingAfterTheRename) {
    const QString target = path(QStringLiteral("SceneRecovery.json"));
    const QString written = QStringLiteral("写入“%1”失败：").arg(target);
    const QString removed = QStringLiteral("删除“%1”失败：").arg(target);
    const struct {
        const char *name;
        int error;
        QString saveFailure; // the start of the failure, empty for none
        QString clearFailure;
    } cases[] = {
        {"EINVAL: the file system does not flush folders", EINVAL, {}, {}},
        {"ENOTSUP: the file system does not flush folders", ENOTSUP, {}, {}},
        {"EIO: a real failure", EIO, written, removed},
    };
    // The target path is shared by every case, and each case ends with the file removed, so the
    // next case starts from a missing file.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const JSONFile<SceneRun> journal(target);
        const SceneRun run = sampleRun();
        {
            const ScriptedSync sync(folderSyncError, c.error);
            QString failure;
            try {
                journal.save(run);
            } catch (const FileError &error) {
                failure = error.description();
                EXPECT_EQ(error.code(), c.error);
            }
            // An empty expected start means no exception at all, because failure stays empty when
            // nothing is thrown.
            EXPECT_TRUE(c.saveFailure.isEmpty() ? failure.isEmpty() : failure.startsWith(c.saveFailure)) << failure.toStdString();
        }
        // Either way the rename has landed: the journal holds the run, and nothing is left beside it.
        EXPECT_EQ(journal.load(), std::optional<SceneRun>(run));
        EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("SceneRecovery.json")});
        {
            // Clearing is a save of nothing; the removal failure expected under EIO shows that the
            // folder is flushed after the file is removed, so the same scripted error applies.
            const ScriptedSync sync(folderSyncError, c.error);
            QString failure;
            try {
                journal.save(std::nullopt);
            } catch (const FileError &error) {
                failure = error.description();
            }
            EXPECT_TRUE(c.clearFailure.isEmpty() ? failure.isEmpty() : failure.startsWith(c.clearFailure)) << failure.toStdString();
        }
        // Whether or not clearing reported a failure, the file is gone.
        EXPECT_FALSE(QFileInfo::exists(target));
    }

    // A failure before the rename still fails the save and leaves the previous file as it was.
    const JSONFile<SceneRun> store(target);
    store.save(sampleRun());
    const QByteArray before = contents(target);
    SceneRun changed = sampleRun();
    changed.problems.clear();
    // The file flush now fails with EINVAL. Unlike the folder case this is expected to fail the
    // save, since the flush comes before the rename and the new contents may not have reached the
    // disk.
    const ScriptedSync sync(fileSyncError, EINVAL);
    try {
        store.save(changed);
        ADD_FAILURE() << "a save whose file was not flushed succeeded";
    } catch (const FileError &error) {
        EXPECT_TRUE(error.description().startsWith(written)) << error.description().toStdString();
    }
    // The previous contents are intact and no temporary file is left, so a failed write cleans up
    // after itself.
    EXPECT_EQ(contents(target), before);
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("SceneRecovery.json")});
}

TEST_F(JSONFileTest, JournalExistsExactlyWhileARunIsRecorded) {
    const QString target = path(QStringLiteral("data/SceneRecovery.json"));
    FileSceneJournal journal(target);
    const SceneRun run = sampleRun();
    // The journal's save returns a task; the test helper runs it on the event loop, and
    // ASSERT_TRUE requires the awaited result to be present.
    ASSERT_TRUE(vantermoor::testing::await(journal.save(run)));
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(journal.load(), std::optional<SceneRun>(run));

    ASSERT_TRUE(vantermoor::testing::await(journal.save(std::nullopt)));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(journal.load().has_value());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("data"))).isDir()) << "clearing removes the file, not its folder";
}

// MARK: The journal record

TEST(SceneRunJson, WritesEveryFieldWithUpperCaseIdAndOmitsAbsentOnes) {
    // The id is set from lower-case text, and the written id is expected in upper case.
    SceneRun run = sampleRun();
    run.id = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    const QJsonObject object = run.toJson();
    EXPECT_EQ(object.value(QStringLiteral("id")).toString(), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    EXPECT_EQ(object.value(QStringLiteral("start")).toDouble(), 60.0);
    // The run has no end yet, so the key is left out instead of being written as null.
    EXPECT_FALSE(object.contains(QStringLiteral("end")));
    EXPECT_EQ(object.value(QStringLiteral("needsRecovery")), QJsonValue(false));
    const QJsonArray entries = object.value(QStringLiteral("entries")).toArray();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_FALSE(entries.at(0).toObject().contains(QStringLiteral("context")));
    EXPECT_EQ(entries.at(1).toObject().value(QStringLiteral("context")).toString(), QStringLiteral("内建显示器"));
    // A level is written as a tagged object with its payload under _0; entry 0's before value is
    // the 0.8 level from sampleRun.
    EXPECT_EQ(entries.at(0).toObject().value(QStringLiteral("before")).toObject(),
              json::decode(R"({"level":{"_0":0.8}})"));

    // With an end set as well, reading back the written object gives an equal run.
    run.end = 120;
    EXPECT_EQ(SceneRun::fromJson(run.toJson()), run);
}

TEST(SceneRunJson, ReadingIsStrict) {
    const QJsonObject good = sampleRun().toJson();
    // Returns a copy of the good record whose first entry has the key set, or removed when value
    // is Undefined. Qt containers are values, so the changed entry and the changed array each have
    // to be written back into their parent.
    const auto entryWith = [&](const QString &key, const QJsonValue &value) {
        QJsonObject copy = good;
        QJsonArray entries = copy.value(QStringLiteral("entries")).toArray();
        QJsonObject entry = entries.at(0).toObject();
        if (value.isUndefined()) {
            entry.remove(key);
        } else {
            entry.insert(key, value);
        }
        entries.replace(0, entry);
        copy.insert(QStringLiteral("entries"), entries);
        return copy;
    };
    // Same as entryWith, but changes a key of the run itself.
    const auto runWith = [&](const QString &key, const QJsonValue &value) {
        QJsonObject copy = good;
        if (value.isUndefined()) {
            copy.remove(key);
        } else {
            copy.insert(key, value);
        }
        return copy;
    };

    // A lower-case id, a null "end" and unknown keys are read.
    EXPECT_NO_THROW(SceneRun::fromJson(runWith(QStringLiteral("id"), QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"))));
    EXPECT_NO_THROW(SceneRun::fromJson(runWith(QStringLiteral("end"), QJsonValue::Null)));
    EXPECT_NO_THROW(SceneRun::fromJson(runWith(QStringLiteral("later"), 1)));

    // Each object differs from the good one in one place. The run has a braced, unparsable or
    // missing id, a missing scene, a start given as text, an end that is not a number, missing
    // entries, a numeric problem, or a missing or numeric needsRecovery. Or the first entry has a
    // capitalised key, a missing before, a value with two cases, a missing completed, a boolean
    // given as text, or a numeric context.
    const QJsonObject bad[] = {
        runWith(QStringLiteral("id"), QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}")),
        runWith(QStringLiteral("id"), QStringLiteral("not a uuid")),
        runWith(QStringLiteral("id"), QJsonValue::Undefined),
        runWith(QStringLiteral("scene"), QJsonValue::Undefined),
        runWith(QStringLiteral("start"), QStringLiteral("60")),
        runWith(QStringLiteral("end"), QStringLiteral("later")),
        runWith(QStringLiteral("entries"), QJsonValue::Undefined),
        runWith(QStringLiteral("problems"), QJsonArray{1}),
        runWith(QStringLiteral("needsRecovery"), QJsonValue::Undefined),
        runWith(QStringLiteral("needsRecovery"), 0),
        entryWith(QStringLiteral("key"), QStringLiteral("Dark")),
        entryWith(QStringLiteral("before"), QJsonValue::Undefined),
        entryWith(QStringLiteral("applied"), json::decode(R"({"toggle":{"_0":true},"level":{"_0":1}})")),
        entryWith(QStringLiteral("completed"), QJsonValue::Undefined),
        entryWith(QStringLiteral("manual"), QStringLiteral("false")),
        entryWith(QStringLiteral("context"), 3),
    };
    // The encoded object is printed on failure so the variant that was wrongly accepted can be
    // seen.
    for (const QJsonObject &object : bad) {
        EXPECT_THROW(SceneRun::fromJson(object), json::CodingError) << json::encode(object).toStdString();
    }
}

} // namespace
