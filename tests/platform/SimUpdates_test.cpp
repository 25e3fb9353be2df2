// The simulated update framework: the delegate hears each outcome of a check in the framework's
// order, the feed and the user's answers come from the simulated Mac's state, a postponed
// relaunch waits for its install action, and changes are reported from another thread.

#include "platform/sim/SimHost.h"

#include "core/Error.h"
#include "platform/sim/SimUpdates.h"
#include "support/Async.h"
#include "support/PrintTo.h"
#include "support/SimHostFixture.h"
#include "support/SimUpdateFeed.h"

#include <QJsonArray>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;

namespace {

// The refusal of an application that is busy.
const UpdateError kBusy{1, QStringLiteral("com.vantermoor.app.updates"), QStringLiteral("忙"), std::nullopt};

// Writes down every call in order as one short line; answers as the test sets it.
class RecordingDelegate final : public UpdaterDelegate {
public:
    // Holds one entry per delegate call, in the order heard. Each entry formats its outcome so
    // that whole sequences compare with EXPECT_EQ; code 1001 with reason 1 becomes "notFound 1001
    // reason 1".
    std::vector<std::string> calls;
    // This is returned from refusalToCheck. A value ends the cycle with that error's code, as the
    // Refused outcome's "finished 1" shows.
    std::optional<UpdateError> refusal;
    // The feed address the delegate offers. Left empty, the request goes to the bundle's feed,
    // kSimFeed.
    std::optional<QString> address;
    std::vector<FeedParameter> parameters;
    // The answer to shouldPostponeRelaunch. When true, installing waits until one of the kept
    // install actions runs.
    bool postpone = false;
    // Every install action handed over, in order. Tests run front() or back() to tell a stale
    // action from the latest one.
    std::vector<std::function<void()>> installs;
    // The outer optional says whether didFinishUpdateCycle was heard at all. The inner one holds
    // its error, empty for success.
    std::optional<std::optional<UpdateError>> finished;

    std::optional<QString> feedAddress() override {
        calls.push_back("feedAddress");
        return address;
    }
    std::vector<FeedParameter> feedParameters() override {
        calls.push_back("feedParameters");
        return parameters;
    }
    std::optional<UpdateError> refusalToCheck() override {
        calls.push_back("refusalToCheck");
        return refusal;
    }
    void didFindUpdate(const UpdateItem &update) override { calls.push_back("found " + update.displayVersion.toStdString()); }
    void didNotFindUpdate(const UpdateError &error) override {
        // noUpdateReason is optional; "none" marks its absence so the entry stays one comparable
        // string.
        calls.push_back("notFound " + std::to_string(error.code) + " reason " + (error.noUpdateReason ? std::to_string(*error.noUpdateReason) : "none"));
    }
    bool shouldPostponeRelaunch(const UpdateItem &update, std::function<void()> install) override {
        calls.push_back("postpone? " + update.displayVersion.toStdString());
        // The action is kept whatever the answer, so a test can run it later.
        installs.push_back(std::move(install));
        return postpone;
    }
    void willInstallUpdate(const UpdateItem &update) override { calls.push_back("willInstall " + update.displayVersion.toStdString()); }
    void didFinishUpdateCycle(const std::optional<UpdateError> &error) override {
        calls.push_back("finished " + (error ? std::to_string(error->code) : std::string("ok")));
        finished = error;
    }
};

using Calls = std::vector<std::string>;

// Adds a recording delegate, plus helpers that start a controller and drive one check to its end
// through the event loop.
class SimUpdatesTest : public SimHostFixture {
public:
    // Reads a key of the simulated bundle's info from the shared state. CFBundleVersion shows
    // whether an update was installed: 70 before, 80 after.
    QJsonValue info(const QString &key) { return valueAt(host->store().read(), {QStringLiteral("bundle"), QStringLiteral("info"), key}); }

    // The updater must be started before a check does anything, as the scripted start failure
    // shows.
    std::unique_ptr<UpdaterController> startedController() {
        auto controller = host->updateFramework().createController(delegate);
        controller->updater().start();
        return controller;
    }
    // Runs one user-initiated check to its end (or to a postponed relaunch).
    void check(UpdaterController &controller) {
        // Counting before and after checkForUpdates proves that every delegate call arrives later,
        // from the event loop. spin then runs those calls. A failed ASSERT here returns only from
        // this helper.
        const auto heard = delegate.calls.size();
        controller.checkForUpdates();
        ASSERT_EQ(delegate.calls.size(), heard) << "nothing reaches the delegate inside the call";
        spin();
    }

