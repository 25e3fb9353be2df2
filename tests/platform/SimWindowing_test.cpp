// The simulated host's screens (those of its displays) and the changes of their parameters, its
// counted beeps and the window attributes it records.

#include "platform/sim/SimHost.h"
#include "services/CommandRunner.h"
#include "support/Async.h"
#include "support/SimHostFixture.h"

#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QWindow>

#include <gmock/gmock.h>
#include <gtest/gtest.h>


using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using SimWindowingTest = SimHostFixture;

// Changes one field of a display of the state.
void setDisplayField(SimHost &host, qint64 id, const QString &key, const QJsonValue &value) {
    host.store().update([&](QJsonObject &state) {
        qsizetype index = -1;
        auto entry = entryWithId(state, {QStringLiteral("displays"), QStringLiteral("list")}, id, &index);
        ASSERT_TRUE(entry.has_value());
        entry->insert(key, value);
        QJsonArray list = arrayAt(state, {QStringLiteral("displays"), QStringLiteral("list")});
        list.replace(index, *entry);
        setValueAt(state, {QStringLiteral("displays"), QStringLiteral("list")}, list);
    });
}

TEST_F(SimWindowingTest, ScreensFollowTheDisplaysAndTheirModes) {
    // The built-in display (main) at the origin, the external one to its right, each in points.
    EXPECT_THAT(host->screens().frames(), ElementsAre(QRect(0, 0, 1512, 982), QRect(1512, 0, 2560, 1440)));

    // A new mode resizes its screen; the main display comes first wherever it is listed.
    ASSERT_EQ(host->displays().setMode(2, host->displays().allModes(2).at(2)), kSuccess);
    host->store().update([](QJsonObject &state) { setValueAt(state, {QStringLiteral("displays"), QStringLiteral("main")}, 2); });
    EXPECT_THAT(host->screens().frames(), ElementsAre(QRect(0, 0, 1920, 1080), QRect(1920, 0, 1512, 982)));

    // A display that goes offline takes its screen with it; with none, there is no screen.
    setDisplayField(*host, 1, QStringLiteral("online"), false);
    EXPECT_THAT(host->screens().frames(), ElementsAre(QRect(0, 0, 1920, 1080)));
    setDisplayField(*host, 2, QStringLiteral("active"), false);
    EXPECT_THAT(host->screens().frames(), IsEmpty());
}

TEST_F(SimWindowingTest, ScreenParameterChangesAreToldOnceAfterwardsWhoeverMadeThem) {
    int told = 0;
    host->screens().observeParameters([&] { ++told; });
    const DisplayMode smaller = host->displays().allModes(2).at(2);

    struct Case {
        const char *name;
        std::function<void()> change;
        bool inProcess;  // made by a call of this process, which must return before anyone is told
    };
    const Case cases[] = {
        {"a mode switched for the session", [&] { ASSERT_EQ(host->displays().setMode(2, smaller), kSuccess); }, true},
        {"a display going offline", [&] { setDisplayField(*host, 1, QStringLiteral("online"), false); }, true},
        {"and coming back", [&] { setDisplayField(*host, 1, QStringLiteral("online"), true); }, true},
        {"displays put to sleep by the power tool",
         [&] { ASSERT_TRUE(await(CommandRunner::run(QStringLiteral("/usr/bin/pmset"), {QStringLiteral("displaysleepnow")}, 30))); }, false},
        {"the Mac waking", [&] { host->wake(); }, true},
        {"a display joining a mirror set", [&] { setDisplayField(*host, 2, QStringLiteral("mirrored"), true); }, true},
    };
    for (const Case &c : cases) {
        const int before = told;
        c.change();
        if (c.inProcess) {
            EXPECT_EQ(told, before) << c.name << ": told inside the call";
        }
        ASSERT_TRUE(spinUntil([&] { return told > before; })) << c.name;
        spin();
        EXPECT_EQ(told, before + 1) << c.name;
    }

    // Anything else changes: nobody is told. The state's folder changes for this test's own
    // watcher and for the host's at the same moment, so once this one has heard of it, the
    // host's has too.
    QFileSystemWatcher written({host->folder()});
    bool seen = false;
    QObject::connect(&written, &QFileSystemWatcher::directoryChanged, [&] { seen = true; });
    host->setPreference(QStringLiteral("com.apple.dock"), QStringLiteral("autohide"), PreferenceValue::boolean(true));
    ASSERT_TRUE(spinUntil([&] { return seen; }));
    spin();
    spin();
    EXPECT_EQ(told, static_cast<int>(std::size(cases)));
}

TEST_F(SimWindowingTest, CountsBeepsAndRecordsWindowAttributes) {
    EXPECT_EQ(host->beeps(), 0u);
    host->systemSound().beep();
    host->systemSound().beep();
    EXPECT_EQ(host->beeps(), 2u);

    QWindow first;
    QWindow second;
    EXPECT_EQ(host->windowAttributes(first), std::nullopt);
    const WindowAttributes cleaner{window::kScreenSaverLevel, window::kCanJoinAllSpaces | window::kFullScreenAuxiliary, true};
    host->windows().apply(first, {window::kStatusLevel, 0, false});
    host->windows().apply(first, cleaner);
    host->windows().apply(second, {window::kStatusLevel, 0, false});
    EXPECT_EQ(host->windowAttributes(first), cleaner) << "the latest attributes hold";
    EXPECT_EQ(cleaner.collectionBehavior, 257u);
    EXPECT_EQ(host->windowAttributes(second), (WindowAttributes{25, 0, false}));
}

} // namespace
