// The whole road of a scene on the simulated Mac: the real gateway with its services and the
// simulated tools, the file journal and the scene engine, over all thirteen settings.

#include "EverySetting.h"

#include "core/SceneEngine.h"
#include "core/SceneJournal.h"
#include "support/Async.h"
#include "support/PrintTo.h"
#include "support/SimHostFixture.h"

#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;

namespace {

// Fixture that runs the real gateway on the simulated host. The base SetUp must create the host
// before it is prepared for every setting and before the gateway is built on it. The gateway is
// held in a shared pointer because the scene engine takes a share of it.
class SceneEndToEndTest : public SimHostFixture {
protected:
    void SetUp() override {
        SimHostFixture::SetUp();
        prepareForEverySetting(*host);
        gateway = std::make_shared<SystemGateway>(*host, gatewayWithoutPauses());
    }

    // Awaits one gateway read per key in SettingKey::allCases(), one after another. A key whose
    // read yields no value is left out, so a short map shows that some setting could not be read.
    SettingChanges readAll() {
        SettingChanges values;
        for (const SettingKey key : SettingKey::allCases()) {
            const auto value = await(gateway->read(key));
            if (value) values.emplace(key, *value);
        }
        return values;
    }

    // The user sets the main display's brightness with the keyboard.
    void setBrightnessByHand(double level) {
        // Edits the host store directly rather than going through the gateway, so the engine meets
        // the new level only as an outside change. QJsonArray and QJsonObject hold values, so the
        // edited display must be put back with replace and the array written back with setValueAt.
        host->store().update([&](QJsonObject &state) {
            QJsonArray displays = arrayAt(state, {QStringLiteral("displays"), QStringLiteral("list")});
            QJsonObject main = displays.at(0).toObject();
            main.insert(QStringLiteral("brightness"), level);
            displays.replace(0, main);
            setValueAt(state, {QStringLiteral("displays"), QStringLiteral("list")}, displays);
        });
    }

    std::shared_ptr<SystemGateway> gateway;
};

// Compares the values as the engine does: levels within its tolerance.
void expectMatching(const SettingChanges &actual, const SettingChanges &expected) {
    // Sizes are checked first. Equal sizes plus every expected key being found means both maps
    // hold the same keys. at() below would throw on a missing key, and ASSERT_EQ returns early
    // when the sizes differ.
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto &[key, value] : expected) {
        EXPECT_TRUE(actual.at(key).matches(value)) << key.rawValue().toStdString();
    }
}

// Drives one scene through begin, an outside change, observe and restore. The end state must equal
// the values from before the scene, except for the one key the user changed.
TEST_F(SceneEndToEndTest, ASceneOverEverySettingIsAppliedNoticesAChangeByHandAndRestoresTheRest) {
    const SettingChanges before = everySettingBefore();
    const SceneDefinition scene = sceneOverEverySetting();
    // The host must start at the before values; otherwise the final comparison after restore would
    // prove nothing.
    expectMatching(readAll(), before);

    const QString journalPath = dir.filePath(QStringLiteral("SceneRecovery.json"));
    SceneEngine engine(gateway, std::make_shared<FileSceneJournal>(journalPath));
    // begin is awaited for at most kSceneWatchdog and must give back a present but empty
    // QStringList.
    EXPECT_EQ(await(engine.begin(scene, 0), kSceneWatchdog), std::optional(QStringList()));
    expectMatching(readAll(), scene.changes);
    ASSERT_TRUE(engine.active().has_value());
    // One entry per setting, and each must be marked completed once begin returns.
    ASSERT_EQ(engine.active()->entries.size(), 13u);
    for (const SceneEntry &entry : engine.active()->entries) EXPECT_TRUE(entry.completed) << entry.key.rawValue().toStdString();
    EXPECT_EQ(engine.active()->entries[1].context, QStringLiteral("1:1552:41237:4251086178"));
    EXPECT_EQ(engine.active()->entries[7].context, QStringLiteral("adapter"));
    EXPECT_EQ(engine.active()->entries[8].context, QStringLiteral("48"));
    // The journal file exists while the scene is active and must be gone after restore (see the
    // check further down).
    EXPECT_TRUE(QFileInfo::exists(journalPath));

    // A refresh while the scene runs: only the key the user changed is noticed.
    setBrightnessByHand(0.7);
    // Each value read back is fed to observe, and every call must resolve to true.
    for (const auto &[key, value] : readAll()) EXPECT_TRUE(await(engine.observe(key, value)));
    for (const SceneEntry &entry : engine.active()->entries) EXPECT_EQ(entry.manual, entry.key == SettingKey::brightness) << entry.key.rawValue().toStdString();

    // After restore no scene is active and the journal file has been deleted. Brightness keeps the
    // user's 0.7 instead of going back to its before value.
    EXPECT_EQ(await(engine.restore(), kSceneWatchdog), std::optional(QStringList()));
    EXPECT_FALSE(engine.active().has_value());
    EXPECT_FALSE(QFileInfo::exists(journalPath));
    SettingChanges expected = before;
    expected.insert_or_assign(SettingKey::brightness, SettingValue::level(0.7));
    expectMatching(readAll(), expected);
    // Restore must leave no assertion held on the host.
    EXPECT_TRUE(host->heldAssertions().empty());
}

} // namespace
