#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace vantermoor::platform::sim {

// The power tool's state: "power.settings" maps each source's name ("Battery Power", "AC Power",
// "UPS Power") to its settings as the tool lists them, [name, value] pairs in the tool's order;
// "power.capabilities" maps a source to the setting names it accepts; "power.providingSource"
// names the source the Mac runs on (null when the Mac cannot tell).

// "pmset -g custom": one section per source, battery first, each a header line and indented
// "name value" lines.
QString powerSettingsListing(const QJsonObject &state);
// "pmset -g cap": the settings the providing source accepts; empty when no source provides power.
QString powerCapabilityListing(const QJsonObject &state);

// The pmset flag of a source ("-b", "-c", "-u") to its name; absent for any other text.
std::optional<QString> powerSourceForFlag(const QString &flag);

// Sets settings of one source: a setting already listed takes the new value, one the source
// accepts (its capabilities) but does not list yet is added, any other is left alone as the real
// tool leaves a setting the Mac does not have. False, changing nothing, when the Mac has no
// settings for the source.
bool applyPowerSettings(QJsonObject &state, const QString &source, const std::vector<std::pair<QString, QString>> &settings);

// Every display asleep ("pmset displaysleepnow"), or awake again when the Mac wakes.
void setDisplaysAsleep(QJsonObject &state, bool asleep);

} // namespace vantermoor::platform::sim
