/*
 * Simulates a software update framework on top of the host's StateStore. Each SimUpdater reads its
 * settings, feeds, running build and system version from the "updates" and "bundle.info" parts of
 * the stored state. It writes back requests, the last check time and installations. A cycle begins
 * in beginCycle, from the controller's checkForUpdates or from runScheduledChecks, and is posted
 * to run later. It then goes runCycle → choose → offer → install or finish, calling the delegate
 * at each step. Scripted failures and faults in the store can stop start, the feed read or the
 * download. Observers are called on a separate thread that is joined before report returns.
 */
#include "platform/sim/SimUpdates.h"

#include "core/Clock.h"
#include "core/Error.h"
#include "core/Json.h"
#include "platform/sim/Faults.h"
#include "platform/sim/SimAreas.h"

#include <QJsonArray>

#include <cmath>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace vantermoor::platform::sim {

namespace {

const QString kUpdates = QStringLiteral("updates");
const QStringList kInfo{QStringLiteral("bundle"), QStringLiteral("info")};

// For example, at("lastCheck") gives the path {"updates", "lastCheck"}.
QStringList at(const char *key) { return {kUpdates, QLatin1String(key)}; }

bool storedBool(const QJsonObject &state, const char *key) {
    const QJsonValue value = valueAt(state, at(key));
    // A missing or null value reads as false. Any other value goes through json::boolean with the
    // dotted path for its messages.
    return !value.isUndefined() && !value.isNull() && json::boolean(value, QStringLiteral("updates.") + QLatin1String(key));
}

QString storedString(const QJsonObject &state, const QStringList &path) {
    const QJsonValue value = valueAt(state, path);
    // A missing or non-string value reads as an empty string.
    return value.isString() ? value.toString() : QString();
}

// Build numbers and system versions compare part by part ("14.10" after "14.9"); a part that is
// not a number compares as text.
int compareVersions(const QString &a, const QString &b) {
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        // A missing part counts as "0", so "14" and "14.0" compare equal.
        const QString l = i < left.size() ? left.at(i) : QStringLiteral("0");
        const QString r = i < right.size() ? right.at(i) : QStringLiteral("0");
        bool lNumber = false;
        bool rNumber = false;
        const qlonglong ln = l.toLongLong(&lNumber);
        const qlonglong rn = r.toLongLong(&rNumber);
        // Parts compare as numbers only when both parse, so "14.10" vs "14.9" compares 10 with 9
        // and gives 1. "1.2" vs "1.b" compares the text "2" with "b". QString::compare may return
        // any magnitude, which is normalised on the next line.
        const int order = lNumber && rNumber ? (ln < rn ? -1 : ln > rn ? 1 : 0) : l.compare(r);
        if (order != 0) return order < 0 ? -1 : 1;
    }
    return 0;
}

struct FeedItem {
    UpdateItem item;
    QString minimumSystem;
    QString maximumSystem;
    QString signedBy;
};

std::vector<FeedItem> feedItems(const QJsonObject &feed, const QString &path) {
    std::vector<FeedItem> items;
    const QString listPath = json::member(path, QStringLiteral("items"));
    // Each entry needs a string version. displayVersion defaults to the version, and missing
    // system bounds or signer stay empty, meaning no bound and no signer.
    const QJsonArray list = json::array(json::required(feed, QStringLiteral("items"), path), listPath);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString itemPath = json::element(listPath, i);
        const QJsonObject entry = json::object(list.at(i), itemPath);
        FeedItem item;
        item.item.version = json::string(json::required(entry, QStringLiteral("version"), itemPath), json::member(itemPath, QStringLiteral("version")));
        item.item.displayVersion = optionalString(entry, QStringLiteral("displayVersion"), itemPath).value_or(item.item.version);
        item.minimumSystem = optionalString(entry, QStringLiteral("minimumSystemVersion"), itemPath).value_or(QString());
        item.maximumSystem = optionalString(entry, QStringLiteral("maximumSystemVersion"), itemPath).value_or(QString());
        item.signedBy = optionalString(entry, QStringLiteral("signedBy"), itemPath).value_or(QString());
        items.push_back(item);
    }
    return items;
}

