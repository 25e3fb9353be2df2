// The advanced display service on the simulated Mac: Night Shift and True Tone through the
// colour clients, checked before every call; Stage Manager and widget hiding through the window
// manager's domain and the "defaults" tool; every change confirmed by polling, with the pauses
// counted instead of waited.

#include "services/AdvancedDisplayService.h"

#include "core/Error.h"
#include "platform/sim/SimHost.h"
#include "support/Async.h"
#include "support/Failure.h"
#include "support/PrintTo.h"
#include "support/SimHostFixture.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;

namespace {

// Client class names as stored in the simulated object runtime. With "/enabled" appended, they
// also name the targets of colour switch faults.
const QString kNight = QStringLiteral("CBBlueLightClient");
const QString kTone = QStringLiteral("CBTrueToneClient");
// The preference domain and key that Stage Manager is written to. Joined with a slash, they name
// the target of preference write faults.
const QString kWindowManager = QStringLiteral("com.apple.WindowManager");
const QString kStage = QStringLiteral("GloballyEnabled");
// Expected for every colour client whose method signature or status layout differs from the one
// the service accepts, whether the read or the set hit it.
const QString kLayout = QStringLiteral("当前系统的显示颜色接口与已验证布局不同，此项暂不可用");
// Expected when the Stage Manager key is absent, not 0 or 1, or not a Boolean. Reads and changes
// both read this key first, so both give this message.
const QString kUnreadableDesktop = QStringLiteral("系统尚未提供此桌面设置的可读取状态，请先在系统设置 → 桌面与程序坞中设置一次");

// A task that is already finished, handed back by every pause. A confirmation loop therefore never
// really waits; each pause is only recorded.
QCoro::Task<> noWait() { co_return; }

class AdvancedDisplayTest : public SimHostFixture {
protected:
    // The base fixture builds the simulated host first, and the service is built on it.
    void SetUp() override {
        SimHostFixture::SetUp();
        service = makeService(*host);
    }

    // The pause function records each requested delay, then calls onPause with the count so far. A
    // test can use this to change the host between two confirmation reads, for example right after
    // the second pause.
    std::unique_ptr<AdvancedDisplayService> makeService(Host &mac) {
        return std::make_unique<AdvancedDisplayService>(mac, [this](double seconds) {
            pauses.push_back(seconds);
            if (onPause) onPause(pauses.size());
            return noWait();
        });
    }

    // Status is always 0 for these faults. The reads and times counts go through to the host
    // unchanged.
    void fault(QString call, QString target, CallFaultKind kind, int reads = 0, int times = -1) {
        host->scriptCallFault(CallFault{std::move(call), std::move(target), kind, 0, reads, times});
    }
    // Each helper edits the simulated Mac's stored JSON state at a key path, inside one store
    // update.
    void setStored(const QStringList &path, const QJsonValue &value) {
        host->store().update([&](QJsonObject &state) { setValueAt(state, path, value); });
    }
    void removeStored(const QStringList &path) {
        host->store().update([&](QJsonObject &state) { removeValueAt(state, path); });
    }
    // Builds a path such as objectRuntime/classes/CBTrueToneClient/methods/available, where part
    // is either methods or values.
    QStringList classPath(const QString &className, const QString &part, const QString &name) {
        return {QStringLiteral("objectRuntime"), QStringLiteral("classes"), className, part, name};
    }
    void setMethod(const QString &className, const QString &selector, const QJsonValue &method) {
        setStored(classPath(className, QStringLiteral("methods"), selector), method);
    }
    void removeMethod(const QString &className, const QString &selector) { removeStored(classPath(className, QStringLiteral("methods"), selector)); }
    // Reads a stored method description so that a test can change one member and write the whole
    // object back.
    QJsonObject method(const QString &className, const QString &selector) {
        return valueAt(host->store().read(), classPath(className, QStringLiteral("methods"), selector)).toObject();
    }
    void setClassValue(const QString &className, const QString &key, bool value) {
        setStored(classPath(className, QStringLiteral("values"), key), value);
    }
    // Only runs of the defaults tool count here; runs of other tools are ignored.
    int defaultsRuns() {
        const auto runs = host->toolRuns();
        return static_cast<int>(std::count_if(runs.begin(), runs.end(), [](const ToolRun &run) { return run.tool == QLatin1String("defaults"); }));
    }

