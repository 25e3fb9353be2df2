// The simulated power tool and the authorised script path of the simulated osascript, run as
// child processes through the command runner, and the run log every simulated tool writes.

#include "platform/sim/SimHost.h"

#include "core/JSONFile.h"
#include "platform/sim/PowerState.h"
#include "services/CommandRunner.h"
#include "support/Async.h"
#include "support/PrintTo.h"
#include "support/SimHostFixture.h"

#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;

namespace {

const QString kPmset = QStringLiteral("/usr/bin/pmset");
const QString kOsascript = QStringLiteral("/usr/bin/osascript");

class SimPowerToolsTest : public SimHostFixture {
protected:
    QCoro::Task<QString> pmset(QStringList arguments) { return CommandRunner::run(kPmset, std::move(arguments), 30); }
    QCoro::Task<QString> osascript(QString script) { return CommandRunner::run(kOsascript, {QStringLiteral("-e"), std::move(script)}, 30); }

    // The settings of one source as the state keeps them.
    QJsonArray settingsOf(const QString &source) {
        return valueAt(host->store().read(), {QStringLiteral("power"), QStringLiteral("settings"), source}).toArray();
    }
    QString settingOf(const QString &source, const QString &name) {
        for (const QJsonValue &line : settingsOf(source)) {
            if (line.toArray().at(0).toString() == name) return line.toArray().at(1).toString();
        }
        return QStringLiteral("(absent)");
    }
};

TEST_F(SimPowerToolsTest, ListsSettingsAndCapabilitiesInTheToolsForms) {
    const auto custom = await(pmset({QStringLiteral("-g"), QStringLiteral("custom")}));
    ASSERT_TRUE(custom.has_value());
    const QStringList lines = custom->split(QLatin1Char('\n'));
    // Battery first, each section a header and indented "name value" lines.
    EXPECT_EQ(lines.first(), QStringLiteral("Battery Power:"));
    EXPECT_TRUE(lines.contains(QStringLiteral(" lowpowermode         0")));
    EXPECT_TRUE(lines.contains(QStringLiteral(" Sleep On Power Button 1")));
    EXPECT_TRUE(lines.contains(QStringLiteral(" hibernatefile        /var/vm/sleepimage")));
    const qsizetype adapter = lines.indexOf(QStringLiteral("AC Power:"));
    ASSERT_GT(adapter, 0);
    EXPECT_EQ(lines.indexOf(QStringLiteral(" highpowermode        0")), adapter + 3) << custom->toStdString();

    // The capabilities are those of the source now providing power.
    const auto adapterCapabilities = await(pmset({QStringLiteral("-g"), QStringLiteral("cap")}));
    ASSERT_TRUE(adapterCapabilities.has_value());
    EXPECT_TRUE(adapterCapabilities->startsWith(QStringLiteral("Capabilities for AC Power:\n displaysleep\n")));
    EXPECT_TRUE(adapterCapabilities->endsWith(QStringLiteral(" lowpowermode\n highpowermode")));
    host->setProvidingPowerSource(power::kBatteryPower);
    const auto batteryCapabilities = await(pmset({QStringLiteral("-g"), QStringLiteral("cap")}));
    ASSERT_TRUE(batteryCapabilities.has_value());
    EXPECT_TRUE(batteryCapabilities->startsWith(QStringLiteral("Capabilities for Battery Power:\n")));
    EXPECT_FALSE(batteryCapabilities->contains(QStringLiteral("highpowermode")));

    // Anything else is the tool's usage error.
    for (const QStringList &arguments : {QStringList{}, QStringList{QStringLiteral("-g")}, QStringList{QStringLiteral("-g"), QStringLiteral("batt")},
                                         QStringList{QStringLiteral("-b"), QStringLiteral("lowpowermode"), QStringLiteral("1")}}) {
        EXPECT_EQ(awaitError(pmset(arguments)), QStringLiteral("Usage: pmset <options>\nSee pmset(1) for details: 'man pmset'"))
            << arguments.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_EQ(settingOf(power::kBatteryPower, QStringLiteral("lowpowermode")), QStringLiteral("0"));
}

TEST_F(SimPowerToolsTest, DisplaysSleepNowUntilTheMacWakes) {
    ASSERT_TRUE(await(pmset({QStringLiteral("displaysleepnow")})).has_value());
    EXPECT_TRUE(host->displays().isAsleep(1));
    EXPECT_TRUE(host->displays().isAsleep(2));
    host->wake();
    EXPECT_FALSE(host->displays().isAsleep(1));
    EXPECT_FALSE(host->displays().isAsleep(2));
}

TEST_F(SimPowerToolsTest, TheAuthorisedScriptChangesOnlyEnergyModes) {
    const auto authorised = [](const QString &command) {
        return QStringLiteral("do shell script \"%1\" with administrator privileges").arg(command);
    };
    ASSERT_TRUE(await(osascript(authorised(QStringLiteral("/usr/bin/pmset -c lowpowermode 1 highpowermode 0")))).has_value());
    EXPECT_EQ(settingOf(power::kACPower, QStringLiteral("lowpowermode")), QStringLiteral("1"));
    EXPECT_EQ(settingOf(power::kACPower, QStringLiteral("highpowermode")), QStringLiteral("0"));
    EXPECT_EQ(settingOf(power::kBatteryPower, QStringLiteral("lowpowermode")), QStringLiteral("0"));

    // A setting the source does not accept is left alone, as the real tool leaves it.
    ASSERT_TRUE(await(osascript(authorised(QStringLiteral("/usr/bin/pmset -b lowpowermode 1 highpowermode 1")))).has_value());
    EXPECT_EQ(settingOf(power::kBatteryPower, QStringLiteral("lowpowermode")), QStringLiteral("1"));
    EXPECT_EQ(settingOf(power::kBatteryPower, QStringLiteral("highpowermode")), QStringLiteral("(absent)"));
    // One the source accepts but does not list yet is added.
    host->store().update([](QJsonObject &state) {
        setValueAt(state, {QStringLiteral("power"), QStringLiteral("settings"), power::kACPower}, QJsonArray{QJsonArray{QStringLiteral("sleep"), QStringLiteral("1")}});
    });
    ASSERT_TRUE(await(osascript(authorised(QStringLiteral("/usr/bin/pmset -c lowpowermode 1")))).has_value());
    EXPECT_EQ(settingOf(power::kACPower, QStringLiteral("lowpowermode")), QStringLiteral("1"));
    const QJsonObject before = host->store().read();

    // Anything else fails in the tool's error form and changes nothing. The string is unescaped
    // as AppleScript does before the command is judged.
    struct Refused {
        QString script;
        QString error;
    };
    const QString refusal = QStringLiteral("0:%1: execution error: the simulated Mac runs no administrator command but "
                                           "“/usr/bin/pmset -b|-c|-u lowpowermode|highpowermode 0|1”: %2 (1)");
    const QString injected = authorised(QStringLiteral("/usr/bin/pmset -c lowpowermode 0; echo \\\"x\\\" \\\\ done"));
    const QString doubled = authorised(QStringLiteral("/usr/bin/pmset -c  lowpowermode 0"));
    const QString other = authorised(QStringLiteral("/usr/bin/pmset -c displaysleep 0"));
    const QString noUps = authorised(QStringLiteral("/usr/bin/pmset -u lowpowermode 1"));
    const QString broken = QStringLiteral("do shell script \"/usr/bin/pmset -c lowpowermode 0\\q\" with administrator privileges");
    const QString unprivileged = QStringLiteral("do shell script \"/usr/bin/pmset -c lowpowermode 0\"");
    const std::vector<Refused> refused{
        {injected, refusal.arg(injected.size()).arg(QStringLiteral("/usr/bin/pmset -c lowpowermode 0; echo \"x\" \\ done"))},
        {doubled, refusal.arg(doubled.size()).arg(QStringLiteral("/usr/bin/pmset -c  lowpowermode 0"))},
        {other, refusal.arg(other.size()).arg(QStringLiteral("/usr/bin/pmset -c displaysleep 0"))},
        {noUps, QStringLiteral("0:%1: execution error: pmset: this Mac has no UPS Power settings (1)").arg(noUps.size())},
        {broken, QStringLiteral("0:%1: syntax error: Expected “\"” but found unknown token. (-2741)").arg(broken.size())},
        {unprivileged, QStringLiteral("0:%1: execution error: The simulated Mac does not run this script. (-1708)").arg(unprivileged.size())},
    };
    for (const Refused &row : refused) EXPECT_EQ(awaitError(osascript(row.script)), row.error) << row.script.toStdString();
    EXPECT_TRUE(awaitError(CommandRunner::run(kOsascript, {QStringLiteral("-e")}, 30)).startsWith(QStringLiteral("usage: osascript")));
    EXPECT_EQ(host->store().read(), before);
}

TEST_F(SimPowerToolsTest, EveryToolRunIsLoggedEvenWhenAFaultEndsIt) {
    ToolFault cancelled;
    cancelled.tool = QStringLiteral("osascript");
    cancelled.exitStatus = 1;
    cancelled.errorOutput = QStringLiteral("0:84: execution error: User canceled. (-128)\n");
    host->scriptToolFault(cancelled);

    // A run that changes nothing leaves the state file as it was: the log is a file of its own.
    const auto stateFile = [this] {
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(host->store().statePath()).constData(), &info), 0);
        return std::pair(info.st_ino, info.st_mtim.tv_nsec);
    };
    const auto untouched = stateFile();
    ASSERT_TRUE(await(pmset({QStringLiteral("-g"), QStringLiteral("custom")})).has_value());
    EXPECT_EQ(stateFile(), untouched);
    EXPECT_FALSE(awaitError(osascript(QStringLiteral("beep"))).isEmpty());
    EXPECT_FALSE(awaitError(pmset({QStringLiteral("-x")})).isEmpty());
    ASSERT_TRUE(await(CommandRunner::run(QStringLiteral("/usr/bin/defaults"),
                                         {QStringLiteral("read"), QStringLiteral("com.apple.dock"), QStringLiteral("autohide")}, 30))
                    .has_value());
    EXPECT_EQ(host->toolRuns(), (std::vector<ToolRun>{
                                    {QStringLiteral("pmset"), {QStringLiteral("-g"), QStringLiteral("custom")}},
                                    {QStringLiteral("osascript"), {QStringLiteral("-e"), QStringLiteral("beep")}},
                                    {QStringLiteral("pmset"), {QStringLiteral("-x")}},
                                    {QStringLiteral("defaults"), {QStringLiteral("read"), QStringLiteral("com.apple.dock"), QStringLiteral("autohide")}},
                                }));

    // The log keeps the latest runs only.
    QJsonArray old;
    for (qsizetype i = 0; i < kToolRunsKept; ++i) old.append(QJsonObject{{QStringLiteral("tool"), QStringLiteral("old")}, {QStringLiteral("arguments"), QJsonArray()}});
    file::replaceAtomically(toolRunLog(host->folder()), json::encode(QJsonObject{{QStringLiteral("toolRuns"), old}}));
    ASSERT_TRUE(await(pmset({QStringLiteral("-g"), QStringLiteral("cap")})).has_value());
    const auto runs = host->toolRuns();
    ASSERT_EQ(static_cast<qsizetype>(runs.size()), kToolRunsKept);
    EXPECT_EQ(runs.back().tool, QStringLiteral("pmset"));
}

} // namespace
