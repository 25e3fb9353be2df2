// The sheets, each as its window shows it, in every state of its table: the four panels,
// the action detail by the state of its setting, keep-awake, the Do Not Disturb set-up, devices,
// disks, the Trash, the Xcode caches, energy modes, the resolution preview and the scene editor.
// Every scene has a simulated Mac of its own whose settings live in memory; a state with an
// operation in flight is drawn by holding the tool it runs or by starting the operation in the
// scene's last step.

#include "Scenes.h"
#include "SimulatedMac.h"

#include "core/Error.h"
#include "platform/sim/SimHost.h"
#include "platform/sim/StateStore.h"
#include "services/CommandRunner.h"
#include "ui/components/CheckBox.h"
#include "ui/components/ChoiceChip.h"
#include "ui/components/SearchInput.h"
#include "ui/components/Switch.h"
#include "ui/sheets/ActionDetailSheet.h"
#include "ui/sheets/AwakeDetailSheet.h"
#include "ui/sheets/CacheCleanupSheet.h"
#include "ui/sheets/ChoiceRow.h"
#include "ui/sheets/DevicesSheet.h"
#include "ui/sheets/DisksSheet.h"
#include "ui/sheets/EnergySheet.h"
#include "ui/sheets/ResolutionSheet.h"
#include "ui/sheets/RouteSheet.h"
#include "ui/sheets/SceneEditor.h"
#include "ui/sheets/TrashSheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <coroutine>
#include <map>
#include <memory>

using namespace vantermoor;
using namespace vantermoor::ui;

namespace screenshots {

namespace {

// The settings of a scene's Mac, in memory: every read answers at once with the value set (all
// off, brightness at half) or fails with the reason set. A scene may hold the reads or the writes:
// they then wait until the run ends, in flight while the scene is drawn.
class SceneSettings final : public SettingsGateway {
public:
    SceneSettings() {
        for (const SettingKey key : SettingKey::allCases()) {
            m_values.insert_or_assign(key, key == SettingKey::brightness ? SettingValue::level(0.5) : SettingValue::toggle(false));
        }
    }

    void set(SettingKey key, SettingValue value) { m_values.insert_or_assign(key, value); }
    void fail(SettingKey key, QString reason) { m_failures.insert_or_assign(key, std::move(reason)); }
    void holdReads() { m_holdReads = true; }
    void holdWrites() { m_holdWrites = true; }
    // Lets every held call go on.
    void releaseHeld() {
        m_holdReads = m_holdWrites = false;
        const std::vector<std::coroutine_handle<>> held = std::exchange(m_held, {});
        for (const std::coroutine_handle<> handle : held) handle.resume();
    }

    QCoro::Task<SettingValue> read(SettingKey key) override {
        if (m_holdReads) co_await Hold{this};
        if (const auto failure = m_failures.find(key); failure != m_failures.end()) throw VantermoorError(failure->second);
        co_return m_values.at(key);
    }
    QCoro::Task<void> write(SettingKey key, SettingValue value) override {
        if (m_holdWrites) co_await Hold{this};
        m_values.insert_or_assign(key, value);
    }

private:
    struct Hold {
        SceneSettings *settings;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { settings->m_held.push_back(handle); }
        void await_resume() const noexcept {}
    };

    std::map<SettingKey, SettingValue, RawValueOrder> m_values;
    std::map<SettingKey, QString, RawValueOrder> m_failures;
    bool m_holdReads = false;
    bool m_holdWrites = false;
    std::vector<std::coroutine_handle<>> m_held;
};

// 9 May 2026, a little after six in the morning (UTC): the clock of every sheet scene.
constexpr Date kNow = 800000000;

// A simulated Mac of the scene's own, its settings in memory and its clock standing still.
struct SheetMac {
    SimulatedMac &mac;
    std::shared_ptr<SceneSettings> settings;

