#include "services/PowerService.h"

#include "core/Error.h"
#include "platform/Host.h"
#include "services/AppleScript.h"
#include "services/CommandRunner.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace vantermoor {

namespace {

const QString kPmset = QStringLiteral("/usr/bin/pmset");
const QString kOsascript = QStringLiteral("/usr/bin/osascript");
const QString kLowPowerMode = QStringLiteral("lowpowermode");
const QString kHighPowerMode = QStringLiteral("highpowermode");

bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case 0x000A: // line feed
    case 0x000B: // vertical tab
    case 0x000C: // form feed
    case 0x000D: // carriage return
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default: return false;
    }
}

// The lines of a listing: split at every line-break character, each piece trimmed of white space
// and line breaks at both ends. A piece of white space alone is no line: dropping the pieces only
// when empty before trimming would give the capabilities an empty name.
QStringList listingLines(const QString &text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text.at(i))) continue;
        const QString line = text.mid(start, i - start).trimmed();
        if (!line.isEmpty()) lines << line;
        start = i + 1;
    }
    return lines;
}

// The pieces of a line between runs of white space.
QStringList words(const QString &line) {
    QStringList pieces;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        const bool space = i == line.size() || line.at(i).isSpace();
        if (!space && start < 0) start = i;
        if (space && start >= 0) {
            pieces << line.mid(start, i - start);
            start = -1;
        }
    }
    return pieces;
}

// A decimal integer: ASCII digits with an optional leading sign, within 64 bits.
std::optional<std::int64_t> wholeNumber(const QString &text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == text.size()) return std::nullopt;
    // Accumulated as a negative number, whose range reaches the 64-bit minimum.
    std::int64_t value = 0;
    constexpr std::int64_t kMinimum = std::numeric_limits<std::int64_t>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        const int digit = c - u'0';
        if (value < (kMinimum + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative) return value;
    if (value == kMinimum) return std::nullopt;
    return -value;
}

std::optional<std::int64_t> valueOf(const std::map<QString, std::int64_t> &values, const QString &key) {
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

std::optional<PowerProfile> profileFor(const PowerSnapshot &snapshot, PowerSource source) {
    for (const PowerProfile &profile : snapshot.profiles) {
        if (profile.source == source) return profile;
    }
    return std::nullopt;
}

// A cancelled administrator prompt: AppleScript's "User canceled." with its code (-128). The code
// is matched with its parentheses, so that other codes such as -1280 are not taken for it.
bool isCancelledAuthorisation(const QString &failure) {
    return failure.contains(QStringLiteral("(-128)")) || failure.contains(QStringLiteral("user canceled"), Qt::CaseInsensitive);
}

} // namespace

// MARK: - Sources and modes

const std::array<PowerSource, 3> &PowerSource::allCases() {
    static const std::array<PowerSource, 3> cases{battery, adapter, ups};
    return cases;
}

std::optional<PowerSource> PowerSource::fromSystemName(const QString &name) {
    for (PowerSource source : allCases()) {
        if (source.systemName() == name) return source;
    }
    return std::nullopt;
}

QString PowerSource::rawValue() const {
    switch (m_value) {
    case battery: return QStringLiteral("battery");
    case adapter: return QStringLiteral("adapter");
    case ups: return QStringLiteral("ups");
    }
    return {};
}

QString PowerSource::systemName() const {
    switch (m_value) {
    case battery: return QStringLiteral("Battery Power");
    case adapter: return QStringLiteral("AC Power");
    case ups: return QStringLiteral("UPS Power");
    }
    return {};
}

QString PowerSource::pmsetFlag() const {
    switch (m_value) {
    case battery: return QStringLiteral("-b");
    case adapter: return QStringLiteral("-c");
    case ups: return QStringLiteral("-u");
    }
    return {};
}

QString PowerSource::title() const {
    switch (m_value) {
    case battery: return QStringLiteral("使用电池");
    case adapter: return QStringLiteral("连接电源");
    case ups: return QStringLiteral("不间断电源");
    }
    return {};
}

QString EnergyMode::rawValue() const {
    switch (m_value) {
    case automatic: return QStringLiteral("automatic");
    case low: return QStringLiteral("low");
    case high: return QStringLiteral("high");
    }
    return {};
}

QString EnergyMode::title() const {
    switch (m_value) {
    case automatic: return QStringLiteral("自动");
    case low: return QStringLiteral("低电量");
    case high: return QStringLiteral("高能耗");
    }
    return {};
}

std::optional<EnergyMode> PowerProfile::mode() const {
    const auto lowValue = valueOf(values, kLowPowerMode);
    const auto highValue = valueOf(values, kHighPowerMode);
    if (lowValue == 1 && highValue != 1) return EnergyMode::low;
    if (highValue == 1 && lowValue != 1) return EnergyMode::high;
    if (supportsLow && lowValue != 0) return std::nullopt;
    if (supportsHigh && highValue != 0) return std::nullopt;
    return EnergyMode::automatic;
}

