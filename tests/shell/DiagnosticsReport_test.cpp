/*
 * Exercises the diagnostics report against a simulated host. The report() helper awaits
 * diagnosticsReport with generous tool time-outs and an immediate pause, and hands back an empty
 * object when no result arrives. The cases check four things: the report's key set and printed
 * form, how reportText writes each kind of setting value, how failing calls and tools turn into
 * error entries, and that the optional keep-awake test never leaves a power assertion held,
 * whatever step of it failed.
 */
#include "shell/DiagnosticsReport.h"

#include "support/AppModelFixture.h"

#include <QDir>
#include <QJsonArray>

namespace vantermoor::testing {
namespace {

using platform::sim::CallFault;
using platform::sim::CallFaultKind;

class DiagnosticsReportTest : public SimHostFixture {
protected:
    // testAwake chooses whether the keep-awake test runs. If the await yields no value, an empty
    // object comes back, so the callers' key checks fail instead of dereferencing nothing.
    QJsonObject report(bool testAwake) {
        // The tools get ample time: on a busy machine a simulated one can take longer than a real
        // Mac's time-outs allow, and no case here is about a time-out.
        SystemGatewayOptions options;
        // Every pause inside the report returns at once, so its waits cost the test no time.
        options.pause = [](double) { return noPause(); };
        options.toolTimeout = 90;
        options.power.listing = 90;
        options.power.authorisedChange = 90;
        // The 100-second bound lies above the 90-second tool and power limits. A tool that runs
        // out of time is therefore reported inside the result before the await itself gives up.
        const auto result = await(diagnosticsReport(*host, testAwake, options), 100s);
        return result.value_or(QJsonObject());
    }
};

TEST_F(DiagnosticsReportTest, ReportsEverySettingButDoNotDisturbWithSortedKeysAndRunsNoShortcut) {
    // With testAwake false, no awakeAcquired, awakeReleased or awakeTestError key may appear, and
    // the exact key list below checks this.
    const QJsonObject result = report(false);
    const QStringList keys = result.keys();
    // QJsonObject::keys() always returns keys in sorted order, so this comparison checks the exact
    // set of keys.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("accessibilityTrusted"), QStringLiteral("audioOutputCount"), QStringLiteral("awake"),
                                 QStringLiteral("brightness"), QStringLiteral("canLock"), QStringLiteral("dark"), QStringLiteral("desktop"),
                                 QStringLiteral("displays"), QStringLiteral("dndQuietChangeDetectionAvailable"), QStringLiteral("dock"),
                                 QStringLiteral("hidden"), QStringLiteral("lowpower"), QStringLiteral("mic"), QStringLiteral("night"),
                                 QStringLiteral("os"), QStringLiteral("powerProfiles"), QStringLiteral("stage"), QStringLiteral("truetone"),
                                 QStringLiteral("version"), QStringLiteral("volumeSupported"), QStringLiteral("widgets")}));
    // Settings are reported as text such as "false", while canLock and the detection flag are real
    // JSON booleans.
    EXPECT_EQ(result[QStringLiteral("dark")], QStringLiteral("false"));
    EXPECT_EQ(result[QStringLiteral("truetone")], QStringLiteral("true"));
    EXPECT_TRUE(result[QStringLiteral("canLock")].toBool());
    EXPECT_TRUE(result[QStringLiteral("dndQuietChangeDetectionAvailable")].toBool());
    EXPECT_EQ(result[QStringLiteral("version")], QStringLiteral("0.7.0"));
    EXPECT_EQ(result[QStringLiteral("os")], host->application().systemVersionText());
    EXPECT_EQ(result[QStringLiteral("audioOutputCount")].toInt(), 4);
    const QJsonObject display = result[QStringLiteral("displays")].toArray().at(0).toObject();
    EXPECT_EQ(display.keys(), (QStringList{QStringLiteral("currentModeID"), QStringLiteral("id"), QStringLiteral("modeCount"), QStringLiteral("name")}));
    const QJsonObject profile = result[QStringLiteral("powerProfiles")].toArray().at(0).toObject();
    EXPECT_EQ(profile[QStringLiteral("source")], QStringLiteral("battery"));
    EXPECT_EQ(profile[QStringLiteral("mode")], QStringLiteral("automatic"));
    // Each tool run the host recorded is checked, so the report may run any tool except
    // "shortcuts".
    for (const auto &run : host->toolRuns()) EXPECT_NE(run.tool, QStringLiteral("shortcuts"));

    // Printed with sorted keys at every level: "displayError" would come before "displays".
    const QByteArray printed = reportDocument(result);
    // reportDocument prints indented JSON that ends in a newline.
    EXPECT_TRUE(printed.startsWith("{\n"));
    EXPECT_TRUE(printed.endsWith("}\n"));
    EXPECT_LT(printed.indexOf("\"accessibilityTrusted\""), printed.indexOf("\"widgets\""));
    EXPECT_LT(printed.indexOf("\"currentModeID\""), printed.indexOf("\"modeCount\""));
    // It wrote no file of the application.
    EXPECT_FALSE(QDir(host->userFolders().applicationSupport() + QStringLiteral("/青禾小舟")).exists());
}

