/*
 * Builds the diagnostics report as a JSON object by asking a fresh system gateway, the
 * display-mode service and the host about each capability in turn. Each probe runs in its own try
 * block, so a failure becomes a description under its own key and the next probe still runs. The
 * optional keep-awake test writes the awake setting on, then off, through the gateway and records
 * what the assertion held after each step. reportText and reportDocument turn values and the
 * finished object into the printed form.
 */
#include "shell/DiagnosticsReport.h"

#include "app/AppMetadata.h"
#include "core/Error.h"
#include "core/Json.h"
#include "platform/Libraries.h"
#include "services/DisplayModeService.h"

#include <QJsonArray>
#include <QLocale>

#include <memory>

namespace vantermoor {

namespace {

bool canLock(platform::Host &host) {
    // Opened for the test only; the handle closes again at once.
    const auto login = host.libraries().open(platform::library::kLogin);
    // True only when the login library opens and exports the lock-screen symbol.
    return login && static_cast<bool>(login->function<platform::library::LockScreen>(platform::library::kLockScreenSymbol));
}

QJsonValue powerEntry(const PowerSnapshot &snapshot) {
    QJsonArray profiles;
    for (const PowerProfile &profile : snapshot.profiles) {
        // A profile whose mode cannot be read is written as "unknown" rather than left out.
        const auto mode = profile.mode();
        profiles.append(QJsonObject{
            {QStringLiteral("source"), profile.source.rawValue()},
            {QStringLiteral("mode"), mode ? mode->rawValue() : QStringLiteral("unknown")},
            {QStringLiteral("supportsLow"), profile.supportsLow},
            {QStringLiteral("supportsHigh"), profile.supportsHigh},
        });
    }
    return profiles;
}

QJsonValue displayEntry(const std::vector<DisplayInfo> &displays) {
    QJsonArray list;
    for (const DisplayInfo &display : displays) {
        // The id and mode count are widened to qint64, the signed integer type QJsonValue takes.
        list.append(QJsonObject{
            {QStringLiteral("id"), static_cast<qint64>(display.id)},
            {QStringLiteral("name"), display.name},
            {QStringLiteral("currentModeID"), display.currentModeID},
            {QStringLiteral("modeCount"), static_cast<qint64>(display.modes.size())},
        });
    }
    return list;
}

// The keep-awake test: on, then off, each through the gateway as the application does it.
QCoro::Task<> testKeepAwake(SystemGateway &gateway, QJsonObject &report) {
    // A failure of either write is recorded as awakeTestError and ends the test, so the later keys
    // are absent.
    try {
        co_await gateway.write(SettingKey::awake, SettingValue::toggle(true));
    } catch (const std::exception &error) {
        report.insert(QStringLiteral("awakeTestError"), userDescription(error));
        co_return;
    }
    // A nonzero assertion id means the keep-awake hold was taken.
    report.insert(QStringLiteral("awakeAcquired"), gateway.assertion() != 0);
    try {
        co_await gateway.write(SettingKey::awake, SettingValue::toggle(false));
    } catch (const std::exception &error) {
        report.insert(QStringLiteral("awakeTestError"), userDescription(error));
        co_return;
    }
    report.insert(QStringLiteral("awakeReleased"), gateway.assertion() == 0);
}

} // namespace

QString reportText(const SettingValue &value) {
    if (const auto on = value.boolValue()) return *on ? QStringLiteral("true") : QStringLiteral("false");
    // A value that is neither a boolean nor a number is written as 0.0.
    const double number = value.number().value_or(0);
    QString text = QString::number(number, 'g', QLocale::FloatingPointShortest);
    const bool plainInteger = !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1String("inf")) &&
                              !text.contains(QLatin1String("nan"));
    // Only text with no point, exponent, inf or nan gets ".0": 1 becomes "1.0", while 0.5 and
    // 1e+21 stay as they are.
    if (plainInteger) text += QStringLiteral(".0");
    return text;
}

// Trimmed first so exactly one line end follows, whatever the encoder leaves at the end.
QByteArray reportDocument(const QJsonObject &report) { return json::encode(report).trimmed() + '\n'; }

QCoro::Task<QJsonObject> diagnosticsReport(platform::Host &host, bool testAwake, SystemGatewayOptions options) {
    // The gateway lives only as long as this coroutine.
    auto gateway = std::make_unique<SystemGateway>(host, std::move(options));
    QJsonObject report;
    report.insert(QStringLiteral("dndQuietChangeDetectionAvailable"), gateway->focus().stateFingerprint().isAvailable());
    report.insert(QStringLiteral("version"), AppMetadata::version(host.bundle()));
    report.insert(QStringLiteral("os"), host.application().systemVersionText());
    report.insert(QStringLiteral("canLock"), canLock(host));

    for (const SettingKey key : SettingKey::allCases()) {
        // Reading Do Not Disturb would run its companion shortcut; the fingerprint stands in.
        if (key == SettingKey::dnd) continue;
        QString text;
        try {
            const SettingValue value = co_await gateway->read(key);
            text = reportText(value);
        } catch (const std::exception &error) {
            // The failure's description takes the value's place under the same key.
            text = userDescription(error);
        }
        report.insert(key.rawValue(), text);
    }

    try {
        const PowerSnapshot snapshot = co_await gateway->power().snapshot(true);
        report.insert(QStringLiteral("powerProfiles"), powerEntry(snapshot));
    } catch (const std::exception &error) {
        report.insert(QStringLiteral("powerError"), userDescription(error));
    }

    try {
        DisplayModeService displays(host);
        report.insert(QStringLiteral("displays"), displayEntry(displays.snapshot()));
    } catch (const std::exception &error) {
        report.insert(QStringLiteral("displayError"), userDescription(error));
    }

    report.insert(QStringLiteral("accessibilityTrusted"), host.accessibility().isTrusted());
    report.insert(QStringLiteral("audioOutputCount"), static_cast<qint64>(gateway->audio().outputDevices().size()));
    report.insert(QStringLiteral("volumeSupported"), gateway->audio().canSetVolume(false));

    if (testAwake) {
        try {
            co_await testKeepAwake(*gateway, report);
        } catch (...) {
            gateway->releaseAssertion();
            throw;
        }
    }
    // Whatever the test left held is given back before the report ends.
    if (gateway->assertion() != 0) gateway->releaseAssertion();
    co_return report;
}

} // namespace vantermoor
