/*
 * Renders and edits the simulated power state kept in a JSON object. The pmset listings are built
 * from "power.settings" and "power.capabilities", and setting changes are written back into the
 * same section arrays. Each section is an array of [name, value] pairs read through settingLine,
 * so a pair that does not hold exactly two elements throws json::CodingError naming its path.
 * Capabilities decide which new names a section may gain, while settings already listed can always
 * be changed.
 */
#include "platform/sim/PowerState.h"

#include "core/Json.h"
#include "platform/Power.h"
#include "platform/sim/StateStore.h"

#include <QJsonArray>

namespace vantermoor::platform::sim {

namespace {

const QString kPower = QStringLiteral("power");
const QString kSettings = QStringLiteral("settings");
const QString kCapabilities = QStringLiteral("capabilities");
const QStringList kDisplays{QStringLiteral("displays"), QStringLiteral("list")};

// The sources in the order the tool lists them, then any other section the state names.
QStringList sectionOrder(const QJsonObject &sections) {
    // Example: sections named "AC Power" and "Extra" give Battery Power, AC Power, UPS Power,
    // Extra, and the listing then skips the two standard sources that are absent. Other names
    // follow in the order keys() returns them.
    QStringList order{power::kBatteryPower, power::kACPower, power::kUPSPower};
    for (const QString &name : sections.keys()) {
        if (!order.contains(name)) order << name;
    }
    return order;
}

// Builds the path text passed to the json helpers, e.g. power.settings["AC Power"].
QString sectionPath(const QString &source) { return QStringLiteral("power.settings[\"%1\"]").arg(source); }

// One [name, value] pair of a section.
std::pair<QString, QString> settingLine(const QJsonValue &value, const QString &path) {
    // Each element must be a two-string array, and the element paths are built from the pair's
    // path so a failure points at the bad half.
    const QJsonArray pair = json::array(value, path);
    if (pair.size() != 2) throw json::CodingError(QStringLiteral("Expected a [name, value] pair at %1.").arg(path));
    return {json::string(pair.at(0), json::element(path, 0)), json::string(pair.at(1), json::element(path, 1))};
}

// Decodes each capability name of one source as a string; applyPowerSettings uses the result to
// decide which unlisted names may be added.
QStringList capabilitiesOf(const QJsonObject &state, const QString &source) {
    const QJsonArray names = arrayAt(state, {kPower, kCapabilities, source});
    QStringList result;
    for (qsizetype i = 0; i < names.size(); ++i) {
        result << json::string(names.at(i), json::element(QStringLiteral("power.capabilities[\"%1\"]").arg(source), i));
    }
    return result;
}

} // namespace

QString powerSettingsListing(const QJsonObject &state) {
    // A missing "power.settings" lists nothing rather than failing, but a present one must be an
    // object.
    const QJsonValue stored = valueAt(state, {kPower, kSettings});
    const QJsonObject sections = stored.isUndefined() ? QJsonObject() : json::object(stored, QStringLiteral("power.settings"));
    QString text;
    for (const QString &source : sectionOrder(sections)) {
        // The three standard sources are always in the order, so this skips those the state lacks.
        if (!sections.contains(source)) continue;
        const QString path = sectionPath(source);
        const QJsonArray lines = json::array(sections.value(source), path);
        text += source + QStringLiteral(":\n");
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const auto [name, value] = settingLine(lines.at(i), json::element(path, i));
            // The name is padded to 20 characters, and longer names are kept whole, so values line
            // up: "sleep" with value 1 gives a space, "sleep", 15 spaces, a space, then "1".
            text += QLatin1Char(' ') + name.leftJustified(20) + QLatin1Char(' ') + value + QLatin1Char('\n');
        }
    }
    return text;
}

QString powerCapabilityListing(const QJsonObject &state) {
    const QJsonValue providing = valueAt(state, {kPower, QStringLiteral("providingSource")});
    // Null (the Mac cannot tell) and an absent key both give an empty listing.
    if (providing.isUndefined() || providing.isNull()) return {};
    const QString source = json::string(providing, QStringLiteral("power.providingSource"));
    // E.g. providing source "AC Power" with capabilities [sleep, womp] gives "Capabilities for AC
    // Power:" then " sleep" and " womp".
    QString text = QStringLiteral("Capabilities for %1:\n").arg(source);
    for (const QString &name : capabilitiesOf(state, source)) text += QLatin1Char(' ') + name + QLatin1Char('\n');
    return text;
}

// Matching is exact and case-sensitive, so "-B" or "-a" give no source.
std::optional<QString> powerSourceForFlag(const QString &flag) {
    if (flag == QLatin1String("-b")) return power::kBatteryPower;
    if (flag == QLatin1String("-c")) return power::kACPower;
    if (flag == QLatin1String("-u")) return power::kUPSPower;
    return std::nullopt;
}

bool applyPowerSettings(QJsonObject &state, const QString &source, const std::vector<std::pair<QString, QString>> &settings) {
    const QStringList path{kPower, kSettings, source};
    const QJsonValue stored = valueAt(state, path);
    // With no section for this source it returns before touching state, so no section is created.
    if (stored.isUndefined()) return false;
    QJsonArray lines = json::array(stored, sectionPath(source));
    // Read once before any change, so the accepted names do not depend on settings applied earlier
    // in this call.
    const QStringList accepted = capabilitiesOf(state, source);
    for (const auto &[name, value] : settings) {
        qsizetype found = -1;
        // The search stops at the first pair with the name, and a later pair with the same name in
        // the section is left unchanged.
        for (qsizetype i = 0; i < lines.size() && found < 0; ++i) {
            if (settingLine(lines.at(i), json::element(sectionPath(source), i)).first == name) found = i;
        }
        const QJsonArray line{name, value};
        if (found >= 0) {
            lines.replace(found, line);
        } else if (accepted.contains(name)) {
            lines.append(line);
        }
    }
    // The whole array is written back even when nothing matched, and the call still returns true.
    setValueAt(state, path, lines);
    return true;
}

void setDisplaysAsleep(QJsonObject &state, bool asleep) {
    QJsonArray displays = arrayAt(state, kDisplays);
    for (qsizetype i = 0; i < displays.size(); ++i) {
        // Each display entry must decode as an object; only its "asleep" member changes and the
        // others are kept.
        QJsonObject display = json::object(displays.at(i), json::element(QStringLiteral("displays.list"), i));
        display.insert(QStringLiteral("asleep"), asleep);
        displays.replace(i, display);
    }
    // The edits were made on a copy, so they reach the state only here.
    setValueAt(state, kDisplays, displays);
}

} // namespace vantermoor::platform::sim
