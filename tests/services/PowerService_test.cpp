// The power service: the listings' parsing, the modes it derives, the closed command that runs
// with administrator rights, and the service end to end on the simulated Mac, with its tools as
// child processes and its faults scripted.

#include "services/PowerService.h"

#include "core/Error.h"
#include "platform/sim/PowerState.h"
#include "platform/sim/SimHost.h"
#include "support/Async.h"
#include "support/Failure.h"
#include "support/PrintTo.h"
#include "support/SimHostFixture.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;

namespace {

using Values = std::map<QString, std::int64_t>;

// MARK: - Listings

TEST(PowerListings, ParseEveryShapeOfTheSettingsListing) {
    // One parser row: the name printed when the row fails, the listing text and the per-source map
    // parseProfiles must return; a source appears as a key only if a known header for it was read.
    struct Case {
        const char *name;
        QString listing;
        PowerSettings expected;
    };
    // The second row shows that lines before the first known header are dropped, and that "Weird
    // Power:" and the lower-case "battery power:" start no section, so their lines join the UPS
    // section. The fifth row keeps only lines whose second piece is a whole number that fits in 64
    // bits: hex, decimals, Arabic-Indic digits, a bare sign, out-of-range values, a line with no
    // value and "Battery Power :" are all dropped, and "again 2" replaces "again 1".
    const std::vector<Case> cases{
        {"the tool's own form",
         QStringLiteral("Battery Power:\n Sleep On Power Button 1\n lowpowermode         0\n hibernatefile        /var/vm/sleepimage\n"
                        " displaysleep         2\nAC Power:\n lowpowermode         1\n highpowermode        0\n"),
         {{PowerSource::battery, {{QStringLiteral("lowpowermode"), 0}, {QStringLiteral("displaysleep"), 2}}},
          {PowerSource::adapter, {{QStringLiteral("lowpowermode"), 1}, {QStringLiteral("highpowermode"), 0}}}}},
        {"lines before the first header, and unknown headers",
         QStringLiteral("lowpowermode 1\nSystem-wide power settings:\nCurrently in use:\n standby 1\nUPS Power:\n lowpowermode 1\n"
                        "Weird Power:\n highpowermode 1\nbattery power:\n standby 0\n"),
         {{PowerSource::ups, {{QStringLiteral("lowpowermode"), 1}, {QStringLiteral("highpowermode"), 1}, {QStringLiteral("standby"), 0}}}}},
        {"a repeated header starts its source over",
         QStringLiteral("AC Power:\n lowpowermode 1\n womp 1\nBattery Power:\n lowpowermode 0\nAC Power:\n highpowermode 1\n"),
         {{PowerSource::battery, {{QStringLiteral("lowpowermode"), 0}}}, {PowerSource::adapter, {{QStringLiteral("highpowermode"), 1}}}}},
        {"every line break, and white space around lines and values",
         QStringLiteral("\t Battery Power: \r\n lowpowermode\t 1\u000b\u000cdisksleep 10\u0085sleep  3\u2028womp\u00a00\u2029AC Power:\r standby 1 \n\n"),
         {{PowerSource::battery, {{QStringLiteral("lowpowermode"), 1}, {QStringLiteral("disksleep"), 10}, {QStringLiteral("sleep"), 3}, {QStringLiteral("womp"), 0}}},
          {PowerSource::adapter, {{QStringLiteral("standby"), 1}}}}},
        {"only whole numbers in 64 bits; the second piece counts and a later line wins",
         QStringLiteral("Battery Power:\n plus +7\n minus -3\n largest 9223372036854775807\n smallest -9223372036854775808\n"
                        " over 9223372036854775808\n under -9223372036854775809\n real 1.5\n hex 0x10\n arabic \u0661\n sign -\n"
                        " empty\n extra 4 more words\n again 1\n again 2\n Battery Power :\n"),
         {{PowerSource::battery, {{QStringLiteral("plus"), 7}, {QStringLiteral("minus"), -3},
                                  {QStringLiteral("largest"), std::numeric_limits<std::int64_t>::max()},
                                  {QStringLiteral("smallest"), std::numeric_limits<std::int64_t>::min()},
                                  {QStringLiteral("extra"), 4}, {QStringLiteral("again"), 2}}}}},
        {"nothing at all", QString(), {}},
        {"a header alone", QStringLiteral("AC Power:"), {{PowerSource::adapter, {}}}},
    };
    // The row's name goes into the failure message, because the listings alone are hard to tell
    // apart in the output.
    for (const Case &c : cases) EXPECT_EQ(PowerService::parseProfiles(c.listing), c.expected) << c.name;

    // Each line with anything but white space left after trimming becomes one capability, the
    // "Capabilities for AC Power:" heading included; the ideographic space in the second row also
    // counts as white space.
    const struct {
        QString listing;
        QSet<QString> expected;
    } capabilities[] = {
        {QStringLiteral("Capabilities for AC Power:\r\n displaysleep\n\n lowpowermode \u2028highpowermode"),
         {QStringLiteral("Capabilities for AC Power:"), QStringLiteral("displaysleep"), QStringLiteral("lowpowermode"), QStringLiteral("highpowermode")}},
        // Lines of white space alone are no capability, not an empty one.
        {QStringLiteral("\t\n lowpowermode\n \u3000 \r\n"), {QStringLiteral("lowpowermode")}},
        {QStringLiteral("\t"), {}},
    };
    // The listing is printed on failure because these rows have no names.
    for (const auto &c : capabilities) EXPECT_EQ(PowerService::parseCapabilities(c.listing), c.expected) << c.listing.toStdString();
}

TEST(PowerListings, ModesFollowTheSettingsAndWhatTheSourceOffers) {
    // One row: a source's listed values, whether low and high power are offered, and the mode
    // PowerProfile::mode() must derive, where nullopt means the mode cannot be told from the
    // settings.
    struct Case {
        Values values;
        bool supportsLow;
        bool supportsHigh;
        std::optional<EnergyMode> mode;
    };
    const QString low = QStringLiteral("lowpowermode");
    const QString high = QStringLiteral("highpowermode");
    // A value other than 0 or 1, or an offered key missing from the values, leaves the mode
    // unknown. Both keys at 1 leave it unknown while either is offered, but give automatic when
    // neither is. With neither offered and no keys at all, the mode is automatic.
    const std::vector<Case> cases{
        {{{low, 1}}, true, false, EnergyMode::low},
        {{{low, 1}, {high, 0}}, true, true, EnergyMode::low},
        {{{low, 1}, {high, 2}}, false, false, EnergyMode::low},  // the support flags do not matter here
        {{{high, 1}}, false, true, EnergyMode::high},
        {{{low, 0}, {high, 1}}, true, true, EnergyMode::high},
        {{{low, 0}}, true, false, EnergyMode::automatic},
        {{{low, 0}, {high, 0}}, true, true, EnergyMode::automatic},
        {{}, true, false, std::nullopt},               // offered, but the key is absent
        {{{low, 2}}, true, false, std::nullopt},
        {{{low, 0}}, true, true, std::nullopt},        // high offered but not listed
        {{{low, 1}, {high, 1}}, true, true, std::nullopt},
        {{{low, 1}, {high, 1}}, false, false, EnergyMode::automatic},
        {{}, false, false, EnergyMode::automatic},
    };
    // Rows are identified by their index because they have no names.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const PowerProfile profile{PowerSource::battery, cases[i].values, cases[i].supportsLow, cases[i].supportsHigh};
        EXPECT_EQ(profile.mode(), cases[i].mode) << "case " << i;
    }

