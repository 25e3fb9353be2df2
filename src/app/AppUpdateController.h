#pragma once

#include "app/RepeatingTimer.h"
#include "platform/Host.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantermoor {

// The application's software updates: wraps the platform's update framework and adds the
// program's rules. Updates are never offered in acceptance-test mode or from a bundle whose
// update settings are unsafe; a check, and the relaunch into a downloaded update, wait until
// nothing is in progress (the gate `canProceed`); automatic downloads and the system profile
// are off; and every step shows in one status line of the version page.
//
// Lives on the main thread. Every assignment of a published value emits its change signal.
class AppUpdateController final : public QObject, private platform::UpdaterDelegate {
    Q_OBJECT
    // The framework's updater has been started.
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    // A manual check may start now.
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    // The framework's automatic-check setting.
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)
    // The one-line status shown to the user.
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)

public:
    // Why the gate held a check or an install back.
    static const QString busyMessage;
    // The error domain and code with which a check the framework asks for is refused.
    static const QString refusalDomain;
    static constexpr std::int64_t kRefusalCode = 1;

    // `information` is the bundle's information dictionary; `enabled` is false in acceptance-test
    // mode. `locale` formats the date of the last check; `timers` makes the 1-second retry of a
    // held-back install (the main thread's timers when empty). Nothing of the framework is
    // created before start().
    AppUpdateController(platform::Host &host, QVariantMap information, bool enabled, QLocale locale = QLocale::system(),
                        TimerFactory timers = {}, QObject *parent = nullptr);
    ~AppUpdateController() override;

    bool available() const { return m_available; }
    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    bool automaticallyChecksForUpdates() const { return m_automaticallyChecksForUpdates; }
    const QString &statusText() const { return m_statusText; }
    bool enabled() const { return m_enabled; }
    const QVariantMap &information() const { return m_information; }

    // The gate: true when nothing is in progress in the application. Unset, nothing is held back.
    std::function<bool()> canProceed;

    // Starts the framework, once for the life of the controller (a refused or failed start is
    // not tried again).
    void start();
    // A check the user asked for.
    void checkForUpdates();
    // The version page's automatic-check switch; ignored until the updater runs.
    void setAutomaticallyChecksForUpdates(bool automatically);

signals:
    void availableChanged();
    void canCheckForUpdatesChanged();
    void automaticallyChecksForUpdatesChanged();
    void statusTextChanged();

private:
    // The framework's questions and reports.
    std::optional<QString> feedAddress() override;
    std::vector<platform::FeedParameter> feedParameters() override;
    std::optional<platform::UpdateError> refusalToCheck() override;
    void didFindUpdate(const platform::UpdateItem &update) override;
    void didNotFindUpdate(const platform::UpdateError &error) override;
    bool shouldPostponeRelaunch(const platform::UpdateItem &update, std::function<void()> install) override;
    void willInstallUpdate(const platform::UpdateItem &update) override;
    void didFinishUpdateCycle(const std::optional<platform::UpdateError> &error) override;

    bool gateRefuses() const;
    void refreshState();
    void installationTick();
    void setAvailable(bool available);
    void setCanCheckForUpdates(bool canCheck);
    void setAutomaticallyChecks(bool automatically);
    void setStatusText(const QString &text);

    platform::UpdateFramework &m_framework;
    platform::Application &m_application;
    QLocale m_locale;
    TimerFactory m_timers;

    bool m_available = false;
    bool m_canCheckForUpdates = false;
    bool m_automaticallyChecksForUpdates = false;
    QString m_statusText;
    bool m_enabled;
    QVariantMap m_information;
    std::unique_ptr<platform::UpdaterController> m_controller;
    std::vector<std::unique_ptr<platform::UpdateObservation>> m_observations;
    bool m_started = false;
    std::function<void()> m_pendingInstallation;
    std::unique_ptr<RepeatingTimer> m_installationTimer;
};

} // namespace vantermoor