    // Every delay the service asked for, in order. Tests count confirmation reads by the size of
    // this list.
    std::vector<double> pauses;
    // An optional hook, called after each recorded pause with the number of pauses so far.
    std::function<void(std::size_t)> onPause;
    std::unique_ptr<AdvancedDisplayService> service;
};

// MARK: - Night Shift and True Tone

// One colour setting: its client class, how the service reads and sets it, and its messages.
struct ColourSetting {
    QString className;
    // These member pointers let one test body drive both colour settings, through either readNight
    // and setNight or readTrueTone and setTrueTone.
    bool (AdvancedDisplayService::*read)();
    QCoro::Task<> (AdvancedDisplayService::*set)(bool);
    QString name;
    // refusal is the message for a failed set call; unavailable is the message once the client
    // reports that it is not available.
    QString refusal;
    QString unavailable;
};

const std::vector<ColourSetting> &colourSettings() {
    // A function-local static, built on first use, so every loop over the settings sees the same
    // two rows.
    static const std::vector<ColourSetting> settings{
        {kNight, &AdvancedDisplayService::readNight, &AdvancedDisplayService::setNight, QStringLiteral("夜览"),
         QStringLiteral("系统拒绝切换夜览，请检查显示器或显示模式"), QStringLiteral("当前显示器的夜览暂不可用，可能受显示模式或连接方式限制")},
        {kTone, &AdvancedDisplayService::readTrueTone, &AdvancedDisplayService::setTrueTone, QStringLiteral("原彩显示"),
         QStringLiteral("系统拒绝切换原彩显示"), QStringLiteral("当前显示器的原彩显示暂不可用，请检查显示模式或连接方式")},
    };
    return settings;
}

TEST_F(AdvancedDisplayTest, ColourSwitchesAreConfirmedByPolling) {
    for (const ColourSetting &setting : colourSettings()) {
        SCOPED_TRACE(setting.name.toStdString());
        AdvancedDisplayService &s = *service;
        // The fault target for this setting's switch, for example CBBlueLightClient/enabled.
        const QString target = setting.className + QStringLiteral("/enabled");
        // The starting state chooses both targets below: first the current value again, then its
        // opposite.
        const bool initially = (s.*setting.read)();

        // The switch is sent even when the setting already shows the target: a refusal shows it.
        fault(QStringLiteral("colour.set"), target, CallFaultKind::Fail, 0, 1);
        // One refused call gives the refusal message although the state already matches. The
        // service must therefore send the switch rather than skip it.
        EXPECT_EQ(awaitError((s.*setting.set)(initially)), setting.refusal);
        // Cleared so that only the pauses of the next call are counted.
        pauses.clear();
        EXPECT_TRUE(await((s.*setting.set)(initially)));
        EXPECT_TRUE(pauses.empty()) << "the first read already confirms";

        // Shown only at the 10th read: nine pauses of 0.1 seconds.
        fault(QStringLiteral("colour.set"), target, CallFaultKind::Lag, 9, 1);
        EXPECT_TRUE(await((s.*setting.set)(!initially)));
        EXPECT_EQ(pauses, std::vector<double>(9, 0.1));
        // After the lag the read shows the new value, so the success above rests on the tenth
        // read.
        EXPECT_EQ((s.*setting.read)(), !initially);

        // Never shown: ten reads, ten pauses, then the failure naming the setting.
        pauses.clear();
        fault(QStringLiteral("colour.set"), target, CallFaultKind::Ignore, 0, 1);
        EXPECT_EQ(awaitError((s.*setting.set)(initially)), setting.name + QStringLiteral("切换后的真实状态未达到目标，请刷新后重试"));
        // The pause also follows the last unmatched read. Changing the number of reads moves this
        // count.
        EXPECT_EQ(pauses.size(), 10u);

        // Unavailable between two confirmation reads: that reason, not the target missed.
        pauses.clear();
        // A lag of five reads would otherwise succeed on the sixth read, so any failure below can
        // only come from availability.
        fault(QStringLiteral("colour.set"), target, CallFaultKind::Lag, 5, 1);
        // After the second pause the class is marked unavailable, so the third read finds it gone.
        onPause = [&](std::size_t count) {
            if (count == 2) setClassValue(setting.className, QStringLiteral("available"), false);
        };
        EXPECT_EQ(awaitError((s.*setting.set)(initially)), setting.unavailable);
        // Two pauses only: the loop stops at the first read that finds the client unavailable
        // instead of waiting out the lag.
        EXPECT_EQ(pauses.size(), 2u);
        // The hook and every host change are cleared, so the next setting starts from the stored
        // fixture state.
        onPause = nullptr;
        host->reset();
    }
}

TEST_F(AdvancedDisplayTest, EveryColourClientCheckFailsWithItsMessage) {
    struct Row {
        const char *situation;
        std::function<void()> shape;
        bool night;
        QString message;
    };
    const QString status = QStringLiteral("getBlueLightStatus:");
    // Returns a row shape that replaces only the status method's arguments: receiver, selector,
    // then the given encoding of the status record.
    const auto statusArgument = [&](const char *encoding) {
        return [this, status, encoding] {
            QJsonObject m = method(kNight, status);
            m.insert(QStringLiteral("arguments"), QJsonArray{QStringLiteral("@"), QStringLiteral(":"), QString::fromLatin1(encoding)});
            setMethod(kNight, status, m);
        };
    };
    // Returns a row shape that overwrites one member of a stored method description, such as
    // returns or arguments.
    const auto changeMethod = [this](const QString &className, const QString &selector, const char *member, const QJsonValue &value) {
        return [=, this] {
            QJsonObject m = method(className, selector);
            m.insert(QLatin1String(member), value);
            setMethod(className, selector, m);
        };
    };
    // Each row breaks one thing the service checks, and night picks which client is read. The four
    // status encodings differ from the accepted one by one field more, one field fewer, q in place
    // of Q, or a record by value instead of through a pointer.
    const std::vector<Row> rows{
        {"Night Shift not supported", [this] { setClassValue(kNight, QStringLiteral("supported"), false); }, true,
         QStringLiteral("当前 Mac 或显示器不支持夜览")},
        {"Night Shift not available", [this] { setClassValue(kNight, QStringLiteral("available"), false); }, true,
         QStringLiteral("当前显示器的夜览暂不可用，可能受显示模式或连接方式限制")},
        {"the status call fails", [this] { fault(QStringLiteral("colour.status"), kNight, CallFaultKind::Fail); }, true,
         QStringLiteral("无法读取当前夜览状态")},
        {"True Tone not supported", [this] { setClassValue(kTone, QStringLiteral("supported"), false); }, false,
         QStringLiteral("当前 Mac 或显示器不支持原彩显示")},
        {"True Tone not available", [this] { setClassValue(kTone, QStringLiteral("available"), false); }, false,
         QStringLiteral("当前显示器的原彩显示暂不可用，请检查显示模式或连接方式")},
        {"the status layout has one field more", statusArgument("^{StatusData=BBBBi{Schedule={Time=ii}{Time=ii}}QB}"), true, kLayout},
        {"the status layout has one field fewer", statusArgument("^{StatusData=BBi{Schedule={Time=ii}{Time=ii}}QB}"), true, kLayout},
        {"the status layout has a signed 64-bit word", statusArgument("^{StatusData=BBBi{Schedule={Time=ii}{Time=ii}}qB}"), true, kLayout},
        {"the status is passed by value", statusArgument("{StatusData=BBBi{Schedule={Time=ii}{Time=ii}}QB}"), true, kLayout},
        {"the selector of the status is missing", [this, status] { removeMethod(kNight, status); }, true, kLayout},
        {"the getter is missing", [this] { removeMethod(kTone, QStringLiteral("available")); }, false, kLayout},
        {"the getter returns an integer", changeMethod(kTone, QStringLiteral("enabled"), "returns", QStringLiteral("i")), false, kLayout},
        {"the getter takes a parameter",
         changeMethod(kNight, QStringLiteral("supported"), "arguments", QJsonArray{QStringLiteral("@"), QStringLiteral(":"), QStringLiteral("B")}), true,
         kLayout},
        {"the class is missing", [this] { removeStored({QStringLiteral("objectRuntime"), QStringLiteral("classes"), kTone}); }, false,
         QStringLiteral("当前系统未提供所需的显示颜色控制能力")},
        {"the class is no object class", [this] { setStored({QStringLiteral("objectRuntime"), QStringLiteral("classes"), kNight, QStringLiteral("rootObject")}, false); },
         true, QStringLiteral("当前系统未提供所需的显示颜色控制能力")},
    };
    for (const Row &row : rows) {
        host->reset();
        // A fresh service, so that a client kept by an earlier row does not hide the class checks.
        service = makeService(*host);
        row.shape();
        // failure gives the message of what the call throws, or an empty string when it returns
        // normally.
        const QString message = failure([&] { row.night ? service->readNight() : service->readTrueTone(); });
        EXPECT_EQ(message, row.message) << row.situation;
        // Nothing was switched by a change that could not read first.
        EXPECT_EQ(awaitError(row.night ? service->setNight(true) : service->setTrueTone(true)), row.message) << row.situation;
    }

    // The setter's own checks: its result and its parameter must be one-byte Booleans.
    for (const char *member : {"returns", "arguments"}) {
        // Only the setter is broken here. The read still succeeds, so the failure must come from
        // the setter's own signature check.
        host->reset();
        service = makeService(*host);
        // The result becomes v (void) or the one parameter becomes i (an int); either breaks the
        // one-byte Boolean rule.
        const QJsonValue value = QLatin1String(member) == QLatin1String("returns")
                                     ? QJsonValue(QStringLiteral("v"))
                                     : QJsonValue(QJsonArray{QStringLiteral("@"), QStringLiteral(":"), QStringLiteral("i")});
        changeMethod(kNight, QStringLiteral("setEnabled:"), member, value)();
        EXPECT_EQ(awaitError(service->setNight(true)), kLayout) << member;
        EXPECT_FALSE(service->readNight()) << "nothing was called";
    }
}

TEST_F(AdvancedDisplayTest, StatusLayoutsAreComparedAfterNormalising) {
    const QString status = QStringLiteral("getBlueLightStatus:");
    // The first three are accepted: record names, including ?, are ignored, and c, C, b and B are
    // all accepted in these positions. The last three are refused: they add an empty record, a
    // third int in a time, or a trailing field.
    const std::vector<std::pair<const char *, bool>> encodings{
        {"^{StatusData=BBBi{Schedule={Time=ii}{Time=ii}}QB}", true},
        {"^{?=cCBi{?={?=ii}{?=ii}}Qc}", true},
        {"^{S=bbbi{T={U=ii}{U=ii}}Qb}", true},
        {"^{S=BBBi{T=}{U=ii}{U=ii}}QB}", false},
        {"^{S=BBBi{T={U=ii}{U=iii}}QB}", false},
        {"^{S=BBBi{T={U=ii}{U=ii}}QB}B", false},
    };
    for (const auto &[encoding, accepted] : encodings) {
        QJsonObject m = method(kNight, status);
        m.insert(QStringLiteral("arguments"), QJsonArray{QStringLiteral("@"), QStringLiteral(":"), QString::fromLatin1(encoding)});
        setMethod(kNight, status, m);
        // An accepted layout reads without any failure, so the expected message is empty.
        EXPECT_EQ(failure([&] { service->readNight(); }), accepted ? QString() : kLayout) << encoding;
    }
}

TEST_F(AdvancedDisplayTest, TheFrameworkIsLoadedOncePerServiceAndAMissingClassIsLookedForAgain) {
    // The path of the colour framework's entry in the stored state. Without it, the framework
    // cannot be loaded.
    const QStringList framework{QStringLiteral("libraries"), library::kCoreBrightness};
    // Kept so that the entry can be put back unchanged.
    const QJsonValue entry = valueAt(host->store().read(), framework);
    const QString noInterface = QStringLiteral("当前系统未提供显示颜色控制接口");

    // Another host in this process without the framework: its service fails, and its failed
    // load is not tried again even once the framework is there.
    QTemporaryDir otherFolder;
    // A second host with its own folder, so that its store can lose the framework without touching
    // the fixture's host.
    SimHost other(otherFolder.filePath(QStringLiteral("mac")));
    other.store().update([&](QJsonObject &state) { removeValueAt(state, framework); });
    auto otherService = makeService(other);
    EXPECT_EQ(failure([&] { otherService->readNight(); }), noInterface);
    EXPECT_EQ(failure([&] { service->readNight(); }), QString()) << "this host's service is not affected";
    // The framework is restored, yet the same service fails a read and a set afterwards: it keeps
    // its failed load.
    other.store().update([&](QJsonObject &state) { setValueAt(state, framework, entry); });
    EXPECT_EQ(failure([&] { otherService->readTrueTone(); }), noInterface);
    EXPECT_EQ(awaitError(otherService->setNight(true)), noInterface);
    // A new service on the same host loads the framework afresh and succeeds, so the failed load
    // is held per service.
    EXPECT_EQ(failure([&] { makeService(other)->readTrueTone(); }), QString());

    // A class that is missing is looked for again at every request.
    const QStringList toneClass{QStringLiteral("objectRuntime"), QStringLiteral("classes"), kTone};
    // Kept so that the class can be restored exactly.
    const QJsonValue tone = valueAt(host->store().read(), toneClass);
    removeStored(toneClass);
    EXPECT_EQ(failure([&] { service->readTrueTone(); }), QStringLiteral("当前系统未提供所需的显示颜色控制能力"));
    setStored(toneClass, tone);
    // Unlike the framework, a class restored in the same service is found by the next read.
    EXPECT_EQ(failure([&] { service->readTrueTone(); }), QString());
}

// MARK: - Stage Manager and widgets

TEST_F(AdvancedDisplayTest, StageManagerIsWrittenReadBackAndConfirmed) {
    // The fixture's stored state starts with Stage Manager off.
    EXPECT_FALSE(service->readStage());
    EXPECT_TRUE(await(service->setStage(true)));
    EXPECT_TRUE(service->readStage());
    EXPECT_EQ(host->storedPreference(kWindowManager, kStage), PreferenceValue::boolean(true));
    // A change is one write followed by one read-back. Here the read-back already matches, so no
    // pause is recorded.
    EXPECT_EQ(host->toolRuns(), (std::vector<ToolRun>{
                                    {QStringLiteral("defaults"), {QStringLiteral("write"), kWindowManager, kStage, QStringLiteral("-bool"), QStringLiteral("true")}},
                                    {QStringLiteral("defaults"), {QStringLiteral("read"), kWindowManager, kStage}},
                                }));
    EXPECT_TRUE(pauses.empty());

    // Displays sharing one space refuse switching on, before anything is written; never switching off.
    host->setPreference(QStringLiteral("com.apple.spaces"), QStringLiteral("spans-displays"), PreferenceValue::integer(1));
    EXPECT_TRUE(await(service->setStage(false)));
    EXPECT_EQ(awaitError(service->setStage(true)),
              QStringLiteral("台前调度需要在系统设置 → 桌面与程序坞 → 调度中心中开启“显示器具有单独的空间”，并按系统要求重新登录"));
    // The earlier set to true and the set to false each wrote once and read once; the refused
    // switch-on added no run.
    EXPECT_EQ(defaultsRuns(), 4);
    // A value that does not plainly say so lets the change go on.
    for (const auto &spans : {std::optional<PreferenceValue>(), std::optional(PreferenceValue::string(QStringLiteral("1")))}) {
        host->setPreference(QStringLiteral("com.apple.spaces"), QStringLiteral("spans-displays"), spans);
        EXPECT_TRUE(await(service->setStage(true)));
        EXPECT_TRUE(await(service->setStage(false)));
    }

    // Shown in this process only at the 10th read: nine pauses; never shown: ten, then the failure.
    pauses.clear();
    fault(QStringLiteral("preferences.write"), kWindowManager + QLatin1Char('/') + kStage, CallFaultKind::Lag, 9, 1);
    EXPECT_TRUE(await(service->setStage(true)));
    EXPECT_EQ(pauses, std::vector<double>(9, 0.1));
    pauses.clear();
    // A lag of ten reads outlasts all ten confirmation reads.
    fault(QStringLiteral("preferences.write"), kWindowManager + QLatin1Char('/') + kStage, CallFaultKind::Lag, 10, 1);
    EXPECT_EQ(awaitError(service->setStage(false)), QStringLiteral("台前调度切换后的真实状态未达到目标，请刷新后重试"));
    EXPECT_EQ(pauses.size(), 10u);
}

TEST_F(AdvancedDisplayTest, EveryWindowManagerFailureHasItsMessage) {
    struct Row {
        const char *situation;
        std::function<void()> shape;
        QString readMessage;  // empty when the read succeeds
        QString setMessage;
        int toolRuns;  // runs of "defaults" made by the change
    };
    const QString target = kWindowManager + QLatin1Char('/') + kStage;
    // Makes the defaults read print the given text with exit status 0, so only the printed value
    // decides whether the read-back confirms.
    const auto readBack = [this](const char *output) {
        return [this, output] {
            ToolFault fault;
            fault.tool = QStringLiteral("defaults");
            fault.arguments = {QStringLiteral("read")};
            fault.exitStatus = 0;
            fault.output = QString::fromLatin1(output);
            host->scriptToolFault(fault);
        };
    };
    // toolRuns is 0 when the change stops at its first read or at the managed policy. It is 2 for
    // a write whose read-back output does not confirm, and 1 when the write itself fails.
    const std::vector<Row> rows{
        {"the key was never set", [this] { host->setPreference(kWindowManager, kStage, std::nullopt); }, kUnreadableDesktop, kUnreadableDesktop, 0},
        {"the key is not 0 or 1", [this] { host->setPreference(kWindowManager, kStage, PreferenceValue::integer(2)); }, kUnreadableDesktop,
         kUnreadableDesktop, 0},
        {"the key is a string", [this] { host->setPreference(kWindowManager, kStage, PreferenceValue::string(QStringLiteral("1"))); },
         kUnreadableDesktop, kUnreadableDesktop, 0},
        {"the domain cannot be synchronised", [this] { fault(QStringLiteral("preferences.synchronize"), kWindowManager, CallFaultKind::Fail); },
         QStringLiteral("无法同步系统桌面设置，请稍后重试"), QStringLiteral("无法同步系统桌面设置，请稍后重试"), 0},
        {"device management forces the key", [this] { host->setManagedPreference(kWindowManager, kStage, PreferenceValue::boolean(false)); },
         QString(), QStringLiteral("台前调度由设备管理策略控制，无法修改"), 0},
        {"the read-back prints true", readBack("true"), QString(), QStringLiteral("台前调度的系统设置回读未能确认"), 2},
        {"the read-back prints the old value", readBack("0"), QString(), QStringLiteral("台前调度的系统设置回读未能确认"), 2},
        {"the write fails", [this, target] { fault(QStringLiteral("preferences.write"), target, CallFaultKind::Fail); }, QString(),
         QStringLiteral("Could not write domain com.apple.WindowManager; exiting"), 1},
    };
    for (const Row &row : rows) {
        host->reset();
        row.shape();
        EXPECT_EQ(failure([&] { service->readStage(); }), row.readMessage) << row.situation;
        const QString message = awaitError(service->setStage(true));
        // Compared by its ending, so any text the service puts before the message does not matter.
        // The write row expects the tool's own output there.
        EXPECT_TRUE(message.endsWith(row.setMessage)) << row.situation << ": " << message.toStdString();
        EXPECT_EQ(defaultsRuns(), row.toolRuns) << row.situation;
    }
}

TEST_F(AdvancedDisplayTest, WidgetsAreHiddenForTheCurrentDesktopMode) {
    const QString standard = QStringLiteral("StandardHideWidgets");
    const QString staged = QStringLiteral("StageManagerHideWidgets");
    EXPECT_TRUE(await(service->setWidgetsHidden(true)));
    // With Stage Manager off, only the standard key is written; the Stage Manager key keeps its
    // stored false.
    EXPECT_EQ(host->storedPreference(kWindowManager, standard), PreferenceValue::boolean(true));
    EXPECT_EQ(host->storedPreference(kWindowManager, staged), PreferenceValue::boolean(false));
    EXPECT_TRUE(service->readWidgetsHidden());

    host->setPreference(kWindowManager, kStage, PreferenceValue::boolean(true));
    EXPECT_FALSE(service->readWidgetsHidden()) << "Stage Manager has its own key";
    EXPECT_TRUE(await(service->setWidgetsHidden(true)));
    // With Stage Manager on, the change goes to the Stage Manager key instead.
    EXPECT_EQ(host->storedPreference(kWindowManager, staged), PreferenceValue::boolean(true));

    // Stage Manager switched off while the widgets were written: the value stays written.
    fault(QStringLiteral("preferences.write"), kWindowManager + QLatin1Char('/') + staged, CallFaultKind::Lag, 1, 1);
    // The first pause switches Stage Manager off, so the mode read after the write no longer
    // matches the mode the write was made for.
    onPause = [this](std::size_t) { host->setPreference(kWindowManager, kStage, PreferenceValue::boolean(false)); };
    EXPECT_EQ(awaitError(service->setWidgetsHidden(false)), QStringLiteral("桌面模式在操作中发生变化，请重新读取小组件状态"));
    // The written false is not reverted.
    EXPECT_EQ(host->storedPreference(kWindowManager, staged), PreferenceValue::boolean(false));

    // An unreadable mode ends the change before anything is written.
    host->setPreference(kWindowManager, kStage, std::nullopt);
    // Counted beforehand, so the check below shows that the refused change added no run.
    const int runs = defaultsRuns();
    EXPECT_EQ(failure([&] { service->readWidgetsHidden(); }), kUnreadableDesktop);
    EXPECT_EQ(awaitError(service->setWidgetsHidden(true)), kUnreadableDesktop);
    EXPECT_EQ(defaultsRuns(), runs);
}

} // namespace