    // A source offers a mode when its section lists the key, or, for the current source only,
    // when the capabilities name it; a source offering neither gets no profile.
    const PowerSettings settings{{PowerSource::battery, {{low, 0}}}, {PowerSource::adapter, {{QStringLiteral("standby"), 1}}},
                                 {PowerSource::ups, {{QStringLiteral("standby"), 1}}}};
    // The battery section lists lowpowermode, while the adapter and UPS sections list only
    // standby, so the adapter and UPS can offer a mode only through these capabilities, and only
    // when current.
    const QSet<QString> capabilities{low, high};
    // On the adapter, the battery offers low from its own section but not high, which is only in
    // the capabilities. The adapter offers both through the capabilities, yet its mode is unknown
    // because neither key is listed. UPS, not current and listing neither key, is left out, which
    // gives two profiles.
    const auto onAdapter = PowerService::profiles(settings, capabilities, PowerSource::adapter);
    ASSERT_EQ(onAdapter.size(), 2u);
    EXPECT_EQ(onAdapter[0], (PowerProfile{PowerSource::battery, {{low, 0}}, true, false}));
    EXPECT_EQ(onAdapter[0].mode(), EnergyMode::automatic);
    EXPECT_EQ(onAdapter[1], (PowerProfile{PowerSource::adapter, {{QStringLiteral("standby"), 1}}, true, true}));
    EXPECT_EQ(onAdapter[1].mode(), std::nullopt);
    // On the battery, its listed lowpowermode and the capability for highpowermode make it offer
    // both, and the adapter and UPS sections now offer nothing and are dropped.
    const auto onBattery = PowerService::profiles(settings, capabilities, PowerSource::battery);
    ASSERT_EQ(onBattery.size(), 1u);
    EXPECT_EQ(onBattery[0], (PowerProfile{PowerSource::battery, {{low, 0}}, true, true}));
    // With no current source, no capability applies, so only the battery's own listed key yields a
    // profile.
    EXPECT_TRUE(PowerService::profiles(settings, capabilities, std::nullopt).size() == 1u);
}

