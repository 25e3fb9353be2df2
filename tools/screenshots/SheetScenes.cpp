// The sheets, each as its window shows it, in every state of its table: the four panels,
// the action detail by the state of its setting, keep-awake, the Do Not Disturb set-up, devices and
// disks. Every scene has a simulated Mac of its own whose settings live in memory; a state with an
// operation in flight is drawn by starting the operation in the scene's last step.

#include "Scenes.h"
#include "SimulatedMac.h"

#include "core/Error.h"
#include "platform/sim/SimHost.h"
#include "platform/sim/StateStore.h"
#include "ui/components/CheckBox.h"
#include "ui/components/Switch.h"
#include "ui/sheets/ActionDetailSheet.h"
#include "ui/sheets/AwakeDetailSheet.h"
#include "ui/sheets/DevicesSheet.h"
#include "ui/sheets/DisksSheet.h"
#include "ui/sheets/RouteSheet.h"

#include <QJsonArray>
#include <QPushButton>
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

} // namespace

} // namespace screenshots