    AppModel &model() const { return mac.model(); }
    platform::sim::SimHost &host() const { return mac.host(); }
};

SheetMac freshMac() {
    auto settings = std::make_shared<SceneSettings>();
    AppModelOptions options;
    options.settings = settings;
    options.now = [] { return kNow; };
    SimulatedMac &mac = SimulatedMac::fresh(std::move(options));
    mac.whenReleased([settings] { settings->releaseHeld(); });
    return {mac, settings};
}

// The model's settings read, as a window being shown reads them.
void readSettings(const SheetMac &mac) { runToEnd(mac.model().refresh(true)); }

// The sheet the model shows once `route` is presented, as the scene: the scene follows the sheet's
// height as the sheet follows its content.
RouteSheet *present(const SheetMac &mac, SheetRoute route) {
    mac.model().present(route);
    return new RouteSheet(mac.model(), *mac.model().sheet());
}

QWidget *sceneOf(RouteSheet *sheet) {
    auto *scene = new QWidget();
    auto *layout = new QVBoxLayout(scene);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet);
    return scene;
}

template <typename Sheet>
Sheet *contentOf(RouteSheet *sheet) {
    return qobject_cast<Sheet *>(sheet->content());
}

void setState(const SheetMac &mac, const QStringList &path, const QJsonValue &value) {
    mac.host().store().update([&](QJsonObject &state) { platform::sim::setValueAt(state, path, value); });
}

const QStringList kVolumes{QStringLiteral("workspace"), QStringLiteral("volumes")};
const QStringList kBluetoothDevices{QStringLiteral("bluetooth"), QStringLiteral("devices")};

// A second removable volume, whose name has an ampersand.
void plugInSecondVolume(const SheetMac &mac) {
    mac.host().store().update([](QJsonObject &state) {
        QJsonArray volumes = platform::sim::arrayAt(state, kVolumes);
        volumes.append(QJsonObject{{QStringLiteral("path"), QStringLiteral("/Volumes/Tom & Jerry")},
                                   {QStringLiteral("name"), QStringLiteral("Tom & Jerry")},
                                   {QStringLiteral("ejectable"), true},
                                   {QStringLiteral("internal"), false},
                                   {QStringLiteral("hidden"), false}});
        platform::sim::setValueAt(state, kVolumes, volumes);
    });
}

void loadBluetooth(const SheetMac &mac) {
    mac.model().loadBluetooth(false);
    spinUntil([&] { return !mac.model().busy().contains(QStringLiteral("bluetooth-list")); });
}

// MARK: The four panels

const SceneRegistration replaceScene{QStringLiteral("sheet-replaceScene"), 520, [] {
    const SheetMac mac = freshMac();
    return sceneOf(present(mac, SheetRoute::replaceScene(QStringLiteral("meeting"))));
}};

const SceneRegistration clipboard{QStringLiteral("sheet-confirmClipboard"), 520, [] {
    const SheetMac mac = freshMac();
    return sceneOf(present(mac, SheetRoute::confirmClipboard()));
}};

QWidget *permission(const QString &action) {
    const SheetMac mac = freshMac();
    // Not trusted: asking for the action presents the panel.
    mac.model().run(action);
    return sceneOf(new RouteSheet(mac.model(), *mac.model().sheet()));
}

const SceneRegistration permissionCleaning{QStringLiteral("sheet-cleanPermission-screen"), 520, [] { return permission(QStringLiteral("clean")); }};
const SceneRegistration permissionKeyboard{QStringLiteral("sheet-cleanPermission-keyboard"), 520,
                                           [] { return permission(QStringLiteral("keyboard")); }};

const SceneRegistration help{QStringLiteral("sheet-help"), 520, [] {
    const SheetMac mac = freshMac();
    return sceneOf(present(mac, SheetRoute::help()));
}};

// MARK: Action detail

// The detail of `id` once the settings were read, after `arrange` shaped them.
QWidget *detail(const QString &id, const std::function<void(const SheetMac &)> &arrange = {}) {
    const SheetMac mac = freshMac();
    if (arrange) arrange(mac);
    readSettings(mac);
    return sceneOf(present(mac, SheetRoute::detail(id)));
}

const SceneRegistration detailOn{QStringLiteral("sheet-detail-dark-on"), 520,
                                 [] { return detail(QStringLiteral("dark"), [](const SheetMac &mac) { mac.settings->set(SettingKey::dark, SettingValue::toggle(true)); }); }};
const SceneRegistration detailOff{QStringLiteral("sheet-detail-dark-off"), 520, [] { return detail(QStringLiteral("dark")); }};
const SceneRegistration detailUnavailable{QStringLiteral("sheet-detail-night-unavailable"), 520, [] {
    return detail(QStringLiteral("night"),
                  [](const SheetMac &mac) { mac.settings->fail(SettingKey::night, QStringLiteral("当前显示器的夜览暂不可用，可能受显示模式或连接方式限制")); });
}};
const SceneRegistration detailLevel{QStringLiteral("sheet-detail-truetone-level"), 520, [] {
    return detail(QStringLiteral("truetone"), [](const SheetMac &mac) { mac.settings->set(SettingKey::truetone, SettingValue::level(0.5)); });
}};
const SceneRegistration detailReading{QStringLiteral("sheet-detail-dark-reading"), 520, [] {
    const SheetMac mac = freshMac();
    // The first read is still on its way.
    mac.settings->holdReads();
    return sceneOf(present(mac, SheetRoute::detail(QStringLiteral("dark"))));
}};
const SceneRegistration detailBusy{QStringLiteral("sheet-detail-mic-busy"), 520, [] {
    const SheetMac mac = freshMac();
    readSettings(mac);
    RouteSheet *sheet = present(mac, SheetRoute::detail(QStringLiteral("mic")));
    // The switch clicked: the write is in flight.
    lastStep(sheet, [mac, sheet] {
        mac.settings->holdWrites();
        contentOf<ActionDetailSheet>(sheet)->toggleSwitch()->click();
    });
    return sceneOf(sheet);
}};
const SceneRegistration detailAction{QStringLiteral("sheet-detail-lock-action"), 520, [] { return detail(QStringLiteral("lock")); }};
const SceneRegistration detailDoNotDisturb{QStringLiteral("sheet-detail-dnd-missing"), 520, [] { return detail(QStringLiteral("dnd")); }};

// MARK: Keep-awake

const SceneRegistration awakeReading{QStringLiteral("sheet-detail-awake-reading"), 520, [] {
    const SheetMac mac = freshMac();
    mac.settings->holdReads();
    return sceneOf(present(mac, SheetRoute::detail(QStringLiteral("awake"))));
}};
const SceneRegistration awakeOff{QStringLiteral("sheet-detail-awake-off"), 520, [] { return detail(QStringLiteral("awake")); }};
const SceneRegistration awakeOn{QStringLiteral("sheet-detail-awake-on"), 520, [] {
    return detail(QStringLiteral("awake"), [](const SheetMac &mac) { runToEnd(mac.model().keepAwake(0)); });
}};
const SceneRegistration awakeTimed{QStringLiteral("sheet-detail-awake-timed"), 520, [] {
    return detail(QStringLiteral("awake"), [](const SheetMac &mac) { runToEnd(mac.model().keepAwake(45)); });
}};
const SceneRegistration awakeBusy{QStringLiteral("sheet-detail-awake-busy"), 520, [] {
    const SheetMac mac = freshMac();
    readSettings(mac);
    RouteSheet *sheet = present(mac, SheetRoute::detail(QStringLiteral("awake")));
    // An hour chosen and applied: keep-awake is being switched on.
    lastStep(sheet, [mac, sheet] {
        AwakeDetailSheet *awake = contentOf<ActionDetailSheet>(sheet)->awakeSheet();
        awake->select(60);
        mac.settings->holdWrites();
        awake->primaryButton()->click();
    });
    return sceneOf(sheet);
}};

// MARK: Do Not Disturb set-up

QWidget *setup(bool installed, bool on) {
    const SheetMac mac = freshMac();
    if (installed) mac.model().gateway().focus().openInstaller();
    mac.settings->set(SettingKey::dnd, SettingValue::toggle(on));
    readSettings(mac);
    return sceneOf(present(mac, SheetRoute::focusInstall()));
}

const SceneRegistration setupMissing{QStringLiteral("sheet-focusInstall-missing"), 520, [] { return setup(false, false); }};
const SceneRegistration setupInstalled{QStringLiteral("sheet-focusInstall-installed"), 520, [] { return setup(true, false); }};
const SceneRegistration setupInstalledOn{QStringLiteral("sheet-focusInstall-installed-on"), 520, [] { return setup(true, true); }};

// MARK: Devices

const SceneRegistration devicesNotRequested{QStringLiteral("sheet-devices-notRequested"), 520, [] {
    const SheetMac mac = freshMac();
    return sceneOf(present(mac, SheetRoute::devices()));
}};
const SceneRegistration devicesLoading{QStringLiteral("sheet-devices-loading"), 520, [] {
    const SheetMac mac = freshMac();
    RouteSheet *sheet = present(mac, SheetRoute::devices());
    lastStep(sheet, [sheet] { contentOf<DevicesSheet>(sheet)->showBluetoothButton()->click(); });
    return sceneOf(sheet);
}};
const SceneRegistration devicesList{QStringLiteral("sheet-devices-list"), 520, [] {
    const SheetMac mac = freshMac();
    loadBluetooth(mac);
    return sceneOf(present(mac, SheetRoute::devices()));
}};
const SceneRegistration devicesNoneFound{QStringLiteral("sheet-devices-noneFound"), 520, [] {
    const SheetMac mac = freshMac();
    setState(mac, kBluetoothDevices, QJsonArray());
    loadBluetooth(mac);
    return sceneOf(present(mac, SheetRoute::devices()));
}};
const SceneRegistration devicesDenied{QStringLiteral("sheet-devices-denied"), 520, [] {
    const SheetMac mac = freshMac();
    setState(mac, {QStringLiteral("bluetooth"), QStringLiteral("authorization")}, QStringLiteral("denied"));
    // Asked for without access: the banner says why, in the sheet's feedback bar.
    mac.model().loadBluetooth(true);
    return sceneOf(present(mac, SheetRoute::devices()));
}};
const SceneRegistration devicesNoOutputs{QStringLiteral("sheet-devices-noOutputs"), 520, [] {
    const SheetMac mac = freshMac();
    setState(mac, {QStringLiteral("audio"), QStringLiteral("devices")}, QJsonArray());
    return sceneOf(present(mac, SheetRoute::devices()));
}};

// MARK: Disks

const SceneRegistration disksEmpty{QStringLiteral("sheet-disks-empty"), 520, [] {
    const SheetMac mac = freshMac();
    setState(mac, kVolumes, QJsonArray());
    return sceneOf(present(mac, SheetRoute::disks()));
}};
const SceneRegistration disksChoosing{QStringLiteral("sheet-disks-choosing"), 520, [] {
    const SheetMac mac = freshMac();
    plugInSecondVolume(mac);
    RouteSheet *sheet = present(mac, SheetRoute::disks());
    // The second volume ticked once the sheet has listed the volumes.
    beforeDrawing(sheet, [sheet] { contentOf<DisksSheet>(sheet)->volumeRows().last()->click(); });
    return sceneOf(sheet);
}};
const SceneRegistration disksEjecting{QStringLiteral("sheet-disks-ejecting"), 520, [] {
    const SheetMac mac = freshMac();
    plugInSecondVolume(mac);
    RouteSheet *sheet = present(mac, SheetRoute::disks());
    // Both ticked and ejected: the ticks go at once, the eject runs once the scene is drawn.
    lastStep(sheet, [sheet] {
        DisksSheet *disks = contentOf<DisksSheet>(sheet);
        for (CheckBox *box : disks->volumeRows()) box->click();
        disks->ejectButton()->click();
    });
    return sceneOf(sheet);
}};

// MARK: Held tools

// The next run of the tool with those first arguments never ends by itself: what runs it is in
// flight while the scene is drawn, and is let go when the run ends.
void holdTool(const SheetMac &mac, const QString &tool, const QStringList &arguments) {
    platform::sim::ToolFault fault;
    fault.tool = tool;
    fault.arguments = arguments;
    fault.hang = true;
    fault.times = 1;
    mac.host().scriptToolFault(fault);
    mac.mac.whenReleased([] { CommandRunner::cancelAll(); });
}

// The next run of the tool ends with status 1 after printing `errorOutput`.
void failTool(const SheetMac &mac, const QString &tool, const QString &errorOutput) {
    platform::sim::ToolFault fault;
    fault.tool = tool;
    fault.exitStatus = 1;
    fault.errorOutput = errorOutput;
    fault.times = 1;
    mac.host().scriptToolFault(fault);
}

void writeFile(const QString &path, qsizetype bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(bytes, 'x'));
}