TEST(PowerCommand, OnlyFixedWordsReachTheAdministratorShell) {
    // An accepted command is /usr/bin/pmset by its full path, one source flag, then lowpowermode
    // or highpowermode each at most once with 0 or 1, joined with single spaces.
    const QString pmset = QStringLiteral("/usr/bin/pmset");
    EXPECT_EQ(PowerService::authorisedCommand({pmset, QStringLiteral("-c"), QStringLiteral("lowpowermode"), QStringLiteral("1"),
                                               QStringLiteral("highpowermode"), QStringLiteral("0")}),
              QStringLiteral("/usr/bin/pmset -c lowpowermode 1 highpowermode 0"));
    EXPECT_EQ(PowerService::authorisedCommand({pmset, QStringLiteral("-u"), QStringLiteral("highpowermode"), QStringLiteral("1")}),
              QStringLiteral("/usr/bin/pmset -u highpowermode 1"));

    // Each refused row breaks one rule: no words, no pairs, a key without a value, another program
    // or a relative path, a flag other than a source flag, another key or a key in other letter
    // case, a value outside 0 and 1, shell text inside a word, a repeated key, or a trailing key.
    const std::vector<QStringList> refused{
        {},
        {pmset},
        {pmset, QStringLiteral("-b")},
        {pmset, QStringLiteral("-b"), QStringLiteral("lowpowermode")},
        {QStringLiteral("/bin/sh"), QStringLiteral("-b"), QStringLiteral("lowpowermode"), QStringLiteral("1")},
        {QStringLiteral("pmset"), QStringLiteral("-b"), QStringLiteral("lowpowermode"), QStringLiteral("1")},
        {pmset, QStringLiteral("-a"), QStringLiteral("lowpowermode"), QStringLiteral("1")},
        {pmset, QStringLiteral("-g"), QStringLiteral("lowpowermode"), QStringLiteral("1")},
        {pmset, QStringLiteral("-b"), QStringLiteral("displaysleep"), QStringLiteral("0")},
        {pmset, QStringLiteral("-b"), QStringLiteral("lowpowermode"), QStringLiteral("2")},
        {pmset, QStringLiteral("-b"), QStringLiteral("lowpowermode"), QStringLiteral("1; rm -rf ~")},
        {pmset, QStringLiteral("-b"), QStringLiteral("lowpowermode 1"), QStringLiteral("1")},
        {pmset, QStringLiteral("-b"), QStringLiteral("lowpowermode"), QStringLiteral("1"), QStringLiteral("lowpowermode"), QStringLiteral("0")},
        {pmset, QStringLiteral("-b"), QStringLiteral("lowpowermode"), QStringLiteral("1"), QStringLiteral("highpowermode")},
        {pmset, QStringLiteral("-b"), QStringLiteral("LowPowerMode"), QStringLiteral("1")},
    };
    for (const QStringList &words : refused) {
        // Every refusal throws, and failure() returns the message shown to the user, which is the
        // same text whatever rule was broken.
        EXPECT_EQ(failure([&] { PowerService::authorisedCommand(words); }), QStringLiteral("能耗设置命令含有未经允许的内容，已拒绝以管理员身份运行"))
            << words.join(QLatin1Char(' ')).toStdString();
    }

    // The command is wrapped in one AppleScript "do shell script" statement that asks for
    // administrator privileges.
    EXPECT_EQ(PowerService::administratorScript(QStringLiteral("/usr/bin/pmset -b lowpowermode 1")),
              QStringLiteral("do shell script \"/usr/bin/pmset -b lowpowermode 1\" with administrator privileges"));
    // Backslash and double quote are escaped with a backslash, and a line feed and a carriage
    // return become \n and \r, so a\b"c, a line feed, d, a carriage return and e end up as
    // a\\b\"c\nd\re inside the quotes.
    EXPECT_EQ(PowerService::administratorScript(QStringLiteral("a\\b\"c\nd\re")),
              QStringLiteral("do shell script \"a\\\\b\\\"c\\nd\\re\" with administrator privileges"));
}

// MARK: - The service on the simulated Mac

const QString kLow = QStringLiteral("lowpowermode");
const QString kHigh = QStringLiteral("highpowermode");
// The message a change gets when it is refused because another is still running.
const QString kWaiting = QStringLiteral("正在等待能耗设置完成，请稍候");

// setMode is called here while the first change is still running, and its task is awaited only
// after that; the refusal must arrive as an exception that userDescription turns into the message.
QCoro::Task<QString> refusedSecondChange(PowerService &service) {
    // Started while another change runs: refused before anything suspends.
    auto second = service.setMode(EnergyMode::automatic, PowerSource::battery);
    // It stays empty if the second change unexpectedly succeeds, which fails the comparison with
    // kWaiting.
    QString message;
    try {
        const PowerSnapshot unexpected = co_await second;
        Q_UNUSED(unexpected);
    } catch (const std::exception &error) {
        message = userDescription(error);
    }
    co_return message;
}

// Each test gets a fresh simulated Mac from SimHostFixture, on the adapter by default, and a
// service whose clock is the fixture's now field.
class PowerServiceTest : public SimHostFixture {
protected:
    void SetUp() override {
        SimHostFixture::SetUp();
        // The clock reads now on every call, so a test ages the cache by adding seconds to now
        // instead of waiting.
        service = std::make_unique<PowerService>(*host, [this] { return now; });
    }

