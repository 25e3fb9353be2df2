#pragma once

#include "core/Clock.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace vantermoor {

namespace platform {
class Host;
}

// A source of power the Mac can run on; each has its own energy settings.
class PowerSource {
public:
    // Declaration order is significant: it is the order of allCases() and of snapshots.
    enum Value : std::uint8_t { battery, adapter, ups };

    constexpr PowerSource(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    static const std::array<PowerSource, 3> &allCases();
    // The name the platform gives the source ("Battery Power", "AC Power", "UPS Power"), exact,
    // case and spaces included; any other text gives no source.
    static std::optional<PowerSource> fromSystemName(const QString &name);

    // "battery", "adapter", "ups".
    QString rawValue() const;
    QString systemName() const;
    // The power tool's flag for the source: "-b", "-c", "-u".
    QString pmsetFlag() const;
    // Shown to the user: "使用电池", "连接电源", "不间断电源".
    QString title() const;

private:
    Value m_value;
};

// The energy mode of a source.
class EnergyMode {
public:
    // In the order the modes are offered.
    enum Value : std::uint8_t { automatic, low, high };

    constexpr EnergyMode(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    // "automatic", "low", "high".
    QString rawValue() const;
    // Shown to the user: "自动", "低电量", "高能耗".
    QString title() const;

private:
    Value m_value;
};

// Every integer setting of each source's section in the settings listing.
using PowerSettings = std::map<PowerSource, std::map<QString, std::int64_t>>;

// One source's energy settings.
struct PowerProfile {
    PowerSource source = PowerSource::battery;
    std::map<QString, std::int64_t> values;  // e.g. "lowpowermode" → 0
    bool supportsLow = false;
    bool supportsHigh = false;

    // The source's current mode; absent when the settings do not tell it.
    std::optional<EnergyMode> mode() const;
    // automatic always, then low and high where the source offers them.
    std::vector<EnergyMode> offeredModes() const;

    friend bool operator==(const PowerProfile &, const PowerProfile &) = default;
};

// The energy settings of every source that offers an adjustable mode, with the current source.
struct PowerSnapshot {
    std::vector<PowerProfile> profiles;  // in the order battery, adapter, ups
    std::optional<PowerSource> currentSource;

    // The profile of the current source; none when the source is unknown or has no profile.
    std::optional<PowerProfile> currentProfile() const;

    friend bool operator==(const PowerSnapshot &, const PowerSnapshot &) = default;
};

// The time-outs of the power service's tool runs, in seconds.
struct PowerTimeouts {
    double listing = 12;            // each of the two reading runs
    double authorisedChange = 120;  // the change, while the user answers the administrator prompt
};

// Reads and changes the energy mode of each power source through the power tool
// ("/usr/bin/pmset"), changing settings with administrator authorisation through "/usr/bin/osascript".
// Every change is confirmed by reading the settings again; one that cannot be confirmed fails.
//
// Main thread only. The service must outlive the operations it started.
class PowerService {
public:
    // How long a snapshot answers a non-forced read for the same current source.
    static constexpr double kCacheSeconds = 3.5;

    explicit PowerService(platform::Host &host, MonotonicClock now = monotonicSeconds, PowerTimeouts timeouts = {});

    PowerService(const PowerService &) = delete;
    PowerService &operator=(const PowerService &) = delete;

    // The energy settings of all sources. Without `force`, a snapshot stored less than 3.5
    // seconds ago for the same current source is answered without running anything. A snapshot
    // during which a change ended is answered but not stored.
    QCoro::Task<PowerSnapshot> snapshot(bool force);
    // Sets the mode of one source and answers the snapshot that confirms it. Only one change
    // runs at a time: another is refused at once.
    QCoro::Task<PowerSnapshot> setMode(EnergyMode mode, PowerSource source);
    // Sets the mode of the source the Mac runs on, only while that is still `expectedSource`.
    QCoro::Task<PowerSnapshot> setCurrentMode(EnergyMode mode, PowerSource expectedSource);
    // Whether low-power mode of the current source is on.
    QCoro::Task<bool> readLowPower();
    // Low-power mode of the current source on (mode low) or off (mode automatic).
    QCoro::Task<> setLowPower(bool on);

    // The settings listing ("pmset -g custom") to each source's integer settings. Lines before
    // the first section header are ignored; a repeated header starts its source over; a line
    // whose value is not a whole number is ignored. Never fails, whatever the text.
    static PowerSettings parseProfiles(const QString &listing);
    // The capability listing ("pmset -g cap") as the set of its trimmed, non-empty lines.
    static QSet<QString> parseCapabilities(const QString &listing);
    // The profiles of the sources that offer an adjustable mode, in source order: a setting is
    // offered when the source's section has its key, or, for the current source, when the
    // capabilities name it.
    static std::vector<PowerProfile> profiles(const PowerSettings &settings, const QSet<QString> &capabilities,
                                              std::optional<PowerSource> current);

    // The one shell command run with administrator rights, made only from fixed words: the
    // power tool, a source flag, and pairs of "lowpowermode" or "highpowermode" with "0" or "1".
    // Throws VantermoorError, running nothing, for any other word list.
    static QString authorisedCommand(const QStringList &words);
    // The AppleScript that runs a shell command with administrator privileges.
    static QString administratorScript(const QString &command);

private:
    struct Cached {
        double time = 0;
        std::optional<PowerSource> source;
        PowerSnapshot value;
    };

    std::optional<PowerSource> currentSource();
    QCoro::Task<PowerSnapshot> changeMode(EnergyMode mode, PowerSource source);

    platform::Host &m_host;
    MonotonicClock m_now;
    PowerTimeouts m_timeouts;
    std::optional<Cached> m_cached;
    bool m_writing = false;
    // Raised each time a change ends; a snapshot whose listings ran across that is not kept.
    std::uint64_t m_changesEnded = 0;
};

} // namespace vantermoor