UpdateError updateError(std::int64_t code, QString description) { return UpdateError{code, kUpdateErrorDomain, std::move(description), std::nullopt}; }

// What the feed offers this Mac: the newest item newer than the running build that runs on this
// system, or the error that says why there is none.
struct Choice {
    std::optional<FeedItem> found;
    UpdateError none;
};

// Worked case: running "2.0" on system "14.2", items 2.1 (minimum 14.0) and 3.0 (minimum 15.0).
// newest is 3.0 and newestHere is 2.1, so 2.1 is chosen. With only 3.0, the reason is that the
// system is too old.
Choice choose(const std::vector<FeedItem> &items, const QString &running, const QString &system) {
    const auto runsHere = [&](const FeedItem &item) {
        return (item.minimumSystem.isEmpty() || compareVersions(system, item.minimumSystem) >= 0) &&
               (item.maximumSystem.isEmpty() || compareVersions(system, item.maximumSystem) <= 0);
    };
    const FeedItem *newestHere = nullptr;
    const FeedItem *newest = nullptr;
    for (const FeedItem &item : items) {
        // newest is tracked over all items whatever the system. On equal versions the earlier item
        // is kept.
        if (!newest || compareVersions(item.item.version, newest->item.version) > 0) newest = &item;
        if (compareVersions(item.item.version, running) > 0 && runsHere(item) &&
            (!newestHere || compareVersions(item.item.version, newestHere->item.version) > 0)) {
            newestHere = &item;
        }
    }
    if (newestHere) return {*newestHere, {}};
    UpdateError none = updateError(update::kNoUpdateError, QStringLiteral("没有可用的更新。"));
    // An empty feed gives the unknown reason.
    if (!newest) {
        none.noUpdateReason = update::kNoUpdateReasonUnknown;
    } else if (compareVersions(newest->item.version, running) > 0) {
        // The newest build does not run here: this system is older than it needs, or newer.
        const bool tooOld = !newest->minimumSystem.isEmpty() && compareVersions(system, newest->minimumSystem) < 0;
        // Only a failed minimum counts as too old; every other miss is reported as too new.
        none.noUpdateReason = tooOld ? update::kNoUpdateReasonSystemIsTooOld : update::kNoUpdateReasonSystemIsTooNew;
    } else if (compareVersions(newest->item.version, running) == 0) {
        none.noUpdateReason = update::kNoUpdateReasonOnLatestVersion;
    } else {
        none.noUpdateReason = update::kNoUpdateReasonOnNewerThanLatestVersion;
    }
    return {std::nullopt, none};
}

QDateTime dateFrom(double seconds) {
    // The stored seconds count from the reference date. Adding kUnixToReferenceDate moves them to
    // the Unix epoch, and the result is rounded to milliseconds.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround((seconds + kUnixToReferenceDate) * 1000.0)));
}

using Observer = std::function<void(bool)>;

} // namespace

// The updaters alive in this process, so that the framework's timer reaches them.
struct UpdaterRegistry {
    // Weak, so the registry never keeps an updater alive after its controller goes.
    std::vector<std::weak_ptr<class SimUpdater>> updaters;
};

// Posted tasks and observations hold weak pointers from weak_from_this, so an updater must be
// owned by a shared_ptr, as createController does.
class SimUpdater final : public Updater, public std::enable_shared_from_this<SimUpdater> {
public:
    SimUpdater(StateStore &store, UpdaterDelegate &delegate) : m_store(store), m_delegate(delegate) {}

