// The update controller on the simulated Mac's update framework: the status line for every
// moment of a check, the configuration and acceptance-test refusals, one start, the gate before
// checks and relaunches with the held-back install retried every second, and the weak holds.

#include "app/AppUpdateController.h"

#include "core/Clock.h"
#include "support/Async.h"
#include "support/ManualTimers.h"
#include "support/PrintTo.h"
#include "support/SimHostFixture.h"
#include "support/SimUpdateFeed.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;
using namespace std::chrono_literals;

namespace {

const QString kBusy = QStringLiteral("请先结束场景、退出屏幕清洁或完成当前操作，再更新青禾小舟。");
const QString kReadyAndBusy = QStringLiteral("更新已就绪。") + kBusy;
const QString kChecking = QStringLiteral("正在检查更新…");
const QString kInstalling = QStringLiteral("正在安装更新，完成后将重新打开青禾小舟…");

// 6 May 2024 14:30 on this machine's clock, as the framework stores dates.
double lastCheckDate() {
    return static_cast<double>(QDateTime(QDate(2024, 5, 6), QTime(14, 30)).toSecsSinceEpoch()) - kUnixToReferenceDate;
}

class AppUpdateControllerTest : public SimHostFixture {
public:
    SimHost &mac() { return *host; }
    // A controller as the model creates it, over the bundle's dictionary unless given one, with
    // the gate of `gateOpen` installed.
    std::unique_ptr<AppUpdateController> make(bool enabled = true, std::optional<QVariantMap> information = std::nullopt,
                                              QLocale locale = QLocale(QLocale::Chinese, QLocale::China)) {
        auto controller = std::make_unique<AppUpdateController>(*host, information.value_or(host->bundle().informationDictionary().toVariantMap()),
                                                                enabled, locale, timers.factory());
        controller->canProceed = [this] { return gateOpen; };
        return controller;
    }
    // Checks as the user does and lets the cycle run.
    void check(AppUpdateController &controller) {
        controller.checkForUpdates();
        spin();
    }
    qsizetype requests() { return updatesValue(*host, QStringLiteral("requests")).toArray().size(); }
    QJsonValue bundleVersion() {
        return valueAt(host->store().read(), {QStringLiteral("bundle"), QStringLiteral("info"), QStringLiteral("CFBundleVersion")});
    }
    // The gate closes when the update has been found: a sheet opened while it downloads.
    void closeGateWhenFound(AppUpdateController &controller) {
        QObject::connect(&controller, &AppUpdateController::statusTextChanged, &controller, [this, &controller] {
            if (controller.statusText().startsWith(QStringLiteral("发现新版本"))) gateOpen = false;
        });
    }

    // A started controller whose check found 0.8.0 and holds its relaunch back.
    std::unique_ptr<AppUpdateController> heldBackInstall() {
        offerUpdate080(*host);
        auto controller = make();
        closeGateWhenFound(*controller);
        controller->start();
        check(*controller);
        return controller;
    }

