// Preference domains across processes: what a child "defaults" writes, this process reads after
// it synchronised the domain, and many writers at once lose nothing.

#include "platform/sim/SimHost.h"

#include "platform/ToolLocator.h"
#include "services/CommandRunner.h"
#include "support/Async.h"
#include "support/PrintTo.h"
#include "support/SimHostFixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;

namespace {

const QString kFinder = QStringLiteral("com.apple.finder");
const QString kWindowManager = QStringLiteral("com.apple.WindowManager");

// Adds two helpers that run the simulated defaults tool as a child through CommandRunner, with a
// 30-second limit, the way the services run it.
class SimPreferencesTest : public SimHostFixture {
protected:
    // A run of the simulated "defaults" through the command runner, as the services run it.
    std::optional<QString> defaults(const QStringList &arguments) {
        // A run that succeeds yields the tool's standard output. A successful write prints
        // nothing, so it compares equal to an empty QString.
        return await(CommandRunner::run(QStringLiteral("/usr/bin/defaults"), arguments, 30));
    }
    QString defaultsError(const QStringList &arguments) {
        // Gives the failure's message text; the tests check only its end or a fragment of it.
        return awaitError(CommandRunner::run(QStringLiteral("/usr/bin/defaults"), arguments, 30));
    }

};

// The order of steps matters. This process reads the domain before the child writes, so a second
// read still sees the old copy until synchronize reloads the domain.
TEST_F(SimPreferencesTest, AChildsWriteShowsInProcessOnceTheDomainIsSynchronised) {
    PreferenceDomains &preferences = host->preferenceDomains();
    // This process holds its copy of the domain from before the write.
    EXPECT_EQ(preferences.copyValue(kFinder, QStringLiteral("CreateDesktop")), std::nullopt);

    // The child writes through the simulated tool, not through this process's PreferenceDomains.
    EXPECT_EQ(defaults({QStringLiteral("write"), kFinder, QStringLiteral("CreateDesktop"), QStringLiteral("-bool"), QStringLiteral("false")}),
              QString());
    EXPECT_EQ(preferences.copyValue(kFinder, QStringLiteral("CreateDesktop")), std::nullopt) << "read before synchronising";

    // Only after this reload does the child's value become visible in this process.
    ASSERT_TRUE(preferences.synchronize(kFinder));
    const auto value = preferences.copyValue(kFinder, QStringLiteral("CreateDesktop"));
    ASSERT_TRUE(value.has_value());
    // The tool's "-bool false" reads back here as the number 0.0, whose boolValue is false.
    EXPECT_TRUE(value->isNumber()) << "a Boolean reads as a number";
    EXPECT_EQ(value->number(), 0.0);
    EXPECT_EQ(value->boolValue(), false);

    // Back through the tool, in its own forms.
    EXPECT_EQ(defaults({QStringLiteral("read"), kFinder, QStringLiteral("CreateDesktop")}), QStringLiteral("0"));
    // Writing true right after reading 0 checks that the tool's write replaces the earlier value.
    EXPECT_EQ(defaults({QStringLiteral("write"), kFinder, QStringLiteral("CreateDesktop"), QStringLiteral("-bool"), QStringLiteral("true")}),
              QString());
    EXPECT_EQ(defaults({QStringLiteral("read"), kFinder, QStringLiteral("CreateDesktop")}), QStringLiteral("1"));
    // Without this second synchronize, the copy in this process would still hold false.
    ASSERT_TRUE(preferences.synchronize(kFinder));
    EXPECT_EQ(preferences.copyValue(kFinder, QStringLiteral("CreateDesktop")), PreferenceValue::boolean(true));
}

TEST_F(SimPreferencesTest, ReadsEveryKindInTheToolsFormsAndFailsOnAMissingKey) {
    // Values set through the host reach the child tool with no synchronize in between.
    host->setPreference(kFinder, QStringLiteral("Count"), PreferenceValue::integer(42));
    host->setPreference(kFinder, QStringLiteral("Ratio"), PreferenceValue::real(0.25));
    host->setPreference(kAnyApplicationDomain, QStringLiteral("AppleInterfaceStyle"), PreferenceValue::string(QStringLiteral("Dark")));
    EXPECT_EQ(defaults({QStringLiteral("read"), kFinder, QStringLiteral("Count")}), QStringLiteral("42"));
    EXPECT_EQ(defaults({QStringLiteral("read"), kFinder, QStringLiteral("Ratio")}), QStringLiteral("0.25"));
    // "-g" addresses the domain the host calls kAnyApplicationDomain.
    EXPECT_EQ(defaults({QStringLiteral("read"), QStringLiteral("-g"), QStringLiteral("AppleInterfaceStyle")}), QStringLiteral("Dark"));

    // A missing key exits with status 1 and the tool's message on standard error.
    EXPECT_TRUE(defaultsError({QStringLiteral("read"), kFinder, QStringLiteral("AppleShowAllFiles")})
                    .endsWith(QStringLiteral("The domain/default pair of (com.apple.finder, AppleShowAllFiles) does not exist")));
    // Setting std::nullopt removes the key, so the next read fails. The tool names that domain
    // NSGlobalDomain on input, but kCFPreferencesAnyApplication in its message.
    host->setPreference(kAnyApplicationDomain, QStringLiteral("AppleInterfaceStyle"), std::nullopt);
    EXPECT_TRUE(defaultsError({QStringLiteral("read"), QStringLiteral("NSGlobalDomain"), QStringLiteral("AppleInterfaceStyle")})
                    .endsWith(QStringLiteral("The domain/default pair of (kCFPreferencesAnyApplication, AppleInterfaceStyle) does not exist")));

    // Forms the simulated tool does not offer are refused, never half-done.
    EXPECT_TRUE(defaultsError({QStringLiteral("write"), kFinder, QStringLiteral("Count"), QStringLiteral("-int"), QStringLiteral("7")})
                    .contains(QStringLiteral("unsupported arguments")));
    // Here "-bool" accepts only true or false, so "maybe" is refused like "-int". The checks below
    // show that neither refused write touched the store: Count keeps 42 and Flag stays absent.
    EXPECT_TRUE(defaultsError({QStringLiteral("write"), kFinder, QStringLiteral("Flag"), QStringLiteral("-bool"), QStringLiteral("maybe")})
                    .contains(QStringLiteral("unsupported arguments")));
    EXPECT_EQ(host->storedPreference(kFinder, QStringLiteral("Count")), PreferenceValue::integer(42));
    EXPECT_EQ(host->storedPreference(kFinder, QStringLiteral("Flag")), std::nullopt);
}

// A value set as managed through the host is forced, but only for that key. A user's write through
// the tool still exits successfully, yet neither the tool nor this process reads it.
TEST_F(SimPreferencesTest, AManagedKeyIsForcedAndWinsOverTheUsersWrite) {
    host->setManagedPreference(kWindowManager, QStringLiteral("GloballyEnabled"), PreferenceValue::boolean(false));
    PreferenceDomains &preferences = host->preferenceDomains();
    ASSERT_TRUE(preferences.synchronize(kWindowManager));
    EXPECT_TRUE(preferences.isForced(kWindowManager, QStringLiteral("GloballyEnabled")));
    EXPECT_FALSE(preferences.isForced(kWindowManager, QStringLiteral("StandardHideWidgets")));

    EXPECT_TRUE(defaults({QStringLiteral("write"), kWindowManager, QStringLiteral("GloballyEnabled"), QStringLiteral("-bool"), QStringLiteral("true")})
                    .has_value());
    // The tool prints the managed false as 0, not the user's true.
    EXPECT_EQ(defaults({QStringLiteral("read"), kWindowManager, QStringLiteral("GloballyEnabled")}), QStringLiteral("0"));
    ASSERT_TRUE(preferences.synchronize(kWindowManager));
    EXPECT_EQ(preferences.copyValue(kWindowManager, QStringLiteral("GloballyEnabled")), PreferenceValue::boolean(false));
}

// Twenty children write distinct keys at once while this process writes twenty more. A lost update
// would show as a missing or wrong key after synchronize.
TEST_F(SimPreferencesTest, ManyWritersAtOnceLoseNoUpdate) {
    constexpr int kChildren = 20;
    std::vector<QCoro::Task<QString>> runs;
    for (int i = 0; i < kChildren; ++i) {
        // All runs start before any is awaited, so the children overlap. Each gets 60 seconds
        // rather than the helpers' 30.
        runs.push_back(CommandRunner::run(QStringLiteral("/usr/bin/defaults"),
                                          {QStringLiteral("write"), kWindowManager, QStringLiteral("Child%1").arg(i), QStringLiteral("-bool"),
                                           i % 2 == 0 ? QStringLiteral("true") : QStringLiteral("false")},
                                          60));
    }
    // This process writes too while the children run.
    for (int i = 0; i < kChildren; ++i) host->setPreference(kWindowManager, QStringLiteral("Local%1").arg(i), PreferenceValue::integer(i));
    // Each task is moved into await because it is awaited only once. has_value shows that the
    // child succeeded.
    for (auto &run : runs) EXPECT_TRUE(await(std::move(run), std::chrono::seconds(60)).has_value());

    PreferenceDomains &preferences = host->preferenceDomains();
    ASSERT_TRUE(preferences.synchronize(kWindowManager));
    for (int i = 0; i < kChildren; ++i) {
        // Even i stores true and odd i stores false (Child3 reads false), so values swapped
        // between keys would also be caught.
        EXPECT_EQ(preferences.copyValue(kWindowManager, QStringLiteral("Child%1").arg(i)), PreferenceValue::boolean(i % 2 == 0)) << i;
        EXPECT_EQ(preferences.copyValue(kWindowManager, QStringLiteral("Local%1").arg(i)), PreferenceValue::integer(i)) << i;
    }
    // The seeded keys of the domain survived every write.
    EXPECT_EQ(preferences.copyValue(kWindowManager, QStringLiteral("StageManagerHideWidgets")), PreferenceValue::boolean(false));
}

} // namespace