    void start() override {
        // A second start does nothing. A scripted failure throws before m_started is set, so a
        // later start may try again.
        if (m_started) return;
        if (const auto failure = scriptedFailure(m_store, QStringLiteral("updates.start"), QString())) {
            throw Error(QStringLiteral("更新程序无法启动。（错误 %1）").arg(*failure));
        }
        m_started = true;
        reportCanCheck();
    }
    void setAutomaticallyDownloadsUpdates(bool automatically) override { store("automaticallyDownloads", automatically); }
    void setSendsSystemProfile(bool sends) override { store("sendsSystemProfile", sends); }
    // False before start, during a cycle, and from install on, since nothing clears m_relaunching.
    bool canCheckForUpdates() override { return m_started && !m_cycleRunning && !m_relaunching; }
    bool automaticallyChecksForUpdates() override { return storedBool(m_store.read(), "automaticallyChecks"); }
    void setAutomaticallyChecksForUpdates(bool automatically) override {
        store("automaticallyChecks", automatically);
        // Observers are told on every set, even when the value does not change.
        report(m_automaticObservers, automatically);
    }
    std::optional<QDateTime> lastUpdateCheckDate() override {
        const QJsonValue value = valueAt(m_store.read(), at("lastCheck"));
        if (value.isUndefined() || value.isNull()) return std::nullopt;
        return dateFrom(json::number(value, QStringLiteral("updates.lastCheck")));
    }
    std::unique_ptr<UpdateObservation> observeCanCheckForUpdates(Observer observer) override {
        // observe calls the observer at once with the current value.
        return observe(&SimUpdater::m_canCheckObservers, std::move(observer), canCheckForUpdates());
    }
    std::unique_ptr<UpdateObservation> observeAutomaticallyChecksForUpdates(Observer observer) override {
        return observe(&SimUpdater::m_automaticObservers, std::move(observer), automaticallyChecksForUpdates());
    }

    // Starts a cycle after this call; false when none can start now.
    bool beginCycle(bool userInitiated) {
        if (!canCheckForUpdates()) return false;
        m_cycleRunning = true;
        // Observers see false before the cycle is posted.
        reportCanCheck();
        // Posting rather than running means beginCycle returns before the delegate hears anything.
        // The weak pointer makes the task do nothing if the updater is gone by then.
        post(m_notifications, [weak = weak_from_this(), userInitiated] {
            if (const auto self = weak.lock()) self->runCycle(userInitiated);
        });
        return true;
    }

private:
    using Observers = std::vector<std::pair<int, Observer>>;

    // Removes its observer from the list when destroyed.
    struct Observation final : UpdateObservation {
        Observation(std::weak_ptr<SimUpdater> updater, Observers SimUpdater::*list, int id) : updater(std::move(updater)), list(list), id(id) {}
        ~Observation() override {
            const auto owner = updater.lock();
            if (!owner) return;
            // The member pointer picks which of the two observer lists to erase from.
            std::erase_if((*owner).*list, [this](const auto &entry) { return entry.first == id; });
        }
        std::weak_ptr<SimUpdater> updater;
        Observers SimUpdater::*list;
        int id;
    };

    std::unique_ptr<UpdateObservation> observe(Observers SimUpdater::*list, Observer observer, bool current) {
        // Ids start at 1 and are unique within one updater.
        const int id = ++m_lastObservation;
        // This first call runs on the caller's thread, before the observer joins the list; later
        // reports come through report's thread.
        observer(current);
        (this->*list).emplace_back(id, std::move(observer));
        return std::make_unique<Observation>(weak_from_this(), list, id);
    }

    // The framework reports changes from its own thread; the report is over when this returns.
    static void report(const Observers &list, bool value) {
        if (list.empty()) return;
        // The thread captures the list by reference; join keeps this call on the stack until every
        // observer has run.
        std::thread reporter([&list, value] {
            for (const auto &entry : list) entry.second(value);
        });
        reporter.join();
    }
    void reportCanCheck() { report(m_canCheckObservers, canCheckForUpdates()); }

    void store(const char *key, bool value) {
        m_store.update([&](QJsonObject &state) { setValueAt(state, at(key), value); });
    }