    // Counts the recorded runs of a tool whose arguments begin with the given words; with no
    // words, every run of the tool counts.
    int runsOf(const QString &tool, const QStringList &arguments = {}) {
        const auto runs = host->toolRuns();
        return static_cast<int>(std::count_if(runs.begin(), runs.end(), [&](const ToolRun &run) {
            return run.tool == tool && run.arguments.mid(0, arguments.size()) == arguments;
        }));
    }
    // Both listings, "-g custom" and "-g cap", begin with -g, so each full read of the settings
    // adds two.
    int listingRuns() { return runsOf(QStringLiteral("pmset"), {QStringLiteral("-g")}); }
    // Each authorised change runs osascript once, so this counts authorisations asked for.
    int authorisations() { return runsOf(QStringLiteral("osascript")); }
    // The script of the last authorised change.
    QString lastScript() {
        // Runs are searched from the newest backwards; the script is the argument at index 1, and
        // an empty string comes back if osascript never ran.
        const auto runs = host->toolRuns();
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            if (run->tool == QLatin1String("osascript")) return run->arguments.value(1);
        }
        return {};
    }

    // One setting of a source as the simulated Mac keeps it.
    QString setting(const QString &source, const QString &name) {
        // The store keeps each source's settings under power.settings as [name, value] pairs;
        // "(absent)" can never be a stored value, so it tells a missing key apart from any written
        // one.
        const QJsonArray lines = valueAt(host->store().read(), {QStringLiteral("power"), QStringLiteral("settings"), source}).toArray();
        for (const QJsonValue &line : lines) {
            if (line.toArray().at(0).toString() == name) return line.toArray().at(1).toString();
        }
        return QStringLiteral("(absent)");
    }
    // Replaces the whole section of the source, so any key not given here disappears from its
    // listing.
    void setSettings(const QString &source, const std::vector<std::pair<QString, QString>> &settings) {
        QJsonArray lines;
        for (const auto &[name, value] : settings) lines.append(QJsonArray{name, value});
        host->store().update([&](QJsonObject &state) { setValueAt(state, {QStringLiteral("power"), QStringLiteral("settings"), source}, lines); });
    }
    // Replaces the source's capability list under power.capabilities.
    void setCapabilities(const QString &source, const QStringList &names) {
        host->store().update([&](QJsonObject &state) {
            setValueAt(state, {QStringLiteral("power"), QStringLiteral("capabilities"), source}, QJsonArray::fromStringList(names));
        });
    }

    // Scripts the next osascript run only, since times is 1: its exit status, its error output,
    // and with hang a run that never ends, like a prompt nobody answers.
    void scriptAuthorisation(int exitStatus, QString errorOutput = {}, bool hang = false) {
        ToolFault fault;
        fault.tool = QStringLiteral("osascript");
        fault.exitStatus = exitStatus;
        fault.errorOutput = std::move(errorOutput);
        fault.hang = hang;
        fault.times = 1;
        host->scriptToolFault(fault);
    }

    // Seconds on the service's clock; the cache test steps it by 3.4 and then 0.1.
    double now = 1000;
    std::unique_ptr<PowerService> service;
};

TEST_F(PowerServiceTest, SnapshotsTheSourcesThatOfferAMode) {
    // A forced snapshot reads both listings even when a cached snapshot would do.
    const auto snapshot = await(service->snapshot(true));
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->currentSource, PowerSource::adapter);
    ASSERT_EQ(snapshot->profiles.size(), 2u);
    EXPECT_EQ(snapshot->profiles[0].source, PowerSource::battery);
    EXPECT_TRUE(snapshot->profiles[0].supportsLow);
    EXPECT_FALSE(snapshot->profiles[0].supportsHigh);
    EXPECT_EQ(snapshot->profiles[0].values.at(QStringLiteral("displaysleep")), 2);
    EXPECT_EQ(snapshot->profiles[0].mode(), EnergyMode::automatic);
    EXPECT_EQ(snapshot->profiles[1].source, PowerSource::adapter);
    EXPECT_TRUE(snapshot->profiles[1].supportsLow && snapshot->profiles[1].supportsHigh);
    EXPECT_EQ(snapshot->currentProfile(), snapshot->profiles[1]);
    // One snapshot runs each listing exactly once.
    EXPECT_EQ(runsOf(QStringLiteral("pmset"), {QStringLiteral("-g"), QStringLiteral("custom")}), 1);
    EXPECT_EQ(runsOf(QStringLiteral("pmset"), {QStringLiteral("-g"), QStringLiteral("cap")}), 1);

    // On the battery the adapter's high-power mode is still offered: its section lists the key.
    host->setProvidingPowerSource(power::kBatteryPower);
    // The default Mac's battery section does not list highpowermode, and the capabilities now
    // apply to the battery, so the battery profile is the current one.
    const auto onBattery = await(service->snapshot(true));
    ASSERT_TRUE(onBattery.has_value());
    EXPECT_EQ(onBattery->currentProfile()->source, PowerSource::battery);
    EXPECT_TRUE(onBattery->profiles[1].supportsHigh);
    // Without power-sources information there is no current profile.
    host->setProvidingPowerSource(std::nullopt);
    const auto unknown = await(service->snapshot(true));
    ASSERT_TRUE(unknown.has_value());
    EXPECT_EQ(unknown->currentSource, std::nullopt);
    EXPECT_EQ(unknown->currentProfile(), std::nullopt);
}

