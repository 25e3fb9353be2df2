#include "services/AdvancedDisplayService.h"

#include "core/Error.h"
#include "platform/Host.h"
#include "services/CommandRunner.h"

#include <QRegularExpression>

#include <array>
#include <cstddef>
#include <span>

namespace vantermoor {

namespace {

const QString kNightClass = QStringLiteral("CBBlueLightClient");
const QString kToneClass = QStringLiteral("CBTrueToneClient");
const QString kWindowManager = QStringLiteral("com.apple.WindowManager");
const QString kSpaces = QStringLiteral("com.apple.spaces");
const QString kStageEnabled = QStringLiteral("GloballyEnabled");
const QString kDefaults = QStringLiteral("/usr/bin/defaults");
const QString kSetEnabled = QStringLiteral("setEnabled:");

const QString kLayoutDiffers = QStringLiteral("当前系统的显示颜色接口与已验证布局不同，此项暂不可用");
const QString kNotReached = QStringLiteral("切换后的真实状态未达到目标，请刷新后重试");

// The Night Shift status structure, with structure names stripped and every one-byte Boolean
// written "b": three flags, a mode, a schedule of two times, a 64-bit word and one more flag.
const QString kStatusLayout = QStringLiteral("^{bbbi{{ii}{ii}}Qb}");
// The buffer handed to the status call: larger than the structure, so a bigger one never
// overruns it. Only byte 1 (enabled) and byte 32 (available) are read.
constexpr std::size_t kStatusBufferSize = 64;
constexpr std::size_t kEnabledByte = 1;
constexpr std::size_t kAvailableByte = 32;

bool isOneByteBoolean(const QString &encoding) {
    return encoding == QLatin1String("B") || encoding == QLatin1String("c") || encoding == QLatin1String("C");
}

// Structure names stripped ("{Name=" becomes "{"), then every Boolean or char encoding folded to "b".
QString normalisedLayout(QString encoding) {
    static const QRegularExpression structureName(QStringLiteral("\\{[^=]+=?"));
    encoding.replace(structureName, QStringLiteral("{"));
    encoding.replace(QLatin1Char('B'), QLatin1Char('b'));
    encoding.replace(QLatin1Char('c'), QLatin1Char('b'));
    encoding.replace(QLatin1Char('C'), QLatin1Char('b'));
    return encoding;
}

} // namespace

// One instance of a colour-client class. Every method is checked against the runtime right
// before each call; nothing found is kept between calls.
class RuntimeDisplayClient {
public:
    explicit RuntimeDisplayClient(std::unique_ptr<platform::RuntimeObject> object) : m_object(std::move(object)) {}

    struct NightStatus {
        bool enabled = false;
        bool available = false;
    };

    // The method answering the selector, with `arguments` arguments (the receiver and the
    // selector included) and a one-byte Boolean result.
    platform::RuntimeMethod checkedMethod(const QString &selector, unsigned arguments) {
        if (!m_object->respondsToSelector(selector)) throw VantermoorError(kLayoutDiffers);
        const auto method = m_object->instanceMethod(selector);
        if (!method || method->argumentCount != arguments || !isOneByteBoolean(method->returnType)) throw VantermoorError(kLayoutDiffers);
        return *method;
    }

    // A getter without parameters ("supported", "available", "enabled").
    bool guardedBoolean(const QString &selector) {
        checkedMethod(selector, 2);
        return m_object->call(selector) != 0;
    }

    NightStatus nightStatus() {
        static const QString selector = QStringLiteral("getBlueLightStatus:");
        const auto argument = checkedMethod(selector, 3).argumentType(2);
        if (!argument || normalisedLayout(*argument) != kStatusLayout) throw VantermoorError(kLayoutDiffers);
        std::array<std::byte, kStatusBufferSize> buffer{};
        if (m_object->call(selector, std::span<std::byte>(buffer)) == 0) throw VantermoorError(QStringLiteral("无法读取当前夜览状态"));
        return {buffer[kEnabledByte] != std::byte{0}, buffer[kAvailableByte] != std::byte{0}};
    }