// Levels print as the shortest decimal that reads back to the same double, always with a
// fractional digit. So 1 gives "1.0", and 0.1 + 0.2 keeps its binary error. The float 0.62,
// widened to double, prints every digit of its float value.
TEST_F(DiagnosticsReportTest, LevelsAreTheShortestTextWithAFraction) {
    const struct {
        SettingValue value;
        const char *text;
    } cases[] = {
        {SettingValue::toggle(true), "true"},     {SettingValue::toggle(false), "false"}, {SettingValue::level(1), "1.0"},
        {SettingValue::level(0.5), "0.5"},        {SettingValue::level(0), "0.0"},       {SettingValue::level(0.1 + 0.2), "0.30000000000000004"},
        {SettingValue::level(0.62f), "0.6200000047683716"},
    };
    for (const auto &c : cases) EXPECT_EQ(reportText(c.value), QString::fromLatin1(c.text));
}

TEST_F(DiagnosticsReportTest, FailuresBecomeTheirDescriptions) {
    // Each faulted call or tool replaces its whole section with an error key that holds a
    // non-empty description.
    host->scriptCallFault(CallFault{QStringLiteral("displays.onlineList"), QString(), CallFaultKind::Fail});
    host->scriptCallFault(CallFault{QStringLiteral("brightness.get"), QString(), CallFaultKind::Fail});
    platform::sim::ToolFault pmset;
    pmset.tool = QStringLiteral("pmset");
    // A non-zero exit with error output is enough to count pmset as failed.
    pmset.exitStatus = 1;
    pmset.errorOutput = QStringLiteral("pmset: failed");
    host->scriptToolFault(pmset);
    const QJsonObject result = report(false);
    EXPECT_FALSE(result.contains(QStringLiteral("displays")));
    EXPECT_FALSE(result[QStringLiteral("displayError")].toString().isEmpty());
    EXPECT_FALSE(result.contains(QStringLiteral("powerProfiles")));
    EXPECT_FALSE(result[QStringLiteral("powerError")].toString().isEmpty());
    // The brightness entry still holds text, but that text is the failure's description, so it
    // does not parse as the 0.62 level.
    EXPECT_NE(result[QStringLiteral("brightness")].toString().toDouble(), 0.62);
    EXPECT_FALSE(result[QStringLiteral("brightness")].toString().isEmpty());
}

// A fault injected once, on either acquiring or releasing the assertion, must still leave the host
// holding no assertion when the report ends.
TEST_F(DiagnosticsReportTest, TheKeepAwakeTestLeavesNoAssertionWhateverFailed) {
    QJsonObject result = report(true);
    EXPECT_TRUE(result[QStringLiteral("awakeAcquired")].toBool());
    EXPECT_TRUE(result[QStringLiteral("awakeReleased")].toBool());
    EXPECT_FALSE(result.contains(QStringLiteral("awakeTestError")));
    EXPECT_TRUE(host->heldAssertions().empty());

    // A single failed acquisition reports an error, records no acquisition, and holds nothing.
    host->scriptCallFault(CallFault{QStringLiteral("power.createAssertion"), QString(), CallFaultKind::Fail, 0, 0, 1});
    result = report(true);
    EXPECT_FALSE(result[QStringLiteral("awakeTestError")].toString().isEmpty());
    EXPECT_FALSE(result.contains(QStringLiteral("awakeAcquired")));
    EXPECT_TRUE(host->heldAssertions().empty());

    // The release fails once: the acquisition stands, the error is reported, and the assertion is
    // given back before the report ends.
    host->scriptCallFault(CallFault{QStringLiteral("power.releaseAssertion"), QString(), CallFaultKind::Fail, 0, 0, 1});
    result = report(true);
    EXPECT_TRUE(result[QStringLiteral("awakeAcquired")].toBool());
    EXPECT_FALSE(result[QStringLiteral("awakeTestError")].toString().isEmpty());
    EXPECT_FALSE(result.contains(QStringLiteral("awakeReleased")));
    EXPECT_TRUE(host->heldAssertions().empty());
}

} // namespace
} // namespace vantermoor::testing