    void runCycle(bool userInitiated) {
        // A refusal ends the cycle before any feed address is read or request recorded.
        if (auto refusal = m_delegate.refusalToCheck()) return finish(std::move(refusal));
        // A downloaded update whose relaunch waits is offered again instead of a new check.
        if (m_ready) return offer(*m_ready, true);

        const QJsonObject state = m_store.read();
        // The delegate's address wins over the bundle's SUFeedURL.
        const QString address = m_delegate.feedAddress().value_or(storedString(state, kInfo + QStringList{QStringLiteral("SUFeedURL")}));
        std::vector<FeedParameter> parameters = m_delegate.feedParameters();
        const QString running = storedString(state, kInfo + QStringList{QStringLiteral("CFBundleVersion")});
        const QString system = storedString(state, at("systemVersion"));
        // The system-profile parameters are appended after the delegate's own.
        if (storedBool(state, "sendsSystemProfile")) {
            parameters.push_back({QStringLiteral("osVersion"), system});
            parameters.push_back({QStringLiteral("appVersion"), running});
        }
        // An empty address ends the cycle before any request is recorded.
        if (address.isEmpty()) return finish(updateError(updates::kFeedError, QStringLiteral("没有设置更新源。")));
        // The request and lastCheck are recorded even when the cycle then stops for "stopChecking"
        // or a feed failure.
        recordRequest(address, parameters, userInitiated);
        // A user check answered "stopChecking" ends with no error; scheduled checks are not
        // affected here.
        if (userInitiated && storedString(state, at("userChoice")) == QLatin1String("stopChecking")) return finish(std::nullopt);

        if (scriptedFailure(m_store, QStringLiteral("updates.feed"), address)) {
            return finish(updateError(updates::kFeedError, QStringLiteral("无法读取更新源。")));
        }
        // Feeds are keyed by address; a missing feed reads as undefined and ends in a feed error.
        const QJsonValue feed = valueAt(state, at("feeds"))[address];
        if (!feed.isObject()) return finish(updateError(updates::kFeedError, QStringLiteral("无法读取更新源。")));
        const QString feedPath = QStringLiteral("updates.feeds[%1]").arg(address);
        const Choice choice = choose(feedItems(feed.toObject(), feedPath), running, system);
        if (!choice.found) {
            m_delegate.didNotFindUpdate(choice.none);
            return finish(choice.none);
        }
        // Kept for the signer check in offer.
        m_download = *choice.found;
        offer(choice.found->item, false);
    }

    // The framework's update dialog and what follows the user's answer.
    void offer(UpdateItem update, bool downloaded) {
        m_delegate.didFindUpdate(update);
        const QString answer = storedString(m_store.read(), at("userChoice"));
        // "later" ends with no error, before any download; finish also drops m_ready.
        if (answer == QLatin1String("later")) return finish(std::nullopt);
        if (!downloaded) {
            if (const auto failure = scriptedFault(m_store, QStringLiteral("updates.download"), update.version);
                failure && failure->kind == CallFaultKind::Fail) {
                // The scripted status is used unless it is kSuccess, in which case the download
                // error code stands in.
                return finish(updateError(failure->status != kSuccess ? failure->status : updates::kDownloadError, QStringLiteral("下载更新时出错。")));
            }
            // Verified before it is unpacked: signed with the key the running bundle trusts.
            const QString key = storedString(m_store.read(), kInfo + QStringList{QStringLiteral("SUPublicEDKey")});
            // An empty trusted key or any other signer fails verification.
            if (key.isEmpty() || m_download.signedBy != key) {
                return finish(updateError(updates::kSignatureError, QStringLiteral("更新的签名无效。")));
            }
        }
        // "cancel" is checked after download and verification, so download and signature errors
        // are reported first.
        if (answer == QLatin1String("cancel")) {
            return finish(updateError(update::kInstallationCancelledError, QStringLiteral("安装已取消。")));
        }
        m_ready = update;
        // The cycle stops running here, so while the relaunch waits, canCheckForUpdates is true
        // again and a new cycle re-offers m_ready.
        m_cycleRunning = false;
        // The generation captured by install; finish, install and any newer offer bump it, turning
        // older install actions into no-ops.
        const int generation = ++m_generation;
        auto install = [weak = weak_from_this(), generation] {
            const auto owner = weak.lock();
            if (!owner) return;
            // Posted, so install runs after the delegate's call returns rather than inside it.
            post(owner->m_notifications, [weak, generation] {
                const auto self = weak.lock();
                if (self && self->m_generation == generation && self->m_ready) self->install();
            });
        };
        // The delegate may keep install and call it later; meanwhile observers are told a check
        // can start.
        if (m_delegate.shouldPostponeRelaunch(update, install)) {
            reportCanCheck();
            return;
        }
        this->install();
    }