std::vector<EnergyMode> PowerProfile::offeredModes() const {
    std::vector<EnergyMode> modes{EnergyMode::automatic};
    if (supportsLow) modes.push_back(EnergyMode::low);
    if (supportsHigh) modes.push_back(EnergyMode::high);
    return modes;
}

std::optional<PowerProfile> PowerSnapshot::currentProfile() const {
    if (!currentSource) return std::nullopt;
    return profileFor(*this, *currentSource);
}

// MARK: - Listings

PowerSettings PowerService::parseProfiles(const QString &listing) {
    PowerSettings result;
    std::optional<PowerSource> section;
    for (const QString &line : listingLines(listing)) {
        if (line.endsWith(QLatin1Char(':'))) {
            if (const auto source = PowerSource::fromSystemName(line.chopped(1))) {
                section = source;
                result[*source] = {};
                continue;
            }
        }
        if (!section) continue;
        const QStringList pieces = words(line);
        if (pieces.size() < 2) continue;
        const auto value = wholeNumber(pieces.at(1));
        if (!value) continue;
        result[*section][pieces.at(0)] = *value;
    }
    return result;
}

QSet<QString> PowerService::parseCapabilities(const QString &listing) {
    const QStringList lines = listingLines(listing);
    return QSet<QString>(lines.begin(), lines.end());
}

std::vector<PowerProfile> PowerService::profiles(const PowerSettings &settings, const QSet<QString> &capabilities,
                                                 std::optional<PowerSource> current) {
    std::vector<PowerProfile> result;
    for (const auto &[source, values] : settings) {
        const bool isCurrent = current == source;
        PowerProfile profile{source, values, false, false};
        profile.supportsLow = values.contains(kLowPowerMode) || (isCurrent && capabilities.contains(kLowPowerMode));
        profile.supportsHigh = values.contains(kHighPowerMode) || (isCurrent && capabilities.contains(kHighPowerMode));
        if (profile.supportsLow || profile.supportsHigh) result.push_back(std::move(profile));
    }
    return result;
}

// MARK: - The authorised change

QString PowerService::authorisedCommand(const QStringList &words) {
    // Only these words ever reach a shell running with administrator rights; a list built any
    // other way is refused here, right before the script is made.
    static const QStringList flags{QStringLiteral("-b"), QStringLiteral("-c"), QStringLiteral("-u")};
    bool authorised = words.size() >= 4 && words.size() % 2 == 0 && words.at(0) == kPmset && flags.contains(words.at(1));
    QSet<QString> keys;
    for (qsizetype i = 2; authorised && i + 1 < words.size(); i += 2) {
        const QString &key = words.at(i);
        const QString &value = words.at(i + 1);
        authorised = (key == kLowPowerMode || key == kHighPowerMode) && !keys.contains(key) &&
                     (value == QLatin1String("0") || value == QLatin1String("1"));
        keys.insert(key);
    }
    if (!authorised) throw VantermoorError(QStringLiteral("能耗设置命令含有未经允许的内容，已拒绝以管理员身份运行"));
    return words.join(QLatin1Char(' '));
}

QString PowerService::administratorScript(const QString &command) {
    return QStringLiteral("do shell script ") + appleScriptString(command) + QStringLiteral(" with administrator privileges");
}

// MARK: - Service

PowerService::PowerService(platform::Host &host, MonotonicClock now, PowerTimeouts timeouts)
    : m_host(host), m_now(std::move(now)), m_timeouts(timeouts) {}

std::optional<PowerSource> PowerService::currentSource() {
    const auto type = m_host.power().providingPowerSourceType();
    if (!type) return std::nullopt;
    return PowerSource::fromSystemName(*type);
}