    // Calls a setter of one Boolean parameter; whether it reported success.
    bool setBoolean(const QString &selector, bool value) {
        const auto argument = checkedMethod(selector, 3).argumentType(2);
        if (!argument || !isOneByteBoolean(*argument)) throw VantermoorError(kLayoutDiffers);
        return m_object->call(selector, std::uint8_t{value ? std::uint8_t{1} : std::uint8_t{0}}) != 0;
    }

private:
    std::unique_ptr<platform::RuntimeObject> m_object;
};

AdvancedDisplayService::AdvancedDisplayService(platform::Host &host, Pause pause, double toolTimeout)
    : m_host(host), m_pause(std::move(pause)), m_toolTimeout(toolTimeout) {}

AdvancedDisplayService::~AdvancedDisplayService() = default;

// MARK: - Night Shift and True Tone

RuntimeDisplayClient &AdvancedDisplayService::client(const QString &className) {
    if (!m_brightnessLoaded) {
        m_brightness = m_host.libraries().open(platform::library::kCoreBrightness);
        m_brightnessLoaded = m_brightness != nullptr;
    }
    if (!*m_brightnessLoaded) throw VantermoorError(QStringLiteral("当前系统未提供显示颜色控制接口"));
    std::unique_ptr<RuntimeDisplayClient> &kept = className == kNightClass ? m_nightClient : m_toneClient;
    if (!kept) {
        // A class that is missing now is looked for again at the next request.
        auto object = m_host.objectRuntime().instantiate(className);
        if (!object) throw VantermoorError(QStringLiteral("当前系统未提供所需的显示颜色控制能力"));
        kept = std::make_unique<RuntimeDisplayClient>(std::move(object));
    }
    return *kept;
}

bool AdvancedDisplayService::readNight() {
    RuntimeDisplayClient &night = client(kNightClass);
    if (!night.guardedBoolean(QStringLiteral("supported"))) throw VantermoorError(QStringLiteral("当前 Mac 或显示器不支持夜览"));
    const auto status = night.nightStatus();
    if (!status.available) throw VantermoorError(QStringLiteral("当前显示器的夜览暂不可用，可能受显示模式或连接方式限制"));
    return status.enabled;
}

bool AdvancedDisplayService::readTrueTone() {
    RuntimeDisplayClient &tone = client(kToneClass);
    if (!tone.guardedBoolean(QStringLiteral("supported"))) throw VantermoorError(QStringLiteral("当前 Mac 或显示器不支持原彩显示"));
    if (!tone.guardedBoolean(QStringLiteral("available"))) throw VantermoorError(QStringLiteral("当前显示器的原彩显示暂不可用，请检查显示模式或连接方式"));
    return tone.guardedBoolean(QStringLiteral("enabled"));
}

bool AdvancedDisplayService::readColour(const QString &className) { return className == kNightClass ? readNight() : readTrueTone(); }

QCoro::Task<> AdvancedDisplayService::setNight(bool on) {
    return switchColour(kNightClass, on, QStringLiteral("系统拒绝切换夜览，请检查显示器或显示模式"), QStringLiteral("夜览"));
}

QCoro::Task<> AdvancedDisplayService::setTrueTone(bool on) {
    return switchColour(kToneClass, on, QStringLiteral("系统拒绝切换原彩显示"), QStringLiteral("原彩显示"));
}

QCoro::Task<> AdvancedDisplayService::switchColour(QString className, bool on, QString refusal, QString name) {
    // The setting must be readable now; the switch is sent even when it already shows the target.
    readColour(className);
    if (!client(className).setBoolean(kSetEnabled, on)) throw VantermoorError(refusal);
    std::function<bool()> read = [this, className] { return readColour(className); };
    co_await confirm(std::move(read), on, std::move(name));
}

QCoro::Task<> AdvancedDisplayService::confirm(std::function<bool()> read, bool target, QString name) {
    for (int count = 1;; ++count) {
        // Every read is a full one: a setting that became unreadable ends the change with its reason.
        if (read() == target) co_return;
        co_await m_pause(kConfirmationPause);
        if (count == kConfirmationReads) throw VantermoorError(name + kNotReached);
    }
}

// MARK: - Stage Manager and widgets

bool AdvancedDisplayService::windowManagerBoolean(const QString &key) {
    platform::PreferenceDomains &preferences = m_host.preferenceDomains();
    if (!preferences.synchronize(kWindowManager)) throw VantermoorError(QStringLiteral("无法同步系统桌面设置，请稍后重试"));
    const auto value = preferences.copyValue(kWindowManager, key);
    const std::optional<double> number = value ? value->number() : std::nullopt;
    if (number != 0.0 && number != 1.0) {
        throw VantermoorError(QStringLiteral("系统尚未提供此桌面设置的可读取状态，请先在系统设置 → 桌面与程序坞中设置一次"));
    }
    return *number == 1.0;
}

// The widget key of the current desktop mode: with Stage Manager on, its own key.
QString AdvancedDisplayService::widgetsKey() {
    return windowManagerBoolean(kStageEnabled) ? QStringLiteral("StageManagerHideWidgets") : QStringLiteral("StandardHideWidgets");
}

bool AdvancedDisplayService::readStage() { return windowManagerBoolean(kStageEnabled); }

bool AdvancedDisplayService::readWidgetsHidden() { return windowManagerBoolean(widgetsKey()); }

QCoro::Task<> AdvancedDisplayService::setStage(bool on) {
    if (on) {
        // Stage Manager needs a space per display; the system's answer to the synchronisation
        // does not matter, only a value that plainly says the displays share one space.
        platform::PreferenceDomains &preferences = m_host.preferenceDomains();
        preferences.synchronize(kSpaces);
        const auto spans = preferences.copyValue(kSpaces, QStringLiteral("spans-displays"));
        if (spans && spans->boolValue() == true) {
            throw VantermoorError(QStringLiteral("台前调度需要在系统设置 → 桌面与程序坞 → 调度中心中开启“显示器具有单独的空间”，并按系统要求重新登录"));
        }
    }
    co_await writeWindowManager(kStageEnabled, on, QStringLiteral("台前调度"));
}

QCoro::Task<> AdvancedDisplayService::setWidgetsHidden(bool hidden) {
    const QString key = widgetsKey();
    co_await writeWindowManager(key, hidden, QStringLiteral("桌面小组件"));
    // Written for the mode that was current; if the mode changed meanwhile, the value stays
    // written for the old mode and the user is told to read again.
    if (widgetsKey() != key) throw VantermoorError(QStringLiteral("桌面模式在操作中发生变化，请重新读取小组件状态"));
}

QCoro::Task<> AdvancedDisplayService::writeWindowManager(QString key, bool enabled, QString name) {
    windowManagerBoolean(key);
    if (m_host.preferenceDomains().isForced(kWindowManager, key)) throw VantermoorError(name + QStringLiteral("由设备管理策略控制，无法修改"));

    const QString target = enabled ? QStringLiteral("true") : QStringLiteral("false");
    QCoro::Task<QString> write =
        CommandRunner::run(kDefaults, {QStringLiteral("write"), kWindowManager, key, QStringLiteral("-bool"), target}, m_toolTimeout);
    const QString written = co_await write;
    Q_UNUSED(written);
    QCoro::Task<QString> readBack = CommandRunner::run(kDefaults, {QStringLiteral("read"), kWindowManager, key}, m_toolTimeout);
    const QString shown = co_await readBack;
    if (shown != (enabled ? QStringLiteral("1") : QStringLiteral("0"))) throw VantermoorError(name + QStringLiteral("的系统设置回读未能确认"));

    std::function<bool()> read = [this, key] { return windowManagerBoolean(key); };
    co_await confirm(std::move(read), enabled, std::move(name));
}

} // namespace vantermoor