// MARK: Trash

RouteSheet *trashSheet(const SheetMac &mac) {
    writeFile(mac.model().cleanup().trashFolder() + QStringLiteral("/季度报告.pdf"), 40000);
    return present(mac, SheetRoute::trash());
}

const SceneRegistration trashReviewing{QStringLiteral("sheet-trash-reviewing"), 520, [] { return sceneOf(trashSheet(freshMac())); }};
const SceneRegistration trashConfirmed{QStringLiteral("sheet-trash-confirmed"), 520, [] {
    RouteSheet *sheet = trashSheet(freshMac());
    contentOf<TrashSheet>(sheet)->confirmBox()->click();
    return sceneOf(sheet);
}};
const SceneRegistration trashEmptying{QStringLiteral("sheet-trash-emptying"), 520, [] {
    const SheetMac mac = freshMac();
    RouteSheet *sheet = trashSheet(mac);
    // The Finder takes its time.
    holdTool(mac, QStringLiteral("osascript"), {});
    lastStep(sheet, [sheet] {
        TrashSheet *trash = contentOf<TrashSheet>(sheet);
        trash->confirmBox()->click();
        trash->emptyButton()->click();
    });
    return sceneOf(sheet);
}};
const SceneRegistration trashFailed{QStringLiteral("sheet-trash-failed"), 520, [] {
    const SheetMac mac = freshMac();
    RouteSheet *sheet = trashSheet(mac);
    failTool(mac, QStringLiteral("osascript"), QStringLiteral("0:40: execution error: Not authorized to send Apple events to Finder. (-1743)\n"));
    TrashSheet *trash = contentOf<TrashSheet>(sheet);
    trash->confirmBox()->click();
    trash->emptyButton()->click();
    spinUntil([trash] { return !trash->isWorking(); });
    return sceneOf(sheet);
}};