QCoro::Task<PowerSnapshot> PowerService::snapshot(bool force) {
    const std::optional<PowerSource> source = currentSource();
    // A copy: QCoro's task moves from an lvalue handed to co_return, which would empty the cache.
    if (!force && m_cached && m_cached->source == source && m_now() - m_cached->time < kCacheSeconds) co_return PowerSnapshot(m_cached->value);
    // A change that ends while the listings run may have been made after they were printed.
    const std::uint64_t changesEnded = m_changesEnded;

    // Both listings run at once, the settings listing awaited first. A run of the command runner
    // cannot be cancelled once started, so when one fails the other is still awaited to its end
    // (its own time-out bounds it, its outcome is dropped) before the failure is passed on.
    QCoro::Task<QString> settingsRun = CommandRunner::run(kPmset, {QStringLiteral("-g"), QStringLiteral("custom")}, m_timeouts.listing);
    QCoro::Task<QString> capabilitiesRun = CommandRunner::run(kPmset, {QStringLiteral("-g"), QStringLiteral("cap")}, m_timeouts.listing);
    std::exception_ptr failure;
    QString settingsListing;
    QString capabilityListing;
    try {
        auto text = co_await settingsRun;
        settingsListing = std::move(text);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        auto text = co_await capabilitiesRun;
        capabilityListing = std::move(text);
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    if (failure) std::rethrow_exception(failure);

    if (currentSource() != source) throw VantermoorError(QStringLiteral("供电来源刚刚变化，正在重新同步能耗模式"));
    std::vector<PowerProfile> offering = profiles(parseProfiles(settingsListing), parseCapabilities(capabilityListing), source);
    if (offering.empty()) throw VantermoorError(QStringLiteral("当前 Mac 没有向系统开放可调节的低电量或高能耗模式"));
    PowerSnapshot result{std::move(offering), source};
    // Kept only when no change ended meanwhile: the settings may predate it, and the next read
    // after a change must ask the system again.
    if (changesEnded == m_changesEnded) m_cached = Cached{m_now(), source, result};
    co_return result;
}

QCoro::Task<PowerSnapshot> PowerService::setMode(EnergyMode mode, PowerSource source) {
    // Tested and set before the first suspension: a second change arriving while the first waits
    // for the administrator prompt is refused at once.
    if (m_writing) throw VantermoorError(QStringLiteral("正在等待能耗设置完成，请稍候"));
    m_writing = true;
    std::exception_ptr failure;
    std::optional<PowerSnapshot> confirmed;
    try {
        auto result = co_await changeMode(mode, source);
        confirmed = std::move(result);
    } catch (...) {
        failure = std::current_exception();
    }
    // Whatever happened, the next read asks the system again.
    m_writing = false;
    m_cached.reset();
    ++m_changesEnded;
    if (failure) std::rethrow_exception(failure);
    co_return std::move(*confirmed);
}

QCoro::Task<PowerSnapshot> PowerService::changeMode(EnergyMode mode, PowerSource source) {
    const PowerSnapshot before = co_await snapshot(true);
    const std::optional<PowerProfile> profile = profileFor(before, source);
    const std::vector<EnergyMode> offered = profile ? profile->offeredModes() : std::vector<EnergyMode>();
    if (std::find(offered.begin(), offered.end(), mode) == offered.end()) {
        throw VantermoorError(QStringLiteral("这台 Mac 在“%1”时不支持所选能耗模式").arg(source.title()));
    }
    if (profile->mode() == mode) co_return before;

    QStringList words{kPmset, source.pmsetFlag()};
    if (profile->supportsLow) words << kLowPowerMode << QString::number(mode == EnergyMode::low ? 1 : 0);
    if (profile->supportsHigh) words << kHighPowerMode << QString::number(mode == EnergyMode::high ? 1 : 0);
    const QString script = administratorScript(authorisedCommand(words));

    QCoro::Task<QString> change = CommandRunner::run(kOsascript, {QStringLiteral("-e"), script}, m_timeouts.authorisedChange);
    try {
        auto output = co_await change;
        Q_UNUSED(output);
    } catch (const std::exception &error) {
        if (isCancelledAuthorisation(userDescription(error))) throw VantermoorError(QStringLiteral("已取消管理员授权，未确认能耗模式修改"));
        throw;
    }

    const PowerSnapshot after = co_await snapshot(true);
    const std::optional<PowerProfile> changed = profileFor(after, source);
    if (!changed || changed->mode() != mode) {
        throw VantermoorError(QStringLiteral("“%1”的能耗设置结果未能确认，状态会自动同步；不会显示为已成功").arg(source.title()));
    }
    co_return after;
}

QCoro::Task<PowerSnapshot> PowerService::setCurrentMode(EnergyMode mode, PowerSource expectedSource) {
    if (currentSource() != expectedSource) throw VantermoorError(QStringLiteral("供电来源已变化，请在更新后的菜单中选择"));
    PowerSnapshot confirmed = co_await setMode(mode, expectedSource);
    if (currentSource() != expectedSource) {
        throw VantermoorError(QStringLiteral("已修改“%1”的配置，当前供电来源发生变化，状态正在同步").arg(expectedSource.title()));
    }
    co_return confirmed;
}

QCoro::Task<bool> PowerService::readLowPower() {
    const PowerSnapshot current = co_await snapshot(false);
    const std::optional<PowerProfile> profile = current.currentProfile();
    const std::optional<std::int64_t> value = profile && profile->supportsLow ? valueOf(profile->values, kLowPowerMode) : std::nullopt;
    if (value != 0 && value != 1) throw VantermoorError(QStringLiteral("当前供电来源的低电量状态无法读取；请在能耗模式中查看各来源"));
    co_return value == 1;
}

QCoro::Task<> PowerService::setLowPower(bool on) {
    const std::optional<PowerSource> source = currentSource();
    if (!source) throw VantermoorError(QStringLiteral("无法确认当前供电来源，未更改低电量模式"));
    const PowerSnapshot confirmed = co_await setMode(on ? EnergyMode::low : EnergyMode::automatic, *source);
    Q_UNUSED(confirmed);
    if (currentSource() != source) {
        throw VantermoorError(QStringLiteral("已修改“%1”的配置，但当前供电来源发生变化。状态会自动同步；不会将另一来源显示为已修改。").arg(source->title()));
    }
}

} // namespace vantermoor