TEST_F(PowerServiceTest, AnswersFromItsCacheForOneSourceAndThreeAndAHalfSeconds) {
    const auto first = await(service->snapshot(false));
    ASSERT_TRUE(first.has_value());
    // An empty cache means one run of each listing.
    EXPECT_EQ(listingRuns(), 2);
    now += 3.4;
    // The cache answers the same snapshot every time, not once.
    EXPECT_EQ(await(service->snapshot(false)), first);
    EXPECT_EQ(await(service->snapshot(false)), first);
    EXPECT_EQ(listingRuns(), 2) << "a cached snapshot runs no tool";
    now += 0.1;
    // At 3.5 seconds after the read the cache is stale: 3.4 seconds was still answered from it, so
    // the limit lies between them.
    ASSERT_TRUE(await(service->snapshot(false)).has_value());
    EXPECT_EQ(listingRuns(), 4) << "3.5 seconds is too old";
    ASSERT_TRUE(await(service->snapshot(true)).has_value());
    EXPECT_EQ(listingRuns(), 6) << "a forced snapshot always reads";
    // Now on the battery, the cache read for the adapter no longer answers, however young it is.
    host->setProvidingPowerSource(power::kBatteryPower);
    const auto onBattery = await(service->snapshot(false));
    EXPECT_EQ(listingRuns(), 8) << "the cache holds for the source it was read for";
    ASSERT_TRUE(onBattery.has_value());
    EXPECT_EQ(onBattery->currentSource, PowerSource::battery);

    // Any change that got past its first step clears it, even one that changed nothing.
    EXPECT_FALSE(awaitError(service->setMode(EnergyMode::high, PowerSource::battery)).isEmpty());
    // The high-power change on the battery has failed above, since the battery offers only low,
    // yet the cached snapshot no longer answers.
    const int before = listingRuns();
    ASSERT_TRUE(await(service->snapshot(false)).has_value());
    EXPECT_EQ(listingRuns(), before + 2);
}

TEST_F(PowerServiceTest, ASnapshotReadBeforeAChangeEndedIsNotKeptAfterIt) {
    // A listing printed before the change that reaches the service only after the change ended
    // (a refresh or the energy sheet reading while the change is confirmed).
    ToolFault late;
    // This one-time fault prints the listing as the store has it now, with the adapter in
    // automatic, and delivers it two seconds later.
    late.tool = QStringLiteral("pmset");
    late.arguments = {QStringLiteral("-g"), QStringLiteral("custom")};
    late.exitStatus = 0;
    late.output = powerSettingsListing(host->store().read());
    late.delayMilliseconds = 2000;
    late.times = 1;
    host->scriptToolFault(late);
    // The snapshot is started but not awaited, so its delayed listing is still pending when the
    // change begins.
    auto early = service->snapshot(false);
    // The late listing has started before the change does.
    ASSERT_TRUE(spinUntil([&] { return arrayAt(host->store().read(), {QStringLiteral("faults"), QStringLiteral("tools")}).isEmpty(); }, 30s));

    // The change writes low power and confirms it while the early listing's reply is still on its
    // way.
    ASSERT_TRUE(await(service->setMode(EnergyMode::low, PowerSource::adapter)).has_value());
    const auto before = await(std::move(early));
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->currentProfile()->mode(), EnergyMode::automatic) << "its caller gets what it read";

    // Had the early result been cached, this unforced snapshot would have run no listing and would
    // have shown automatic.
    const int runs = listingRuns();
    const auto after = await(service->snapshot(false));
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->currentProfile()->mode(), EnergyMode::low);
    EXPECT_EQ(listingRuns(), runs + 2) << "the system is asked again after the change";
    EXPECT_EQ(await(service->readLowPower()), std::optional<bool>(true));
}

