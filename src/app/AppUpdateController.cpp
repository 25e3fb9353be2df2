/*
 * Wraps the platform update framework and keeps one status line current. The constructor only
 * records a configuration issue. start() creates the framework's controller, starts its updater,
 * turns off automatic downloads and the system profile, and subscribes to two updater observations
 * whose reports queue refreshState onto the main thread. The framework then calls the private
 * delegate methods, which turn each finding, refusal or install into status text. The gate
 * `canProceed` blocks manual checks, refuses checks the framework starts and postpones a relaunch,
 * which a one-second repeating timer retries until the gate opens.
 */
#include "app/AppUpdateController.h"

#include "core/UpdateConfiguration.h"

#include <QCoreApplication>
#include <QPointer>

#include <chrono>
#include <utility>

namespace vantermoor {

namespace {

using namespace std::chrono_literals;

const QString kNotChecked = QStringLiteral("尚未检查更新");
const QString kStartFailed = QStringLiteral("更新服务未能启动，请重新打开青禾小舟后再试。");
const QString kLastCheck = QStringLiteral("上次检查：");
const QString kChecking = QStringLiteral("正在检查更新…");
const QString kFound = QStringLiteral("发现新版本 ");
const QString kLatest = QStringLiteral("当前已是最新版本");
const QString kNoneForThisMac = QStringLiteral("暂无适用于此 Mac 的新版本");
const QString kReady = QStringLiteral("更新已就绪。");
const QString kInstalling = QStringLiteral("正在安装更新，完成后将重新打开青禾小舟…");
const QString kFailed = QStringLiteral("检查或下载失败，请检查网络后重试。");
const QString kEnded = QStringLiteral("本次检查已结束");

} // namespace

const QString AppUpdateController::busyMessage = QStringLiteral("请先结束场景、退出屏幕清洁或完成当前操作，再更新青禾小舟。");
const QString AppUpdateController::refusalDomain = QStringLiteral("com.vantermoor.app.updates");

AppUpdateController::AppUpdateController(platform::Host &host, QVariantMap information, bool enabled, QLocale locale, TimerFactory timers,
                                         QObject *parent)
    : QObject(parent),
      m_framework(host.updateFramework()),
      m_application(host.application()),
      m_locale(std::move(locale)),
      m_timers(timers ? std::move(timers) : mainThreadTimers()),
      m_statusText(kNotChecked),
      m_enabled(enabled),
      m_information(std::move(information)) {
    // start() repeats this check and returns early, so the issue's message stays as the status for
    // the controller's whole life.
    if (const auto issue = UpdateConfiguration::issue(m_information, m_enabled)) m_statusText = *issue;
}

AppUpdateController::~AppUpdateController() = default;

void AppUpdateController::start() {
    if (m_started) return;
    m_started = true;
    // The status already names the configuration's problem.
    if (UpdateConfiguration::issue(m_information, m_enabled)) return;

    m_controller = m_framework.createController(*this);
    platform::Updater &updater = m_controller->updater();
    try {
        updater.start();
    } catch (const std::exception &) {
        // With the controller dropped, m_available stays false and refreshState keeps
        // canCheckForUpdates false; m_started keeps start() from trying again.
        m_controller.reset();
        setStatusText(kStartFailed);
        return;
    }
    // Published only after the updater started; setAutomaticallyChecksForUpdates and refreshState
    // depend on it.
    setAvailable(true);
    updater.setAutomaticallyDownloadsUpdates(false);
    updater.setSendsSystemProfile(false);

    // Reports may come on any thread: each only starts a task on the main thread, which alone
    // touches the controller, and holds it weakly.
    const auto report = [controller = QPointer<AppUpdateController>(this)](bool) {
        QCoreApplication *application = QCoreApplication::instance();
        // Without an application object there is no event loop to queue onto, so the report is
        // dropped.
        if (!application) return;
        QMetaObject::invokeMethod(
            application,
            [controller] {
                if (controller && controller->m_controller) controller->refreshState();
            },
            Qt::QueuedConnection);
    };
    // The handles are kept in m_observations, so they live exactly as long as this controller.
    m_observations.push_back(updater.observeCanCheckForUpdates(report));
    m_observations.push_back(updater.observeAutomaticallyChecksForUpdates(report));

    // Without an earlier check date the status keeps kNotChecked.
    if (const auto last = updater.lastUpdateCheckDate()) setStatusText(kLastCheck + m_locale.toString(*last, QLocale::ShortFormat));
    refreshState();
}

void AppUpdateController::checkForUpdates() {
    // True only when available, a controller exists and the updater agrees, so m_controller is set
    // for the call below.
    if (!m_canCheckForUpdates) return;
    if (gateRefuses()) {
        setStatusText(busyMessage);
        return;
    }
    // kChecking also marks a check the user started: didFinishUpdateCycle compares the status with
    // it.
    setStatusText(kChecking);
    m_application.activateIgnoringOtherApps();
    m_controller->checkForUpdates();
}

void AppUpdateController::setAutomaticallyChecksForUpdates(bool automatically) {
    if (!m_available) return;
    if (m_controller) m_controller->updater().setAutomaticallyChecksForUpdates(automatically);
    refreshState();
}

// An unset gate never refuses; a set one refuses whenever it returns false.
bool AppUpdateController::gateRefuses() const { return canProceed && !canProceed(); }

void AppUpdateController::refreshState() {
    // Both values are read anew from the updater; with no controller they are false.
    setCanCheckForUpdates(m_available && m_controller && m_controller->updater().canCheckForUpdates());
    setAutomaticallyChecks(m_controller && m_controller->updater().automaticallyChecksForUpdates());
}

std::optional<QString> AppUpdateController::feedAddress() {
    const auto found = m_information.constFind(UpdateConfiguration::feedURLKey);
    // A missing key, or a value of any other type such as a URL, gives no feed address.
    if (found == m_information.constEnd() || found->typeId() != QMetaType::QString) return std::nullopt;
    return found->toString();
}

std::vector<platform::FeedParameter> AppUpdateController::feedParameters() { return {}; }

std::optional<platform::UpdateError> AppUpdateController::refusalToCheck() {
    if (!gateRefuses()) return std::nullopt;
    // didFinishUpdateCycle matches this same domain and code to tell the refusal apart from a
    // failure.
    return platform::UpdateError{kRefusalCode, refusalDomain, busyMessage, std::nullopt};
}

void AppUpdateController::didFindUpdate(const platform::UpdateItem &update) { setStatusText(kFound + update.displayVersion); }

void AppUpdateController::didNotFindUpdate(const platform::UpdateError &error) {
    // Only the on-latest-version reason gives kLatest; every other reason gives kNoneForThisMac.
    setStatusText(error.noUpdateReason == platform::update::kNoUpdateReasonOnLatestVersion ? kLatest : kNoneForThisMac);
}

bool AppUpdateController::shouldPostponeRelaunch(const platform::UpdateItem &, std::function<void()> install) {
    // False lets the relaunch happen now; true holds the install for installationTick to run
    // later.
    if (!gateRefuses()) return false;
    setStatusText(kReady + busyMessage);
    m_pendingInstallation = std::move(install);
    // The earlier retry timer, if any, is stopped before the new one starts, so two never run at
    // once.
    m_installationTimer.reset();
    m_installationTimer = m_timers(1000ms, [controller = QPointer<AppUpdateController>(this)] {
        if (controller) controller->installationTick();
    });
    return true;
}

void AppUpdateController::installationTick() {
    // While the gate still refuses, the timer keeps repeating and the install stays pending.
    if (gateRefuses()) return;
    // The timer goes first: the install may end this process.
    m_installationTimer.reset();
    // Taken out of the member first, so the pending install runs at most once.
    const std::function<void()> install = std::exchange(m_pendingInstallation, nullptr);
    if (install) install();
}

void AppUpdateController::willInstallUpdate(const platform::UpdateItem &) { setStatusText(kInstalling); }

void AppUpdateController::didFinishUpdateCycle(const std::optional<platform::UpdateError> &error) {
    // Any end of a cycle drops a held-back install and its retry timer.
    m_installationTimer.reset();
    m_pendingInstallation = nullptr;
    if (error) {
        // Our own refusal of a check is no network failure: a check the user started and the
        // gate then refused says why; otherwise the status stays.
        if (error->domain == refusalDomain && error->code == kRefusalCode) {
            // A refusal while any other status shows, such as the last check date, leaves that
            // status.
            if (m_statusText == kChecking) setStatusText(busyMessage);
        } else if (error->code != platform::update::kInstallationCancelledError && error->code != platform::update::kNoUpdateError) {
            setStatusText(kFailed);
        }
    } else if (m_statusText == kChecking) {
        // A finished check that neither found nor missed an update would otherwise keep showing
        // kChecking.
        setStatusText(kEnded);
    }
    refreshState();
}

// Each setter emits even when the value does not change.
void AppUpdateController::setAvailable(bool available) {
    m_available = available;
    emit availableChanged();
}

void AppUpdateController::setCanCheckForUpdates(bool canCheck) {
    m_canCheckForUpdates = canCheck;
    emit canCheckForUpdatesChanged();
}

void AppUpdateController::setAutomaticallyChecks(bool automatically) {
    m_automaticallyChecksForUpdates = automatically;
    emit automaticallyChecksForUpdatesChanged();
}

void AppUpdateController::setStatusText(const QString &text) {
    m_statusText = text;
    emit statusTextChanged();
}

} // namespace vantermoor
