// The audio service on the simulated Mac: its speakers (volume on the main element), the
// display's audio (volume on channels 1 and 2 only), the built-in microphone (a settable mute
// control) and the USB microphone (no mute control).

#include "services/AudioService.h"

#include "core/Error.h"
#include "support/Failure.h"
#include "support/PrintTo.h"
#include "support/SimHostFixture.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;

namespace {

// Device ids in the simulated Mac's stored audio devices. Fault targets spell them out, for
// example 55/volm/outp/1.
constexpr AudioObjectID kSpeakers = 42;
constexpr AudioObjectID kHeadphones = 46;
constexpr AudioObjectID kBuiltInMic = 48;
constexpr AudioObjectID kDisplayAudio = 55;
constexpr AudioObjectID kUsbMic = 63;

const QString kNoVolumeControl = QStringLiteral("当前设备不提供系统音量控制，请使用设备自身的音量调节");
const QString kNotSettable = QStringLiteral("当前音频设备不支持系统音量调节");
const QString kGone = QStringLiteral("音频设备已不可用，请选择其他输出设备");

// The scope follows input; the element picks the main element or a channel. Targets such as
// 42/volm/outp/0 show the main element as 0.
AudioPropertyAddress volumeAt(bool input, std::uint32_t element) {
    return {audio::kVolumeScalar, input ? audio::kScopeInput : audio::kScopeOutput, element};
}

const AudioPropertyAddress kInputMute{audio::kMute, audio::kScopeInput, audio::kMainElement};
const AudioPropertyAddress kDefaultOutput{audio::kDefaultOutputDevice, audio::kScopeGlobal, audio::kMainElement};

class AudioServiceTest : public SimHostFixture {
protected:
    void SetUp() override {
        SimHostFixture::SetUp();
        service = std::make_unique<AudioService>(*host);
    }

    // status is the error code the failing call reports; reads and times go to the host unchanged.
    void fault(QString call, QString target, CallFaultKind kind, Status status = 0, int reads = 0, int times = -1) {
        host->scriptCallFault(CallFault{std::move(call), std::move(target), kind, status, reads, times});
    }

    // Changes one device's entry in the simulated Mac.
    void editDevice(AudioObjectID id, const std::function<void(QJsonObject &device)> &change) {
        host->store().update([&](QJsonObject &state) {
            QJsonArray devices = arrayAt(state, {QStringLiteral("audio"), QStringLiteral("devices")});
            const qsizetype index = indexOf(devices, QStringLiteral("id"), static_cast<qint64>(id));
            ASSERT_GE(index, 0);
            QJsonObject device = devices.at(index).toObject();
            change(device);
            devices.replace(index, device);
            setValueAt(state, {QStringLiteral("audio"), QStringLiteral("devices")}, devices);
        });
    }
    // Property keys have the form selector/scope/element, for example volm/outp/2.
    void setProperty(AudioObjectID id, const QString &key, const QJsonObject &property) {
        editDevice(id, [&](QJsonObject &device) { setValueAt(device, {QStringLiteral("properties"), key}, property); });
    }
    void removeProperty(AudioObjectID id, const QString &key) {
        editDevice(id, [&](QJsonObject &device) { removeValueAt(device, {QStringLiteral("properties"), key}); });
    }
    // An id of 0 leaves no default device of that kind.
    void setDefault(bool input, AudioObjectID id) {
        host->store().update([&](QJsonObject &state) {
            setValueAt(state, {QStringLiteral("audio"), input ? QStringLiteral("defaultInput") : QStringLiteral("defaultOutput")}, static_cast<qint64>(id));
        });
    }
    // Reads through the host's audio interface directly, bypassing the service.
    float volumeOf(AudioObjectID id, bool input, std::uint32_t element) { return host->audio().getFloat32(id, volumeAt(input, element)).value; }