    void install() {
        // Precondition: m_ready is set; offer and the generation check in install's action both
        // ensure it.
        const UpdateItem update = *m_ready;
        m_ready.reset();
        ++m_generation;
        m_cycleRunning = true;
        m_relaunching = true;
        m_delegate.willInstallUpdate(update);
        // Records the installation and rewrites the running build, so later comparisons use the
        // new version.
        m_store.update([&](QJsonObject &state) {
            QJsonArray installations = arrayAt(state, at("installations"));
            installations.append(QJsonObject{{QStringLiteral("version"), update.version}, {QStringLiteral("displayVersion"), update.displayVersion}});
            setValueAt(state, at("installations"), installations);
            setValueAt(state, kInfo + QStringList{QStringLiteral("CFBundleVersion")}, update.version);
            setValueAt(state, kInfo + QStringList{QStringLiteral("CFBundleShortVersionString")}, update.displayVersion);
        });
        reportCanCheck();
    }

    void finish(std::optional<UpdateError> error) {
        // Drops any postponed update and bumps the generation, so a held install action no longer
        // does anything.
        m_ready.reset();
        ++m_generation;
        m_cycleRunning = false;
        m_delegate.didFinishUpdateCycle(error);
        reportCanCheck();
    }

    void recordRequest(const QString &address, const std::vector<FeedParameter> &parameters, bool userInitiated) {
        QJsonArray sent;
        for (const FeedParameter &parameter : parameters) sent.append(QJsonObject{{QStringLiteral("key"), parameter.key}, {QStringLiteral("value"), parameter.value}});
        m_store.update([&](QJsonObject &state) {
            QJsonArray requests = arrayAt(state, at("requests"));
            requests.append(QJsonObject{{QStringLiteral("address"), address}, {QStringLiteral("parameters"), sent}, {QStringLiteral("userInitiated"), userInitiated}});
            setValueAt(state, at("requests"), requests);
            // lastCheck is the current date in seconds, checked by json::finite.
            setValueAt(state, at("lastCheck"), json::finite(currentDate(), QStringLiteral("updates.lastCheck")));
        });
    }

    StateStore &m_store;
    UpdaterDelegate &m_delegate;
    bool m_started = false;
    bool m_cycleRunning = false;
    bool m_relaunching = false;
    FeedItem m_download;                 // the update being offered, as the feed described it
    std::optional<UpdateItem> m_ready;   // downloaded and verified, its relaunch waiting
    int m_generation = 0;                // install actions of an earlier offer do nothing
    int m_lastObservation = 0;
    Observers m_canCheckObservers;
    Observers m_automaticObservers;
    QObject m_notifications;  // what the framework's later steps are posted to
};

namespace {

class SimUpdaterController final : public UpdaterController {
public:
    explicit SimUpdaterController(std::shared_ptr<SimUpdater> updater) : m_updater(std::move(updater)) {}

    Updater &updater() override { return *m_updater; }
    // beginCycle's result is ignored, so a check asked for while one runs is dropped.
    void checkForUpdates() override { m_updater->beginCycle(true); }

private:
    std::shared_ptr<SimUpdater> m_updater;
};

} // namespace

SimUpdateFramework::SimUpdateFramework(StateStore &store) : m_store(store), m_registry(std::make_shared<UpdaterRegistry>()) {}

SimUpdateFramework::~SimUpdateFramework() = default;

std::unique_ptr<UpdaterController> SimUpdateFramework::createController(UpdaterDelegate &delegate) {
    auto updater = std::make_shared<SimUpdater>(m_store, delegate);
    // Expired entries are pruned before each addition, so the list only grows with live updaters.
    std::erase_if(m_registry->updaters, [](const auto &weak) { return weak.expired(); });
    m_registry->updaters.push_back(updater);
    ++m_created;
    return std::make_unique<SimUpdaterController>(std::move(updater));
}

int SimUpdateFramework::runScheduledChecks() {
    int started = 0;
    // Iterates a copy, so a controller created by an observer during beginCycle does not disturb
    // the loop.
    const auto updaters = m_registry->updaters;
    for (const auto &weak : updaters) {
        const auto updater = weak.lock();
        // Updaters that are gone, not started, busy, relaunching or without automatic checks are
        // skipped and not counted.
        if (updater && updater->automaticallyChecksForUpdates() && updater->beginCycle(false)) ++started;
    }
    return started;
}

} // namespace vantermoor::platform::sim