TEST_F(PowerServiceTest, ReadingFailuresArePassedOnAfterBothListingsEnded) {
    ToolFault broken;
    broken.tool = QStringLiteral("pmset");
    broken.arguments = {QStringLiteral("-g"), QStringLiteral("custom")};
    // The settings listing fails once with exit status 1 and a message on its error output.
    broken.exitStatus = 1;
    broken.errorOutput = QStringLiteral("pmset: IOPMCopyPMPreferences failed");
    broken.times = 1;
    host->scriptToolFault(broken);
    // The failure message is the tool's own error output.
    EXPECT_EQ(awaitError(service->snapshot(true)), QStringLiteral("pmset: IOPMCopyPMPreferences failed"));
    EXPECT_EQ(runsOf(QStringLiteral("pmset"), {QStringLiteral("-g"), QStringLiteral("cap")}), 1) << "the other listing ran to its end too";

    // A slow capability listing fails later than the settings listing: still that failure.
    broken.arguments = {QStringLiteral("-g"), QStringLiteral("cap")};
    broken.errorOutput.clear();
    // Exit status 4 with no error output gives the generic message carrying the status, and the
    // 150 ms delay makes this failure arrive after the settings listing has succeeded.
    broken.exitStatus = 4;
    broken.delayMilliseconds = 150;
    host->scriptToolFault(broken);
    EXPECT_EQ(awaitError(service->snapshot(true)), QStringLiteral("操作未完成或已超时（4）"));

    // A Mac whose sources offer neither mode; the snapshot stored before stays stored.
    const auto stored = await(service->snapshot(true));
    ASSERT_TRUE(stored.has_value());
    // Both sections list only standby and the adapter's capabilities name only standby, so no
    // source offers a mode.
    setSettings(power::kBatteryPower, {{QStringLiteral("standby"), QStringLiteral("1")}});
    setSettings(power::kACPower, {{QStringLiteral("standby"), QStringLiteral("1")}});
    setCapabilities(power::kACPower, {QStringLiteral("standby")});
    EXPECT_EQ(awaitError(service->snapshot(true)), QStringLiteral("当前 Mac 没有向系统开放可调节的低电量或高能耗模式"));
    const int runs = listingRuns();
    // The clock has not moved, so the snapshot stored before the failed reads still answers, with
    // no listing run.
    EXPECT_EQ(await(service->snapshot(false)), stored);
    EXPECT_EQ(listingRuns(), runs);
}

TEST_F(PowerServiceTest, ASourceThatChangesDuringAReadIsNotTrusted) {
    const QString changed = QStringLiteral("供电来源刚刚变化，正在重新同步能耗模式");
    const auto stored = await(service->snapshot(true));
    ASSERT_TRUE(stored.has_value());
    // The second read of the source, after the listings, sees the battery.
    host->switchPowerSourceAtRead(power::kBatteryPower, 2);
    // The source is read before and after the listings; when the two reads differ, the snapshot is
    // refused with the source-changed message.
    EXPECT_EQ(awaitError(service->snapshot(true)), changed);
    // Known before, unknown after, and the other way round.
    host->switchPowerSourceAtRead(std::nullopt, 2);
    EXPECT_EQ(awaitError(service->snapshot(true)), changed);
    host->switchPowerSourceAtRead(power::kACPower, 2);
    EXPECT_EQ(awaitError(service->snapshot(true)), changed);
    // The snapshot stored before is kept.
    const int runs = listingRuns();
    // None of the three refused reads replaced the cached snapshot.
    EXPECT_EQ(await(service->snapshot(false)), stored);
    EXPECT_EQ(listingRuns(), runs);
}

TEST_F(PowerServiceTest, ChangesWriteOnlyTheKeysTheSourceOffers) {
    struct Case {
        PowerSource source;
        EnergyMode mode;
        QString command;
    };
    // The battery offers only lowpowermode on the default Mac, so its commands carry that key
    // alone, while the adapter's carry both.
    const std::vector<Case> cases{
        {PowerSource::adapter, EnergyMode::low, QStringLiteral("/usr/bin/pmset -c lowpowermode 1 highpowermode 0")},
        {PowerSource::adapter, EnergyMode::high, QStringLiteral("/usr/bin/pmset -c lowpowermode 0 highpowermode 1")},
        {PowerSource::adapter, EnergyMode::automatic, QStringLiteral("/usr/bin/pmset -c lowpowermode 0 highpowermode 0")},
        {PowerSource::battery, EnergyMode::low, QStringLiteral("/usr/bin/pmset -b lowpowermode 1")},
        {PowerSource::battery, EnergyMode::automatic, QStringLiteral("/usr/bin/pmset -b lowpowermode 0")},
    };
    for (const Case &c : cases) {
        const auto confirmed = await(service->setMode(c.mode, c.source));
        ASSERT_TRUE(confirmed.has_value()) << c.command.toStdString();
        // Each change runs the exact script administratorScript builds from the expected command.
        EXPECT_EQ(lastScript(), PowerService::administratorScript(c.command));
        const auto profile = std::find_if(confirmed->profiles.begin(), confirmed->profiles.end(),
                                          [&](const PowerProfile &p) { return p.source == c.source; });
        ASSERT_NE(profile, confirmed->profiles.end());
        EXPECT_EQ(profile->mode(), c.mode) << c.command.toStdString();
    }
    // The battery rows ran before this check and none of them wrote highpowermode.
    EXPECT_EQ(setting(power::kBatteryPower, kHigh), QStringLiteral("(absent)")) << "a key the source does not offer is never written";
    EXPECT_EQ(authorisations(), static_cast<int>(cases.size()));

    // A mode already set needs no authorisation; a mode not offered fails before any.
    const auto unchanged = await(service->setMode(EnergyMode::automatic, PowerSource::battery));
    // The battery is already automatic after the last row, so this returns a snapshot without
    // running osascript, as the unchanged authorisation count below shows.
    ASSERT_TRUE(unchanged.has_value());
    EXPECT_EQ(unchanged->profiles[0].mode(), EnergyMode::automatic);
    // Offering is checked per source: the battery lacks high and the UPS source has no profile at
    // all on this Mac.
    EXPECT_EQ(awaitError(service->setMode(EnergyMode::high, PowerSource::battery)), QStringLiteral("这台 Mac 在“使用电池”时不支持所选能耗模式"));
    EXPECT_EQ(awaitError(service->setMode(EnergyMode::low, PowerSource::ups)), QStringLiteral("这台 Mac 在“不间断电源”时不支持所选能耗模式"));
    EXPECT_EQ(authorisations(), static_cast<int>(cases.size()));

    // The current source's section without the key: offered through the capabilities, mode unknown,
    // so even automatic runs the command, which adds the key.
    setSettings(power::kACPower, {{QStringLiteral("standby"), QStringLiteral("1")}});
    // The adapter now offers low only through the capabilities and no longer offers high, so the
    // command carries lowpowermode alone.
    setCapabilities(power::kACPower, {QStringLiteral("standby"), kLow});
    const auto added = await(service->setMode(EnergyMode::automatic, PowerSource::adapter));
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(lastScript(), PowerService::administratorScript(QStringLiteral("/usr/bin/pmset -c lowpowermode 0")));
    EXPECT_EQ(setting(power::kACPower, kLow), QStringLiteral("0"));
}