    RecordingDelegate delegate;
};

TEST_F(SimUpdatesTest, StartsOnceWithItsSettingsAndReportsChangesFromAnotherThread) {
    auto controller = host->updateFramework().createController(delegate);
    Updater &updater = controller->updater();
    EXPECT_FALSE(updater.canCheckForUpdates()) << "not before the start";

    std::vector<std::pair<bool, bool>> reports;  // value, on the main thread
    // Each value is recorded with whether it arrived on the application's main thread.
    const auto record = [&reports](bool value) { reports.emplace_back(value, QThread::currentThread() == qApp->thread()); };
    auto canCheck = updater.observeCanCheckForUpdates(record);
    auto automatic = updater.observeAutomaticallyChecksForUpdates(record);
    // Subscribing reports the current value at once: both are false before the start.
    EXPECT_EQ(reports, (std::vector<std::pair<bool, bool>>{{false, true}, {false, true}})) << "the initial values at once, on the caller's thread";

    updater.start();
    // The second start does nothing, as the reports show one change per observation.
    updater.start();
    updater.setAutomaticallyDownloadsUpdates(false);
    updater.setSendsSystemProfile(false);
    updater.setAutomaticallyChecksForUpdates(true);
    EXPECT_TRUE(updater.canCheckForUpdates());
    EXPECT_TRUE(updater.automaticallyChecksForUpdates());
    // canCheck turns true at the start, and automatic turns true on the setter. Both changes
    // arrive off the main thread.
    EXPECT_EQ(reports, (std::vector<std::pair<bool, bool>>{{false, true}, {false, true}, {true, false}, {true, false}})) << "one start; changes from another thread";
    EXPECT_EQ(updatesValue(*host, QStringLiteral("automaticallyDownloads")), QJsonValue(false));
    EXPECT_EQ(updatesValue(*host, QStringLiteral("sendsSystemProfile")), QJsonValue(false));

    // A check: no check can start while it runs; the date of the request is kept.
    EXPECT_EQ(updater.lastUpdateCheckDate(), std::nullopt);
    // Taken one second before now, so the check's date, set after this line, is never earlier.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    reports.clear();
    controller->checkForUpdates();
    EXPECT_FALSE(updater.canCheckForUpdates());
    // While the first check runs, this second call starts nothing. The delegate ends with a single
    // "finished" entry.
    controller->checkForUpdates();
    spin();
    // The check reports false when it begins and true once it ends, both off the main thread.
    EXPECT_EQ(reports, (std::vector<std::pair<bool, bool>>{{false, false}, {true, false}}));
    EXPECT_EQ(delegate.calls.front(), "refusalToCheck");
    EXPECT_EQ(delegate.calls.back(), "finished 1001") << "the second call started nothing";
    ASSERT_TRUE(updater.lastUpdateCheckDate());
    EXPECT_GE(*updater.lastUpdateCheckDate(), before);

    // Without the profile only the delegate's parameters go with the request, to its address or
    // the bundle's.
    const QJsonObject request = updatesValue(*host, QStringLiteral("requests")).toArray().last().toObject();
    // With no delegate address, the request goes to kSimFeed. With the profile switched off
    // earlier, the parameter list is empty.
    EXPECT_EQ(request.value(QStringLiteral("address")), QJsonValue(kSimFeed));
    EXPECT_EQ(request.value(QStringLiteral("parameters")), QJsonValue(QJsonArray()));
    EXPECT_EQ(request.value(QStringLiteral("userInitiated")), QJsonValue(true));

    // Once the observations are gone nothing is reported.
    canCheck.reset();
    automatic.reset();
    reports.clear();
    updater.setAutomaticallyChecksForUpdates(false);
    check(*controller);
    EXPECT_TRUE(reports.empty());
}

TEST_F(SimUpdatesTest, AScriptedStartFailureLeavesTheUpdaterStopped) {
    // The scripted fault makes the start fail. Start throws Error, the updater stays unable to
    // check, and a check reaches the delegate not at all, not even refusalToCheck.
    host->scriptCallFault(CallFault{QStringLiteral("updates.start"), QString(), CallFaultKind::Fail, 0, 0, 1});
    auto controller = host->updateFramework().createController(delegate);
    EXPECT_THROW(controller->updater().start(), Error);
    EXPECT_FALSE(controller->updater().canCheckForUpdates());
    controller->checkForUpdates();
    spin();
    EXPECT_TRUE(delegate.calls.empty());
}

TEST_F(SimUpdatesTest, TheProfileAndTheDelegatesFeedGoWithTheRequest) {
    auto controller = startedController();
    // A delegate address overrides the bundle's feed. No feed is served there, so the cycle ends
    // with updates::kFeedError.
    delegate.address = QStringLiteral("https://mirror.vantermoor.example/feed.xml");
    delegate.parameters = {{QStringLiteral("channel"), QStringLiteral("beta")}};
    check(*controller);
    const QJsonObject request = updatesValue(*host, QStringLiteral("requests")).toArray().last().toObject();
    EXPECT_EQ(request.value(QStringLiteral("address")), QJsonValue(*delegate.address));
    const QJsonArray parameters = request.value(QStringLiteral("parameters")).toArray();
    // The delegate's parameters come first, then the profile's, whose first key is osVersion. A
    // count of 3 means the profile adds two.
    ASSERT_EQ(parameters.size(), 3) << "the delegate's, then the system profile the default Mac still sends";
    EXPECT_EQ(parameters.at(0).toObject().value(QStringLiteral("key")), QJsonValue(QStringLiteral("channel")));
    EXPECT_EQ(parameters.at(1).toObject().value(QStringLiteral("key")), QJsonValue(QStringLiteral("osVersion")));
    // No feed answers at that address.
    EXPECT_EQ(delegate.calls.back(), "finished " + std::to_string(updates::kFeedError));
}

// One outcome of a check: how the Mac is set up, and what the delegate hears.
struct Outcome {
    // Names the case in test names and in failure output.
    const char *name;
    // Runs before the controller starts, so it can change the feed, script faults or set the
    // delegate's answers.
    std::function<void(SimUpdatesTest &, SimHost &)> arrange;
    Calls calls;
};

// Lets gtest print an Outcome by its name when a case fails.
void PrintTo(const Outcome &outcome, std::ostream *out) { *out << outcome.name; }

class SimUpdateOutcomes : public SimUpdatesTest, public ::testing::WithParamInterface<Outcome> {};

// Every outcome ends without installing: the updater can check again and the bundle stays at
// version 70.
TEST_P(SimUpdateOutcomes, TheDelegateHearsTheFrameworksOrder) {
    GetParam().arrange(*this, *host);
    auto controller = startedController();
    check(*controller);
    EXPECT_EQ(delegate.calls, GetParam().calls);
    EXPECT_TRUE(controller->updater().canCheckForUpdates());
    EXPECT_EQ(info(QStringLiteral("CFBundleVersion")), QJsonValue(QStringLiteral("70"))) << "nothing installed";
}

// Every check that is not refused asks these three, in this order, before any outcome.
const Calls kAsked{"refusalToCheck", "feedAddress", "feedParameters"};
// For example, asked({"finished ok"}) gives the three questions followed by "finished ok".
Calls asked(std::initializer_list<std::string> rest) {
    Calls calls = kAsked;
    calls.insert(calls.end(), rest);
    return calls;
}

// Each setup is paired with the calls it yields. A feed holding only version 60, with the bundle
// at 70, gives reason 2; an empty feed gives reason 0. A refusal skips the three questions.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, SimUpdateOutcomes,
    ::testing::Values(
        Outcome{"Latest", [](SimUpdatesTest &, SimHost &) {}, asked({"notFound 1001 reason 1", "finished 1001"})},
        Outcome{"NewerThanTheFeed", [](SimUpdatesTest &, SimHost &host) { setFeed(host, {feedItem(QStringLiteral("60"), QStringLiteral("0.6.0"))}); },
                asked({"notFound 1001 reason 2", "finished 1001"})},
        Outcome{"EmptyFeed", [](SimUpdatesTest &, SimHost &host) { setFeed(host, {}); }, asked({"notFound 1001 reason 0", "finished 1001"})},
        Outcome{"SystemTooOld",
                [](SimUpdatesTest &, SimHost &host) { setFeed(host, {feedItem(QStringLiteral("80"), QStringLiteral("0.8.0"), QStringLiteral("14.10"))}); },
                asked({"notFound 1001 reason 3", "finished 1001"})},
        Outcome{"SystemTooNew",
                [](SimUpdatesTest &, SimHost &host) {
                    // feedItem takes no maximum system version, so it is added to the item by
                    // hand.
                    QJsonObject item = feedItem(QStringLiteral("80"), QStringLiteral("0.8.0"));
                    item.insert(QStringLiteral("maximumSystemVersion"), QStringLiteral("14.4"));
                    setFeed(host, {item});
                },
                asked({"notFound 1001 reason 4", "finished 1001"})},
        Outcome{"UnreachableFeed",
                [](SimUpdatesTest &, SimHost &host) { host.scriptCallFault(CallFault{QStringLiteral("updates.feed"), kSimFeed, CallFaultKind::Fail}); },
                asked({"finished 1002"})},
        Outcome{"DownloadFails",
                [](SimUpdatesTest &, SimHost &host) {
                    offerUpdate080(host);
                    // The second field names what a fault applies to: the feed address for
                    // updates.feed, and the item's version 80 here.
                    host.scriptCallFault(CallFault{QStringLiteral("updates.download"), QStringLiteral("80"), CallFaultKind::Fail});
                },
                asked({"found 0.8.0", "finished 2001"})},
        Outcome{"SignedWithAnotherKey", [](SimUpdatesTest &, SimHost &host) { offerUpdate080(host, QStringLiteral("AAAA")); },
                asked({"found 0.8.0", "finished 3001"})},
        Outcome{"InstallationCancelled",
                [](SimUpdatesTest &, SimHost &host) {
                    offerUpdate080(host);
                    // userChoice scripts the simulated user's answer to the offer.
                    setUpdatesValue(host, QStringLiteral("userChoice"), QStringLiteral("cancel"));
                },
                asked({"found 0.8.0", "finished 4007"})},
        Outcome{"RemindedLater",
                [](SimUpdatesTest &, SimHost &host) {
                    offerUpdate080(host);
                    setUpdatesValue(host, QStringLiteral("userChoice"), QStringLiteral("later"));
                },
                asked({"found 0.8.0", "finished ok"})},
        Outcome{"CheckingWindowClosed",
                [](SimUpdatesTest &, SimHost &host) { setUpdatesValue(host, QStringLiteral("userChoice"), QStringLiteral("stopChecking")); },
                asked({"finished ok"})},
        Outcome{"Refused", [](SimUpdatesTest &test, SimHost &) { test.delegate.refusal = kBusy; }, Calls{"refusalToCheck", "finished 1"}}),
    [](const ::testing::TestParamInfo<Outcome> &info) { return std::string(info.param.name); });