    std::unique_ptr<AudioService> service;
};

TEST_F(AudioServiceTest, VolumeIsTheAverageOfTheReadableControls) {
    // With the fixture's defaults, the output volume reads 0.5 and the input volume 0.75.
    EXPECT_DOUBLE_EQ(service->volume(false), 0.5f);
    EXPECT_DOUBLE_EQ(service->volume(true), 0.75f);

    // Channels 1 and 2 only: their average, then channel 2 alone when channel 1 cannot be read
    // or is missing.
    setDefault(false, kDisplayAudio);
    // Channel 2 is set to 0.3 beside channel 1's 0.6, so the average is 0.45.
    setProperty(kDisplayAudio, QStringLiteral("volm/outp/2"), {{QStringLiteral("float"), 0.3}, {QStringLiteral("settable"), true}});
    EXPECT_DOUBLE_EQ(service->volume(false), (0.6f + 0.3f) / 2.0f);
    // A single failed read of channel 1 leaves channel 2's value as the whole volume.
    fault(QStringLiteral("audio.get"), QStringLiteral("55/volm/outp/1"), CallFaultKind::Fail, audio::kUnspecifiedError, 0, 1);
    EXPECT_DOUBLE_EQ(service->volume(false), 0.3f);
    removeProperty(kDisplayAudio, QStringLiteral("volm/outp/1"));
    EXPECT_DOUBLE_EQ(service->volume(false), 0.3f);

    removeProperty(kDisplayAudio, QStringLiteral("volm/outp/2"));
    // With neither channel left, the device offers no volume control at all, and it cannot be set
    // either.
    EXPECT_EQ(failure([&] { service->volume(false); }), kNoVolumeControl);
    EXPECT_FALSE(service->canSetVolume(false));

    setDefault(false, 0);
    EXPECT_EQ(failure([&] { service->volume(false); }), QStringLiteral("没有可用的音频输出"));
    // Object 1 is queried for the default input. An unknown-property answer there reads as having
    // no input device.
    fault(QStringLiteral("audio.get"), QStringLiteral("1/dIn /glob/0"), CallFaultKind::Fail, audio::kUnknownPropertyError, 0, 1);
    EXPECT_EQ(failure([&] { service->defaultDevice(true); }), QStringLiteral("没有可用的输入设备"));
}

TEST_F(AudioServiceTest, VolumeCanBeSetOnlyWhenEveryControlIsSettable) {
    EXPECT_TRUE(service->canSetVolume(false));
    setDefault(false, kDisplayAudio);
    EXPECT_TRUE(service->canSetVolume(false));

    // One unsettable channel makes the whole device unsettable, and setVolume refuses before
    // writing to any channel.
    setProperty(kDisplayAudio, QStringLiteral("volm/outp/2"), {{QStringLiteral("float"), 0.6}, {QStringLiteral("settable"), false}});
    EXPECT_FALSE(service->canSetVolume(false));
    EXPECT_EQ(failure([&] { service->setVolume(0.2, false); }), kNotSettable);
    EXPECT_FLOAT_EQ(volumeOf(kDisplayAudio, false, 1), 0.6f) << "nothing changed";

    setDefault(false, kSpeakers);
    // A failing settable query counts as not settable. The fault stays until clearFaults.
    fault(QStringLiteral("audio.settable"), QStringLiteral("42/volm/outp/0"), CallFaultKind::Fail, audio::kUnknownPropertyError);
    EXPECT_FALSE(service->canSetVolume(false));
    EXPECT_EQ(failure([&] { service->setVolume(0.2, false); }), kNotSettable);
    host->clearFaults();

    setDefault(false, 0);
    EXPECT_FALSE(service->canSetVolume(false));
}

TEST_F(AudioServiceTest, SettingAVolumeClampsAndRollsBackAHalfAppliedChange) {
    setDefault(false, kDisplayAudio);
    struct Case {
        double requested;
        float set;
    };
    // Values above 1 and below 0 are clamped to the bounds, and NaN becomes 0. Both channels
    // always get the same value.
    for (const Case &c : {Case{1.4, 1.0f}, Case{-0.2, 0.0f}, Case{std::numeric_limits<double>::quiet_NaN(), 0.0f}, Case{0.45, 0.45f}}) {
        service->setVolume(c.requested, false);
        EXPECT_FLOAT_EQ(volumeOf(kDisplayAudio, false, 1), c.set) << c.requested;
        EXPECT_FLOAT_EQ(volumeOf(kDisplayAudio, false, 2), c.set) << c.requested;
    }

    // Channel 2 refuses after channel 1 took the new value: both go back to what they had.
    fault(QStringLiteral("audio.set"), QStringLiteral("55/volm/outp/2"), CallFaultKind::Fail, audio::kUnspecifiedError, 0, 1);
    EXPECT_EQ(failure([&] { service->setVolume(0.9, false); }),
              QStringLiteral("音量设置失败（%1），已尝试恢复原音量").arg(audio::kUnspecifiedError));
    EXPECT_FLOAT_EQ(volumeOf(kDisplayAudio, false, 1), 0.45f);
    EXPECT_FLOAT_EQ(volumeOf(kDisplayAudio, false, 2), 0.45f);

    // A control that cannot be read first changes nothing.
    fault(QStringLiteral("audio.get"), QStringLiteral("55/volm/outp/2"), CallFaultKind::Fail, audio::kUnspecifiedError, 0, 1);
    EXPECT_EQ(failure([&] { service->setVolume(0.9, false); }), QStringLiteral("无法读取设备音量"));
    EXPECT_FLOAT_EQ(volumeOf(kDisplayAudio, false, 1), 0.45f);
}

TEST_F(AudioServiceTest, AMicrophoneWithASettableMuteControlMutesThroughIt) {
    // The built-in microphone's mute control is settable, so muting writes 1 to it.
    service->setMicMuted(true);
    EXPECT_EQ(host->audio().getUInt32(kBuiltInMic, kInputMute).value, 1u);
    EXPECT_TRUE(service->micMuted());
    EXPECT_FLOAT_EQ(volumeOf(kBuiltInMic, true, 0), 0.75f) << "the volume is left alone";
    service->setMicMuted(false);
    EXPECT_FALSE(service->micMuted());

    // One refused mute leaves the microphone unmuted and gives the device's refusal message.
    fault(QStringLiteral("audio.set"), QStringLiteral("48/mute/inpt/0"), CallFaultKind::Fail, audio::kUnspecifiedError, 0, 1);
    EXPECT_EQ(failure([&] { service->setMicMuted(true); }), QStringLiteral("设备拒绝麦克风静音操作"));
    EXPECT_FALSE(service->micMuted());

    // With no default input, both the read and the change fail at the device lookup.
    setDefault(true, 0);
    EXPECT_EQ(failure([&] { service->micMuted(); }), QStringLiteral("没有可用的输入设备"));
    EXPECT_EQ(failure([&] { service->setMicMuted(true); }), QStringLiteral("没有可用的输入设备"));
}

TEST_F(AudioServiceTest, AMicrophoneWithoutAMuteControlMutesByVolumeAndGetsItsVolumeBack) {
    setDefault(true, kUsbMic);
    // Without a mute control, muting sets the volume to 0 and remembers 0.6 to bring back.
    service->setMicMuted(true);
    EXPECT_FLOAT_EQ(volumeOf(kUsbMic, true, 0), 0.0f);
    EXPECT_TRUE(service->micMuted());
    service->setMicMuted(false);
    EXPECT_FLOAT_EQ(volumeOf(kUsbMic, true, 0), 0.6f);
    EXPECT_FALSE(service->micMuted());

    // Nothing remembered any more: the next unmute sets the fallback.
    service->setVolume(0, true);
    service->setMicMuted(false);
    // 0.5 is the volume set when nothing is remembered.
    EXPECT_FLOAT_EQ(volumeOf(kUsbMic, true, 0), 0.5f);

    // An unmute that fails keeps the remembered volume for the next attempt.
    service->setVolume(0.6, true);
    service->setMicMuted(true);
    // The unmute fails once and keeps 0.6 remembered, so the retry restores it.
    fault(QStringLiteral("audio.set"), QStringLiteral("63/volm/inpt/0"), CallFaultKind::Fail, audio::kUnspecifiedError, 0, 1);
    EXPECT_FALSE(failure([&] { service->setMicMuted(false); }).isEmpty());
    service->setMicMuted(false);
    EXPECT_FLOAT_EQ(volumeOf(kUsbMic, true, 0), 0.6f);

    // Silent below 0.001 only.
    for (const auto &[volume, muted] : {std::pair{0.0005, true}, std::pair{0.001, false}}) {
        service->setVolume(volume, true);
        EXPECT_EQ(service->micMuted(), muted) << volume;
    }
}

TEST_F(AudioServiceTest, MutingByVolumeTwiceNeverForgetsTheVolumeToBringBack) {
    setDefault(true, kUsbMic);
    // The second mute finds the volume at 0 and must not remember 0 in place of 0.6.
    service->setMicMuted(true);
    service->setMicMuted(true);
    service->setMicMuted(false);
    EXPECT_FLOAT_EQ(volumeOf(kUsbMic, true, 0), 0.6f);
    EXPECT_FALSE(service->micMuted());

    // Turned all the way down by hand, then muted: unmuting makes it audible again.
    service->setVolume(0, true);
    service->setMicMuted(true);
    service->setMicMuted(false);
    // A volume of 0 is not brought back; unmuting sets the 0.5 fallback instead.
    EXPECT_FLOAT_EQ(volumeOf(kUsbMic, true, 0), 0.5f);
    EXPECT_FALSE(service->micMuted());
}

TEST_F(AudioServiceTest, AMuteControlThatCannotBeSetGivesWayToTheVolume) {
    // The mute control exists but cannot be set, so muting goes through the volume instead.
    setProperty(kBuiltInMic, QStringLiteral("mute/inpt/0"), {{QStringLiteral("uint32"), 0}, {QStringLiteral("settable"), false}});
    service->setMicMuted(true);
    EXPECT_FLOAT_EQ(volumeOf(kBuiltInMic, true, 0), 0.0f);
    EXPECT_TRUE(service->micMuted()) << "muted by volume reads as muted";
    service->setMicMuted(false);
    // Unmuting brings back the 0.75 the volume had before muting.
    EXPECT_FLOAT_EQ(volumeOf(kBuiltInMic, true, 0), 0.75f);
    EXPECT_FALSE(service->micMuted());

    // The control itself still says when the device is muted.
    setProperty(kBuiltInMic, QStringLiteral("mute/inpt/0"), {{QStringLiteral("uint32"), 1}, {QStringLiteral("settable"), false}});
    EXPECT_TRUE(service->micMuted());
}

TEST_F(AudioServiceTest, OutputDevicesAreTheDevicesWithOutputStreams) {
    // The devices that have output streams, in stored order. The built-in microphone has none and
    // is left out.
    EXPECT_EQ(service->outputDevices(), (std::vector<AudioDeviceInfo>{{kSpeakers, QStringLiteral("MacBook Pro扬声器")},
                                                                       {kHeadphones, QStringLiteral("外置耳机")},
                                                                       {kDisplayAudio, QStringLiteral("LG UltraFine Display Audio")},
                                                                       {kUsbMic, QStringLiteral("Yeti Stereo Microphone")}}));

    editDevice(kHeadphones, [](QJsonObject &device) { device.remove(QStringLiteral("name")); });
    // A missing name gets a generic label, while a failed stream-count query drops the device.
    fault(QStringLiteral("audio.size"), QStringLiteral("55/stm#/outp/0"), CallFaultKind::Fail, audio::kUnspecifiedError, 0, 1);
    EXPECT_EQ(service->outputDevices(), (std::vector<AudioDeviceInfo>{{kSpeakers, QStringLiteral("MacBook Pro扬声器")},
                                                                       {kHeadphones, QStringLiteral("音频设备")},
                                                                       {kUsbMic, QStringLiteral("Yeti Stereo Microphone")}}));

    // Failing either to size or to read the device list on object 1 gives an empty list, not an
    // error.
    for (const QString &call : {QStringLiteral("audio.size"), QStringLiteral("audio.get")}) {
        fault(call, QStringLiteral("1/dev#/glob/0"), CallFaultKind::Fail, audio::kUnspecifiedError, 0, 1);
        EXPECT_TRUE(service->outputDevices().empty()) << call.toStdString();
    }
}

TEST_F(AudioServiceTest, ChoosingAnOutputIsConfirmedByReadingItBack) {
    service->chooseOutput(kHeadphones);
    EXPECT_EQ(host->audio().getUInt32(audio::kSystemObject, kDefaultOutput).value, kHeadphones);

    // Only devices that are listed as outputs can be chosen; any other id reads as gone.
    EXPECT_EQ(failure([&] { service->chooseOutput(kBuiltInMic); }), kGone) << "an input only";
    EXPECT_EQ(failure([&] { service->chooseOutput(999); }), kGone);

    struct Case {
        const char *name;
        CallFault fault;
        QString message;
    };
    const QString target = QStringLiteral("1/dOut/glob/0");
    // A refused set, a set that changes nothing, a value that shows one read late, and an
    // unreadable read-back. Even a one-read lag fails, so the choice is confirmed by a single
    // read-back without polling.
    const Case cases[] = {
        {"refused", {QStringLiteral("audio.set"), target, CallFaultKind::Fail, audio::kIllegalOperationError, 0, 1}, QStringLiteral("无法切换音频输出")},
        {"ignored", {QStringLiteral("audio.set"), target, CallFaultKind::Ignore, 0, 0, 1}, QStringLiteral("音频输出切换未能确认")},
        {"read late", {QStringLiteral("audio.set"), target, CallFaultKind::Lag, 0, 1, 1}, QStringLiteral("音频输出切换未能确认")},
        {"unreadable", {QStringLiteral("audio.get"), target, CallFaultKind::Fail, audio::kUnspecifiedError, 0, 1}, QStringLiteral("没有可用的音频输出")},
    };
    for (const Case &c : cases) {
        // Each case starts from the speakers, so that choosing display audio is a real change.
        service->chooseOutput(kSpeakers);
        host->scriptCallFault(c.fault);
        EXPECT_EQ(failure([&] { service->chooseOutput(kDisplayAudio); }), c.message) << c.name;
    }
}

} // namespace