// MARK: Xcode caches

// A home with the caches of two projects (one with an ampersand in its name), the module cache
// and Xcode's own cache.
void writeCaches(const SheetMac &mac) {
    const QString derivedData = mac.host().userFolders().home() + QStringLiteral("/Library/Developer/Xcode/DerivedData");
    writeFile(derivedData + QStringLiteral("/青禾小舟-fhkqzjdwmbcxpsgnralvoetyiu/Build/Products/Debug/app.o"), 186'000'000);
    writeFile(derivedData + QStringLiteral("/青禾小舟-fhkqzjdwmbcxpsgnralvoetyiu/Index.noindex/DataStore/v5"), 42'000'000);
    writeFile(derivedData + QStringLiteral("/Tom & Jerry-bqwertyuiopasdfghjklzxcvbnm/Build/Intermediates.noindex/a.o"), 9'400'000);
    writeFile(derivedData + QStringLiteral("/ModuleCache.noindex/Foundation.pcm"), 1'260'000'000);
    writeFile(mac.host().userFolders().home() + QStringLiteral("/Library/Caches/com.apple.dt.Xcode/fsCachedData/1"), 3'800'000);
}

// The cache sheet once its first scan has ended.
RouteSheet *scannedCaches(const SheetMac &mac, const std::function<void(CacheCleanupSheet *)> &then = {}) {
    RouteSheet *sheet = present(mac, SheetRoute::caches());
    beforeDrawing(sheet, [sheet, then] {
        CacheCleanupSheet *caches = contentOf<CacheCleanupSheet>(sheet);
        spinUntil([caches] { return !caches->isScanning(); });
        if (then) then(caches);
    });
    return sheet;
}

void tickFirstTwo(CacheCleanupSheet *caches) {
    caches->rows().at(0)->checkBox()->click();
    caches->rows().at(2)->checkBox()->click();
}

// A DerivedData that is a file: the scan cannot list it.
void breakDerivedData(const SheetMac &mac) {
    writeFile(mac.host().userFolders().home() + QStringLiteral("/Library/Developer/Xcode/DerivedData"), 10);
}

const SceneRegistration cachesFirstScan{QStringLiteral("sheet-caches-firstScan"), 520, [] {
    const SheetMac mac = freshMac();
    breakDerivedData(mac);
    // The first scan failed; the next one is in flight while the scene is drawn.
    RouteSheet *sheet = scannedCaches(mac);
    lastStep(sheet, [sheet] { contentOf<CacheCleanupSheet>(sheet)->scan(); });
    return sceneOf(sheet);
}};
const SceneRegistration cachesScanFailed{QStringLiteral("sheet-caches-scanFailed"), 520, [] {
    const SheetMac mac = freshMac();
    breakDerivedData(mac);
    return sceneOf(scannedCaches(mac));
}};
const SceneRegistration cachesNothing{QStringLiteral("sheet-caches-nothingFound"), 520, [] { return sceneOf(scannedCaches(freshMac())); }};
const SceneRegistration cachesListed{QStringLiteral("sheet-caches-listed"), 520, [] {
    const SheetMac mac = freshMac();
    writeCaches(mac);
    return sceneOf(scannedCaches(mac));
}};
const SceneRegistration cachesSelected{QStringLiteral("sheet-caches-selected"), 520, [] {
    const SheetMac mac = freshMac();
    writeCaches(mac);
    return sceneOf(scannedCaches(mac, tickFirstTwo));
}};
const SceneRegistration cachesConfirmed{QStringLiteral("sheet-caches-confirmed"), 520, [] {
    const SheetMac mac = freshMac();
    writeCaches(mac);
    return sceneOf(scannedCaches(mac, [](CacheCleanupSheet *caches) {
        tickFirstTwo(caches);
        caches->confirmBox()->click();
    }));
}};
const SceneRegistration cachesRescanning{QStringLiteral("sheet-caches-rescanning"), 520, [] {
    const SheetMac mac = freshMac();
    writeCaches(mac);
    RouteSheet *sheet = scannedCaches(mac, tickFirstTwo);
    lastStep(sheet, [sheet] { contentOf<CacheCleanupSheet>(sheet)->rescanButton()->click(); });
    return sceneOf(sheet);
}};
const SceneRegistration cachesMoving{QStringLiteral("sheet-caches-moving"), 520, [] {
    const SheetMac mac = freshMac();
    writeCaches(mac);
    RouteSheet *sheet = scannedCaches(mac, [](CacheCleanupSheet *caches) {
        tickFirstTwo(caches);
        caches->confirmBox()->click();
    });
    lastStep(sheet, [sheet] { contentOf<CacheCleanupSheet>(sheet)->moveButton()->click(); });
    return sceneOf(sheet);
}};
const SceneRegistration cachesXcodeRunning{QStringLiteral("sheet-caches-xcodeRunning"), 520, [] {
    const SheetMac mac = freshMac();
    writeCaches(mac);
    runToEnd(mac.host().workspace().openApplication(QStringLiteral("/Applications/Xcode.app")));
    return sceneOf(scannedCaches(mac, [](CacheCleanupSheet *caches) {
        tickFirstTwo(caches);
        caches->confirmBox()->click();
    }));
}};
const SceneRegistration cachesMoveFailed{QStringLiteral("sheet-caches-moveFailed"), 520, [] {
    const SheetMac mac = freshMac();
    writeCaches(mac);
    return sceneOf(scannedCaches(mac, [mac](CacheCleanupSheet *caches) {
        tickFirstTwo(caches);
        caches->confirmBox()->click();
        // The second folder is replaced after the scan.
        const QString replaced = caches->selectedItems().at(1).id();
        QDir().rename(replaced, replaced + QStringLiteral(".old"));
        QDir().mkpath(replaced);
        caches->moveButton()->click();
        spinUntil([caches] { return !caches->isMoving(); });
    }));
}};

// MARK: Energy modes

const QStringList kPowerSettings{QStringLiteral("power"), QStringLiteral("settings")};
const QStringList kPowerCapabilities{QStringLiteral("power"), QStringLiteral("capabilities")};

// The energy sheet once its first read has ended.
RouteSheet *readEnergy(const SheetMac &mac, const std::function<void(EnergySheet *)> &then = {}) {
    RouteSheet *sheet = present(mac, SheetRoute::energy());
    beforeDrawing(sheet, [sheet, then] {
        EnergySheet *energy = contentOf<EnergySheet>(sheet);
        spinUntil([energy] { return !energy->isReading(); });
        if (then) then(energy);
    });
    return sheet;
}

// A setting of one source's section of the power listing, replaced or added.
void setPowerValue(const SheetMac &mac, const QString &section, const QString &key, const QString &value) {
    mac.host().store().update([&](QJsonObject &state) {
        const QStringList path = kPowerSettings + QStringList{section};
        QJsonArray lines = platform::sim::arrayAt(state, path);
        for (qsizetype index = 0; index < lines.size(); ++index) {
            if (lines.at(index).toArray().at(0).toString() == key) lines.removeAt(index--);
        }
        if (!value.isEmpty()) lines.append(QJsonArray{key, value});
        platform::sim::setValueAt(state, path, lines);
    });
}

const SceneRegistration energyReading{QStringLiteral("sheet-energy-reading"), 520, [] {
    const SheetMac mac = freshMac();
    holdTool(mac, QStringLiteral("pmset"), {QStringLiteral("-g"), QStringLiteral("custom")});
    return sceneOf(present(mac, SheetRoute::energy()));
}};
const SceneRegistration energyUnreadable{QStringLiteral("sheet-energy-unreadable"), 520, [] {
    const SheetMac mac = freshMac();
    // No source offers an adjustable mode.
    setPowerValue(mac, QStringLiteral("Battery Power"), QStringLiteral("lowpowermode"), QString());
    setPowerValue(mac, QStringLiteral("AC Power"), QStringLiteral("lowpowermode"), QString());
    setPowerValue(mac, QStringLiteral("AC Power"), QStringLiteral("highpowermode"), QString());
    platform::sim::StateStore &store = mac.host().store();
    store.update([](QJsonObject &state) { platform::sim::setValueAt(state, kPowerCapabilities, QJsonObject()); });
    return sceneOf(readEnergy(mac));
}};
const SceneRegistration energyRead{QStringLiteral("sheet-energy-read"), 520, [] { return sceneOf(readEnergy(freshMac())); }};
const SceneRegistration energyPicked{QStringLiteral("sheet-energy-picked"), 520, [] {
    return sceneOf(readEnergy(freshMac(), [](EnergySheet *energy) { energy->modeRows().last()->click(); }));
}};
const SceneRegistration energyBattery{QStringLiteral("sheet-energy-battery-noHighPower"), 520, [] {
    const SheetMac mac = freshMac();
    // A Mac without high power, on its battery, its battery's mode unknown.
    setPowerValue(mac, QStringLiteral("AC Power"), QStringLiteral("highpowermode"), QString());
    setPowerValue(mac, QStringLiteral("Battery Power"), QStringLiteral("lowpowermode"), QStringLiteral("2"));
    mac.host().store().update([](QJsonObject &state) {
        QJsonObject capabilities = platform::sim::valueAt(state, kPowerCapabilities).toObject();
        capabilities.insert(QStringLiteral("AC Power"), capabilities.value(QStringLiteral("Battery Power")));
        platform::sim::setValueAt(state, kPowerCapabilities, capabilities);
    });
    mac.host().setProvidingPowerSource(QStringLiteral("Battery Power"));
    return sceneOf(readEnergy(mac, [](EnergySheet *energy) { energy->chooseSource(PowerSource::battery); }));
}};
const SceneRegistration energyWorking{QStringLiteral("sheet-energy-working"), 520, [] {
    const SheetMac mac = freshMac();
    RouteSheet *sheet = readEnergy(mac, [mac](EnergySheet *energy) {
        energy->modeRows().last()->click();
        // The write's first read of the settings never ends: no later tool of it runs on another
        // scene's Mac.
        holdTool(mac, QStringLiteral("pmset"), {QStringLiteral("-g"), QStringLiteral("custom")});
    });
    lastStep(sheet, [sheet] { contentOf<EnergySheet>(sheet)->applyButton()->click(); });
    return sceneOf(sheet);
}};
const SceneRegistration energyCancelled{QStringLiteral("sheet-energy-cancelled"), 520, [] {
    const SheetMac mac = freshMac();
    failTool(mac, QStringLiteral("osascript"), QStringLiteral("0:84: execution error: User canceled. (-128)\n"));
    return sceneOf(readEnergy(mac, [](EnergySheet *energy) {
        energy->modeRows().first()->click();
        energy->applyButton()->click();
        spinUntil([energy] { return !energy->isWorking(); });
    }));
}};

// MARK: Resolution

constexpr platform::DisplayID kExternalDisplay = 2;

const SceneRegistration resolutionChoosing{QStringLiteral("sheet-resolution-choosing"), 520, [] {
    const SheetMac mac = freshMac();
    RouteSheet *sheet = present(mac, SheetRoute::resolution());
    // Another mode of the built-in display picked.
    beforeDrawing(sheet, [sheet] { contentOf<ResolutionSheet>(sheet)->modeRows().at(2)->click(); });
    return sceneOf(sheet);
}};
const SceneRegistration resolutionAll{QStringLiteral("sheet-resolution-allModes"), 520, [] {
    const SheetMac mac = freshMac();
    RouteSheet *sheet = present(mac, SheetRoute::resolution());
    beforeDrawing(sheet, [sheet] {
        ResolutionSheet *resolution = contentOf<ResolutionSheet>(sheet);
        resolution->chooseDisplay(kExternalDisplay);
        resolution->showAllBox()->click();
        // The list's new rows laid out in it.
        spinUntil([resolution] { return resolution->modeRows().last()->y() > resolution->modeRows().first()->height(); });
    });
    return sceneOf(sheet);
}};
const SceneRegistration resolutionCounting{QStringLiteral("sheet-resolution-countingDown"), 520, [] {
    const SheetMac mac = freshMac();
    // The panel's menu chose a mode: previewed, and the sheet asks.
    mac.model().chooseResolution(kExternalDisplay, 203);
    return sceneOf(new RouteSheet(mac.model(), *mac.model().sheet()));
}};
const SceneRegistration resolutionRestoreFailed{QStringLiteral("sheet-resolution-restoreFailed"), 520, [] {
    const SheetMac mac = freshMac();
    mac.model().chooseResolution(kExternalDisplay, 203);
    mac.host().scriptCallFault(platform::sim::CallFault{QStringLiteral("displays.setMode"), QString::number(kExternalDisplay),
                                                        platform::sim::CallFaultKind::Fail, 0, 0, 1});
    mac.model().restoreResolution();
    return sceneOf(new RouteSheet(mac.model(), *mac.model().sheet()));
}};
const SceneRegistration resolutionMirrored{QStringLiteral("sheet-resolution-mirrored"), 520, [] {
    const SheetMac mac = freshMac();
    mac.host().store().update([](QJsonObject &state) {
        const QStringList path{QStringLiteral("displays"), QStringLiteral("list")};
        QJsonArray list = platform::sim::arrayAt(state, path);
        QJsonObject external = list.at(1).toObject();
        external.insert(QStringLiteral("mirrored"), true);
        list.replace(1, external);
        platform::sim::setValueAt(state, path, list);
    });
    RouteSheet *sheet = present(mac, SheetRoute::resolution());
    beforeDrawing(sheet, [sheet] { contentOf<ResolutionSheet>(sheet)->chooseDisplay(kExternalDisplay); });
    return sceneOf(sheet);
}};

// MARK: Scene editor

const SceneRegistration editorNew{QStringLiteral("sheet-scene-new"), 620, [] {
    const SheetMac mac = freshMac();
    return sceneOf(present(mac, SheetRoute::scene(std::nullopt)));
}};
const SceneRegistration editorExisting{QStringLiteral("sheet-scene-edit"), 620, [] {
    const SheetMac mac = freshMac();
    SceneDefinition reading = SceneDefinition::defaults()[2];
    reading.changes.insert_or_assign(SettingKey::brightness, SettingValue::level(0.57));
    reading.changes.insert_or_assign(SettingKey::night, SettingValue::toggle(false));
    reading.actions = {QStringLiteral("clipboard"), QStringLiteral("windows")};
    runToEnd(mac.model().saveScene(reading));
    RouteSheet *sheet = present(mac, SheetRoute::scene(reading.id));
    // Down to the display's settings and the brightness.
    beforeDrawing(sheet, [sheet] {
        QScrollArea *catalogue = static_cast<QScrollArea *>(contentOf<SceneEditor>(sheet)->catalogue());
        catalogue->verticalScrollBar()->setValue(catalogue->verticalScrollBar()->maximum());
    });
    return sceneOf(sheet);
}};
const SceneRegistration editorNoMatch{QStringLiteral("sheet-scene-noMatch"), 620, [] {
    const SheetMac mac = freshMac();
    RouteSheet *sheet = present(mac, SheetRoute::scene(std::nullopt));
    SceneEditor *editor = contentOf<SceneEditor>(sheet);
    editor->nameField()->setText(QStringLiteral("开始工作"));
    editor->setCategory(QStringLiteral("快捷操作"));
    editor->searchInput()->setText(QStringLiteral("蓝牙"));
    return sceneOf(sheet);
}};
const SceneRegistration editorFailed{QStringLiteral("sheet-scene-saveFailed"), 620, [] {
    const SheetMac mac = freshMac();
    // A folder where "Preferences.json" belongs.
    const QString file = mac.model().supportDirectory() + QStringLiteral("/Preferences.json");
    // Once the model's first save has landed: a later one would find the folder and say so too.
    spinUntil([file] { return QFileInfo(file).isFile(); });
    QFile::remove(file);
    QDir().mkpath(file + QStringLiteral("/inside"));
    mac.mac.whenReleased([file] { QDir(file).removeRecursively(); });
    RouteSheet *sheet = present(mac, SheetRoute::scene(std::nullopt));
    SceneEditor *editor = contentOf<SceneEditor>(sheet);
    editor->nameField()->setText(QStringLiteral("开始工作"));
    editor->row(QStringLiteral("dnd"))->checkBox()->click();
    editor->saveButton()->click();
    spinUntil([editor] { return !editor->error().isEmpty(); });
    return sceneOf(sheet);
}};

} // namespace

} // namespace screenshots