// Without postponing, found, the postpone question and willInstall follow at once. The bundle
// becomes 0.8.0 (80) and one installation is recorded. No "finished" call comes, because the
// relaunch ends the cycle.
TEST_F(SimUpdatesTest, AnAcceptedUpdateInstallsAndRelaunchesAtOnceUnlessPostponed) {
    offerUpdate080(*host);
    auto controller = startedController();
    check(*controller);
    EXPECT_EQ(delegate.calls, asked({"found 0.8.0", "postpone? 0.8.0", "willInstall 0.8.0"}));
    EXPECT_EQ(info(QStringLiteral("CFBundleVersion")), QJsonValue(QStringLiteral("80")));
    EXPECT_EQ(info(QStringLiteral("CFBundleShortVersionString")), QJsonValue(QStringLiteral("0.8.0")));
    EXPECT_EQ(updatesValue(*host, QStringLiteral("installations")).toArray().size(), 1);
    EXPECT_FALSE(delegate.finished) << "the process ends with the relaunch";
    EXPECT_FALSE(controller->updater().canCheckForUpdates());
}

TEST_F(SimUpdatesTest, APostponedRelaunchWaitsForTheLatestInstallAction) {
    offerUpdate080(*host);
    delegate.postpone = true;
    auto controller = startedController();
    check(*controller);
    // A postponed relaunch leaves the cycle without a "finished" call, yet the updater is idle.
    EXPECT_EQ(delegate.calls, asked({"found 0.8.0", "postpone? 0.8.0"}));
    EXPECT_TRUE(controller->updater().canCheckForUpdates()) << "idle while the relaunch waits";

    // Checking again offers the downloaded update once more, without a new request.
    const auto requests = updatesValue(*host, QStringLiteral("requests")).toArray().size();
    delegate.calls.clear();
    check(*controller);
    // Only refusalToCheck is asked; the feed questions go with the request that is skipped.
    EXPECT_EQ(delegate.calls, (Calls{"refusalToCheck", "found 0.8.0", "postpone? 0.8.0"}));
    EXPECT_EQ(updatesValue(*host, QStringLiteral("requests")).toArray().size(), requests);

    // The earlier action is stale; the latest one installs, after the call that ran it.
    delegate.calls.clear();
    // This action belongs to the earlier offer. It does nothing, even once the event loop has run.
    delegate.installs.front()();
    spin();
    EXPECT_TRUE(delegate.calls.empty());
    delegate.installs.back()();
    // The latest action installs only from the event loop, not inside the call.
    EXPECT_TRUE(delegate.calls.empty());
    spin();
    EXPECT_EQ(delegate.calls, (Calls{"willInstall 0.8.0"}));
    EXPECT_EQ(info(QStringLiteral("CFBundleVersion")), QJsonValue(QStringLiteral("80")));
    // Running the same action a second time installs nothing more.
    delegate.installs.back()();
    spin();
    EXPECT_EQ(updatesValue(*host, QStringLiteral("installations")).toArray().size(), 1) << "installed once";
}