    ManualTimers timers;
    bool gateOpen = true;
};

// One moment of the status table: the Mac as arranged (after the controller was made, before it
// starts), the controller started and, when asked for, one check run to its end.
struct Moment {
    const char *name;
    std::function<void(AppUpdateControllerTest &, AppUpdateController &)> arrange;
    bool check;
    QString status;
};

void PrintTo(const Moment &moment, std::ostream *out) { *out << moment.name; }

class StatusTable : public AppUpdateControllerTest, public ::testing::WithParamInterface<Moment> {};

TEST_P(StatusTable, ShowsEachMomentInOneLine) {
    auto controller = make();
    GetParam().arrange(*this, *controller);
    controller->start();
    if (GetParam().check) check(*controller);
    EXPECT_EQ(controller->statusText(), GetParam().status);
}

void arrangeNothing(AppUpdateControllerTest &, AppUpdateController &) {}
void offer(AppUpdateControllerTest &test, AppUpdateController &) { offerUpdate080(test.mac()); }
void fail(AppUpdateControllerTest &test, const char *call, const QString &target) {
    test.mac().scriptCallFault(CallFault{QString::fromLatin1(call), target, CallFaultKind::Fail});
}
// The simulated user's answer to the framework's dialogs, with 0.8.0 on offer.
std::function<void(AppUpdateControllerTest &, AppUpdateController &)> answer(const char *choice) {
    return [choice](AppUpdateControllerTest &test, AppUpdateController &) {
        offerUpdate080(test.mac());
        setUpdatesValue(test.mac(), QStringLiteral("userChoice"), QString::fromLatin1(choice));
    };
}

INSTANTIATE_TEST_SUITE_P(
    Moments, StatusTable,
    ::testing::Values(
        Moment{"NotCheckedYet", arrangeNothing, false, QStringLiteral("尚未检查更新")},
        Moment{"LastCheckKnown",
               [](AppUpdateControllerTest &test, AppUpdateController &) { setUpdatesValue(test.mac(), QStringLiteral("lastCheck"), lastCheckDate()); },
               false, QStringLiteral("上次检查：2024/5/6 14:30")},
        Moment{"StartFailed", [](AppUpdateControllerTest &test, AppUpdateController &) { fail(test, "updates.start", QString()); }, false,
               QStringLiteral("更新服务未能启动，请重新打开青禾小舟后再试。")},
        Moment{"CheckRefusedByTheGate", [](AppUpdateControllerTest &test, AppUpdateController &) { test.gateOpen = false; }, true, kBusy},
        Moment{"Latest", arrangeNothing, true, QStringLiteral("当前已是最新版本")},
        Moment{"NoneForThisMac",
               [](AppUpdateControllerTest &test, AppUpdateController &) {
                   setFeed(test.mac(), {feedItem(QStringLiteral("90"), QStringLiteral("0.9.0"), QStringLiteral("15.0"))});
               },
               true, QStringLiteral("暂无适用于此 Mac 的新版本")},
        Moment{"FoundAndPutOff", answer("later"), true, QStringLiteral("发现新版本 0.8.0")},
        Moment{"CancelledInstallationKeepsTheStatus", answer("cancel"), true, QStringLiteral("发现新版本 0.8.0")},
        Moment{"RelaunchHeldBack",
               [](AppUpdateControllerTest &test, AppUpdateController &controller) {
                   offerUpdate080(test.mac());
                   test.closeGateWhenFound(controller);
               },
               true, kReadyAndBusy},
        Moment{"Installing", offer, true, kInstalling},
        Moment{"DownloadFailed",
               [](AppUpdateControllerTest &test, AppUpdateController &) {
                   offerUpdate080(test.mac());
                   fail(test, "updates.download", QStringLiteral("80"));
               },
               true, QStringLiteral("检查或下载失败，请检查网络后重试。")},
        Moment{"UnreachableFeed", [](AppUpdateControllerTest &test, AppUpdateController &) { fail(test, "updates.feed", kSimFeed); }, true,
               QStringLiteral("检查或下载失败，请检查网络后重试。")},
        Moment{"EndedWhileChecking", answer("stopChecking"), true, QStringLiteral("本次检查已结束")}),
    [](const ::testing::TestParamInfo<Moment> &info) { return std::string(info.param.name); });

TEST_F(AppUpdateControllerTest, NeverCreatesTheFrameworkInAcceptanceModeOrWithAnUnsafeConfiguration) {
    QVariantMap unsafe = host->bundle().informationDictionary().toVariantMap();
    unsafe.insert(QStringLiteral("SUFeedURL"), QStringLiteral("http://updates.vantermoor.example/appcast.xml"));
    const struct {
        bool enabled;
        QVariantMap information;
        QString status;
    } cases[] = {
        {false, host->bundle().informationDictionary().toVariantMap(), QStringLiteral("验收模式未启用在线更新。")},
        {true, QVariantMap(), QStringLiteral("更新服务尚未配置，请稍后再试。")},
        {true, unsafe, QStringLiteral("更新地址配置有误，请联系开发者。")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        auto controller = make(c.enabled, c.information);
        EXPECT_EQ(controller->statusText(), c.status) << "from the start";
        controller->start();
        controller->setAutomaticallyChecksForUpdates(true);
        controller->checkForUpdates();
        spin();
        EXPECT_EQ(controller->statusText(), c.status);
        EXPECT_FALSE(controller->available());
        EXPECT_FALSE(controller->canCheckForUpdates());
        EXPECT_FALSE(controller->automaticallyChecksForUpdates());
    }
    EXPECT_EQ(host->updateControllersCreated(), 0u);
    EXPECT_EQ(updatesValue(*host, QStringLiteral("automaticallyChecks")), QJsonValue(false));
}

TEST_F(AppUpdateControllerTest, StartsOnceWithDownloadsAndTheProfileOff) {
    auto controller = make();
    EXPECT_FALSE(controller->canCheckForUpdates());
    controller->checkForUpdates();
    EXPECT_EQ(controller->statusText(), QStringLiteral("尚未检查更新")) << "nothing to check with before the start";

    controller->start();
    controller->start();
    EXPECT_EQ(host->updateControllersCreated(), 1u);
    EXPECT_TRUE(controller->available());
    EXPECT_TRUE(controller->canCheckForUpdates());
    EXPECT_FALSE(controller->automaticallyChecksForUpdates());
    EXPECT_EQ(updatesValue(*host, QStringLiteral("automaticallyDownloads")), QJsonValue(false));
    EXPECT_EQ(updatesValue(*host, QStringLiteral("sendsSystemProfile")), QJsonValue(false));

    // The version page's switch reaches the framework and shows at once.
    controller->setAutomaticallyChecksForUpdates(true);
    EXPECT_TRUE(controller->automaticallyChecksForUpdates());
    EXPECT_EQ(updatesValue(*host, QStringLiteral("automaticallyChecks")), QJsonValue(true));

    // The check brings this application to the front and asks the bundle's feed, with no
    // parameters of ours and no profile.
    controller->checkForUpdates();
    EXPECT_EQ(controller->statusText(), kChecking);
    EXPECT_EQ(host->workspace().frontmostApplication()->pid, QCoreApplication::applicationPid());
    spin();
    const QJsonObject request = updatesValue(*host, QStringLiteral("requests")).toArray().last().toObject();
    EXPECT_EQ(request.value(QStringLiteral("address")), QJsonValue(kSimFeed));
    EXPECT_EQ(request.value(QStringLiteral("parameters")), QJsonValue(QJsonArray()));
}

TEST_F(AppUpdateControllerTest, AFailedStartIsNotTriedAgain) {
    host->scriptCallFault(CallFault{QStringLiteral("updates.start"), QString(), CallFaultKind::Fail, 0, 0, 1});
    auto controller = make();
    controller->start();
    controller->start();
    EXPECT_EQ(host->updateControllersCreated(), 1u);
    EXPECT_FALSE(controller->available());
    EXPECT_FALSE(controller->canCheckForUpdates());
    controller->setAutomaticallyChecksForUpdates(true);
    EXPECT_EQ(updatesValue(*host, QStringLiteral("automaticallyChecks")), QJsonValue(false)) << "ignored while unavailable";
}

TEST_F(AppUpdateControllerTest, TheLastCheckShowsInTheGivenLocale) {
    setUpdatesValue(*host, QStringLiteral("lastCheck"), lastCheckDate());
    auto controller = make(true, std::nullopt, QLocale(QLocale::English, QLocale::UnitedStates));
    controller->start();
    EXPECT_EQ(controller->statusText(), QStringLiteral("上次检查：5/6/24 2:30 PM"));
}

TEST_F(AppUpdateControllerTest, ChangesReportedFromAnotherThreadArePublishedOnTheMainThread) {
    auto controller = make();
    controller->start();
    controller->setAutomaticallyChecksForUpdates(true);
    std::vector<bool> published;
    bool offMainThread = false;
    QObject::connect(controller.get(), &AppUpdateController::canCheckForUpdatesChanged, controller.get(), [&] {
        published.push_back(controller->canCheckForUpdates());
        offMainThread = offMainThread || QThread::currentThread() != qApp->thread();
    });
    // The framework's own daily check: its reports come from its thread.
    ASSERT_EQ(host->runScheduledUpdateChecks(), 1);
    EXPECT_TRUE(controller->canCheckForUpdates()) << "not touched by the report itself";
    spin();
    EXPECT_FALSE(offMainThread);
    ASSERT_FALSE(published.empty());
    EXPECT_NE(std::find(published.begin(), published.end(), false), published.end()) << "the running check showed";
    EXPECT_TRUE(controller->canCheckForUpdates());
    EXPECT_EQ(controller->statusText(), QStringLiteral("当前已是最新版本"));

    // Reports still queued when the controller goes find nothing to refresh.
    ASSERT_EQ(host->runScheduledUpdateChecks(), 1);
    controller.reset();
    spin();
}

TEST_F(AppUpdateControllerTest, TheGateRefusesChecksWithoutAskingTheFramework) {
    auto controller = make();
    controller->start();
    controller->setAutomaticallyChecksForUpdates(true);
    const auto frontmost = host->workspace().frontmostApplication();
    gateOpen = false;

    // The framework's own check is refused with our error, and the status stays: the refusal is
    // no network failure.
    ASSERT_EQ(host->runScheduledUpdateChecks(), 1);
    spin();
    EXPECT_EQ(controller->statusText(), QStringLiteral("尚未检查更新"));
    EXPECT_TRUE(controller->canCheckForUpdates());

    // The user's check while a scene runs.
    controller->checkForUpdates();
    EXPECT_EQ(controller->statusText(), kBusy);
    spin();
    EXPECT_EQ(requests(), 0);
    EXPECT_EQ(host->workspace().frontmostApplication(), frontmost);

    // A check the gate let start and then refused when the framework asked says why.
    gateOpen = true;
    controller->checkForUpdates();
    EXPECT_EQ(controller->statusText(), kChecking);
    gateOpen = false;
    spin();
    EXPECT_EQ(controller->statusText(), kBusy);
    EXPECT_EQ(requests(), 0);
    EXPECT_TRUE(controller->canCheckForUpdates());
}

TEST_F(AppUpdateControllerTest, AHeldBackInstallRunsOnTheFirstTickAfterTheGateOpens) {
    auto controller = heldBackInstall();
    EXPECT_EQ(controller->statusText(), kReadyAndBusy);
    EXPECT_EQ(timers.intervals(), std::vector<std::chrono::milliseconds>{1000ms});
    EXPECT_EQ(timers.running(), 1u);

    // While the sheet stays open the install waits.
    timers.tick();
    timers.tick();
    spin();
    EXPECT_EQ(controller->statusText(), kReadyAndBusy);
    EXPECT_EQ(bundleVersion(), QJsonValue(QStringLiteral("70")));

    gateOpen = true;
    timers.tick();
    EXPECT_EQ(timers.running(), 0u);
    spin();
    EXPECT_EQ(controller->statusText(), kInstalling);
    EXPECT_EQ(bundleVersion(), QJsonValue(QStringLiteral("80")));
}

TEST_F(AppUpdateControllerTest, ASecondPostponementReplacesTheFirst) {
    auto controller = heldBackInstall();

    // The user checks again in a quiet moment; a sheet opens before the relaunch.
    gateOpen = true;
    check(*controller);
    EXPECT_EQ(controller->statusText(), kReadyAndBusy);
    EXPECT_EQ(timers.intervals().size(), 2u);
    EXPECT_EQ(timers.running(), 1u) << "the first timer was stopped";

    // Only the latest install action installs (the framework ignores the first one).
    gateOpen = true;
    timers.tick();
    spin();
    EXPECT_EQ(controller->statusText(), kInstalling);
    EXPECT_EQ(updatesValue(*host, QStringLiteral("installations")).toArray().size(), 1);
}

TEST_F(AppUpdateControllerTest, TheEndOfACycleDropsAHeldBackInstall) {
    auto controller = heldBackInstall();

    // Offered again and put off: that cycle ends, and the held-back install with it.
    gateOpen = true;
    setUpdatesValue(*host, QStringLiteral("userChoice"), QStringLiteral("later"));
    check(*controller);
    EXPECT_EQ(timers.running(), 0u);
    EXPECT_EQ(controller->statusText(), QStringLiteral("发现新版本 0.8.0"));
    gateOpen = true;
    timers.tick();
    spin();
    EXPECT_EQ(bundleVersion(), QJsonValue(QStringLiteral("70")));
}

TEST_F(AppUpdateControllerTest, WithoutAGateChecksAndInstallsProceedAtOnce) {
    offerUpdate080(*host);
    auto controller = make();
    controller->canProceed = nullptr;
    controller->start();
    check(*controller);
    EXPECT_EQ(controller->statusText(), kInstalling);
    EXPECT_TRUE(timers.intervals().empty());
    EXPECT_EQ(bundleVersion(), QJsonValue(QStringLiteral("80")));
    EXPECT_FALSE(controller->canCheckForUpdates()) << "relaunching";
}

TEST_F(AppUpdateControllerTest, TheRetryTimerDoesNotKeepTheControllerAlive) {
    auto controller = heldBackInstall();
    ASSERT_EQ(timers.running(), 1u);
    controller.reset();
    EXPECT_EQ(timers.running(), 0u);
    gateOpen = true;
    timers.tick();
    spin();
    EXPECT_EQ(bundleVersion(), QJsonValue(QStringLiteral("70")));
}

} // namespace