TEST_F(PowerServiceTest, AFailedAuthorisationIsToldApartFromACancelledOne) {
    // The message for a prompt the user dismissed.
    const QString cancelled = QStringLiteral("已取消管理员授权，未确认能耗模式修改");
    struct Case {
        QString output;
        QString message;
    };
    // Only a cancellation maps to the cancelled message: "User canceled." in any letter case, with
    // or without "(-128)". A code of -1280, or -128 without parentheses, passes the tool's output
    // through unchanged, and -1743 maps to the automation-permission message.
    const std::vector<Case> cases{
        {QStringLiteral("0:84: execution error: User canceled. (-128)"), cancelled},
        {QStringLiteral("0:84: execution error: USER CANCELED."), cancelled},
        {QStringLiteral("0:84: execution error: the authorisation service failed (-1280)"),
         QStringLiteral("0:84: execution error: the authorisation service failed (-1280)")},
        {QStringLiteral("0:84: execution error: code -128 without its parentheses (1)"),
         QStringLiteral("0:84: execution error: code -128 without its parentheses (1)")},
        {QStringLiteral("0:84: execution error: Not authorized to send Apple events to System Events. (-1743)"),
         QStringLiteral("自动化访问尚未允许。请在系统设置 → 隐私与安全性 → 自动化中允许青禾小舟控制“系统事件”或所选应用。")},
    };
    for (const Case &c : cases) {
        // Each row scripts one failing osascript run with that output.
        scriptAuthorisation(1, c.output);
        // Each row also shows that the failed change let the next one start.
        EXPECT_EQ(awaitError(service->setMode(EnergyMode::low, PowerSource::adapter)), c.message) << c.output.toStdString();
    }
    // No failed authorisation wrote anything, so the adapter keeps its default 0.
    EXPECT_EQ(setting(power::kACPower, kLow), QStringLiteral("0"));

    // The authorisation reported success, but the settings do not show the mode.
    scriptAuthorisation(0);
    // osascript exits 0 but changes nothing in the store, so the settings read back afterwards do
    // not show low power and the change is reported as unconfirmed.
    EXPECT_EQ(awaitError(service->setMode(EnergyMode::low, PowerSource::adapter)),
              QStringLiteral("“连接电源”的能耗设置结果未能确认，状态会自动同步；不会显示为已成功"));

    // A prompt nobody answers ends at the time-out.
    PowerService impatient(*host, [this] { return now; }, PowerTimeouts{12, 0.3});
    // A hanging osascript run, for the service built with shorter time-outs on the line above.
    scriptAuthorisation(0, {}, true);
    // The time-out ends in the generic message with status 15, and nothing was written.
    EXPECT_EQ(awaitError(impatient.setMode(EnergyMode::low, PowerSource::adapter)), QStringLiteral("操作未完成或已超时（15）"));
    EXPECT_EQ(setting(power::kACPower, kLow), QStringLiteral("0"));
    // A change after the time-out is accepted, so the timed-out one no longer counts as running.
    EXPECT_TRUE(await(impatient.setMode(EnergyMode::automatic, PowerSource::adapter)).has_value()) << "not left writing";
}

TEST_F(PowerServiceTest, ASecondChangeIsRefusedWhileTheFirstWaits) {
    // Started and not awaited, so it is still running while the second change is attempted.
    auto first = service->setMode(EnergyMode::low, PowerSource::adapter);
    // The second change is refused without running a tool or asking for authorisation.
    EXPECT_EQ(await(refusedSecondChange(*service)), kWaiting);
    const auto confirmed = await(std::move(first));
    ASSERT_TRUE(confirmed.has_value());
    EXPECT_EQ(confirmed->currentProfile()->mode(), EnergyMode::low);
    // Only the first change reached osascript.
    EXPECT_EQ(authorisations(), 1);
}