// The user's "later" on the second offer ends the cycle. The action kept from the first offer then
// hears nothing and leaves the bundle at 70.
TEST_F(SimUpdatesTest, AnInstallActionDoesNothingOnceItsCycleEnded) {
    offerUpdate080(*host);
    delegate.postpone = true;
    auto controller = startedController();
    check(*controller);
    // Offered again and put off by the user: the cycle ends and the download is dropped.
    setUpdatesValue(*host, QStringLiteral("userChoice"), QStringLiteral("later"));
    check(*controller);
    EXPECT_EQ(delegate.calls.back(), "finished ok");
    delegate.installs.front()();
    spin();
    EXPECT_EQ(delegate.calls.back(), "finished ok");
    EXPECT_EQ(info(QStringLiteral("CFBundleVersion")), QJsonValue(QStringLiteral("70")));
}

// runScheduledUpdateChecks returns how many controllers began a check. It returns 0 while
// automatic checks are off, and the never-started controller is not counted.
TEST_F(SimUpdatesTest, ScheduledChecksRunOnlyWhenAutomaticAndAskTheDelegateToo) {
    auto idle = host->updateFramework().createController(delegate);  // never started
    auto controller = startedController();
    EXPECT_EQ(host->runScheduledUpdateChecks(), 0) << "automatic checks are off";
    controller->updater().setAutomaticallyChecksForUpdates(true);
    // A stopped checking window is the user's: a scheduled check has none.
    setUpdatesValue(*host, QStringLiteral("userChoice"), QStringLiteral("stopChecking"));
    EXPECT_EQ(host->runScheduledUpdateChecks(), 1);
    // A second call while the first cycle is pending starts nothing.
    EXPECT_EQ(host->runScheduledUpdateChecks(), 0) << "one cycle at a time";
    spin();
    EXPECT_EQ(delegate.calls, asked({"notFound 1001 reason 1", "finished 1001"}));
    // Scheduled requests are marked as not user-initiated.
    EXPECT_EQ(updatesValue(*host, QStringLiteral("requests")).toArray().last().toObject().value(QStringLiteral("userInitiated")), QJsonValue(false));

    delegate.calls.clear();
    // Scheduled checks ask refusalToCheck too, and a refusal ends them with its code, 1.
    delegate.refusal = kBusy;
    EXPECT_EQ(host->runScheduledUpdateChecks(), 1);
    spin();
    EXPECT_EQ(delegate.calls, (Calls{"refusalToCheck", "finished 1"}));
}

// The controller is destroyed with a check queued and an install action pending. Neither reaches
// the delegate, and scheduled checks no longer count it.
TEST_F(SimUpdatesTest, NothingReachesTheDelegateOnceTheControllerIsGone) {
    offerUpdate080(*host);
    delegate.postpone = true;
    auto controller = startedController();
    check(*controller);
    controller->checkForUpdates();
    controller.reset();
    delegate.calls.clear();
    spin();
    delegate.installs.front()();
    spin();
    EXPECT_TRUE(delegate.calls.empty());
    EXPECT_EQ(host->runScheduledUpdateChecks(), 0);
}

} // namespace