TEST_F(PowerServiceTest, TheCurrentSourceMustStayTheExpectedOne) {
    // Switched before the call: nothing runs.
    host->setProvidingPowerSource(power::kBatteryPower);
    // setCurrentMode checks the current source before doing anything: the adapter is expected, the
    // battery found.
    EXPECT_EQ(awaitError(service->setCurrentMode(EnergyMode::low, PowerSource::adapter)), QStringLiteral("供电来源已变化，请在更新后的菜单中选择"));
    // Nothing ran, not even a listing.
    EXPECT_TRUE(host->toolRuns().empty());
    host->setProvidingPowerSource(power::kACPower);

    // Switched at the last read, after the change was confirmed: the change stays.
    host->switchPowerSourceAtRead(power::kBatteryPower, 6);
    // The source switches to the battery at its sixth read, after the adapter's low power was
    // written and confirmed: an error is reported, yet the write is not undone.
    EXPECT_EQ(awaitError(service->setCurrentMode(EnergyMode::low, PowerSource::adapter)),
              QStringLiteral("已修改“连接电源”的配置，当前供电来源发生变化，状态正在同步"));
    // The write made before the switch stays in the store.
    EXPECT_EQ(setting(power::kACPower, kLow), QStringLiteral("1"));

    host->setProvidingPowerSource(power::kACPower);
    // With the source steady the change succeeds and the current profile shows the new mode.
    const auto confirmed = await(service->setCurrentMode(EnergyMode::high, PowerSource::adapter));
    ASSERT_TRUE(confirmed.has_value());
    EXPECT_EQ(confirmed->currentProfile()->mode(), EnergyMode::high);
}

TEST_F(PowerServiceTest, LowPowerModeOfTheCurrentSource) {
    // The default adapter section has lowpowermode 0.
    EXPECT_EQ(await(service->readLowPower()), std::optional<bool>(false));
    // setLowPower on the adapter writes both keys, so high power is set to 0 along with low power
    // on.
    ASSERT_TRUE(await(service->setLowPower(true)));
    EXPECT_EQ(setting(power::kACPower, kLow), QStringLiteral("1"));
    EXPECT_EQ(setting(power::kACPower, kHigh), QStringLiteral("0"));
    EXPECT_EQ(await(service->readLowPower()), std::optional<bool>(true));

    // Switching off from high power switches high power off too.
    ASSERT_TRUE(await(service->setMode(EnergyMode::high, PowerSource::adapter)).has_value());
    // From high power, switching low power off writes automatic, both keys 0, not high.
    ASSERT_TRUE(await(service->setLowPower(false)));
    EXPECT_EQ(setting(power::kACPower, kLow), QStringLiteral("0"));
    EXPECT_EQ(setting(power::kACPower, kHigh), QStringLiteral("0"));

    // A source switch during the change, and an unknown source before it.
    host->switchPowerSourceAtRead(power::kBatteryPower, 6);
    // A switch at the sixth read again reports an error, with its own message, after the write.
    EXPECT_EQ(awaitError(service->setLowPower(true)),
              QStringLiteral("已修改“连接电源”的配置，但当前供电来源发生变化。状态会自动同步；不会将另一来源显示为已修改。"));
    EXPECT_EQ(setting(power::kACPower, kLow), QStringLiteral("1"));
    host->setProvidingPowerSource(std::nullopt);
    const int runs = static_cast<int>(host->toolRuns().size());
    // With no current source the change is refused before any tool runs, as the unchanged run
    // count shows.
    EXPECT_EQ(awaitError(service->setLowPower(true)), QStringLiteral("无法确认当前供电来源，未更改低电量模式"));
    EXPECT_EQ(static_cast<int>(host->toolRuns().size()), runs);

    // Unreadable: no current source, or a current section without the key.
    const QString unreadable = QStringLiteral("当前供电来源的低电量状态无法读取；请在能耗模式中查看各来源");
    // The source is still unknown here, so there is no current section to read lowpowermode from.
    EXPECT_EQ(awaitError(service->readLowPower()), unreadable);
    host->setProvidingPowerSource(power::kACPower);
    setSettings(power::kACPower, {{QStringLiteral("standby"), QStringLiteral("1")}});
    // The adapter is current again, but its section no longer lists lowpowermode.
    EXPECT_EQ(awaitError(service->readLowPower()), unreadable);
}

TEST(PowerVocabulary, OnlyTheExactSystemNamesAreSources) {
    // Each of the three exact system names maps to its source.
    EXPECT_EQ(PowerSource::fromSystemName(QStringLiteral("Battery Power")), PowerSource::battery);
    EXPECT_EQ(PowerSource::fromSystemName(QStringLiteral("AC Power")), PowerSource::adapter);
    EXPECT_EQ(PowerSource::fromSystemName(QStringLiteral("UPS Power")), PowerSource::ups);
    // Names differing in letter case, inner or trailing spaces, the empty name and any other name
    // give no source.
    for (const char *other : {"ac power", "AC  Power", "AC Power ", "", "Off Line"}) {
        EXPECT_EQ(PowerSource::fromSystemName(QString::fromUtf8(other)), std::nullopt) << other;
    }
}

} // namespace
