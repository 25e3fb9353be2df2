#pragma once

#include "services/Pause.h"

#include <QString>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace vantermoor {

namespace platform {
class Host;
class Library;
}

class RuntimeDisplayClient;

// Night Shift and True Tone through the two colour clients of the private CoreBrightness
// framework, reached at run time by class and selector name; Stage Manager and the hiding of
// desktop widgets through the window manager's preference domain.
//
// Nothing private is called blind: before every call into a colour client the method's presence,
// argument count and type encodings are checked again. No change is reported as done before the
// system reports the target: every set polls the setting, 0.1 seconds apart, at most 10 reads.
//
// Main thread only; the reads are synchronous, the sets suspend while a tool runs or while they
// pause. The service must outlive the operations it started.
class AdvancedDisplayService {
public:
    static constexpr int kConfirmationReads = 10;
    static constexpr double kConfirmationPause = 0.1;

    // `toolTimeout` bounds each run of "/usr/bin/defaults"; `pause` waits between confirmation reads.
    explicit AdvancedDisplayService(platform::Host &host, Pause pause = pauseFor, double toolTimeout = 12);
    ~AdvancedDisplayService();

    AdvancedDisplayService(const AdvancedDisplayService &) = delete;
    AdvancedDisplayService &operator=(const AdvancedDisplayService &) = delete;

    bool readNight();
    QCoro::Task<> setNight(bool on);
    bool readTrueTone();
    QCoro::Task<> setTrueTone(bool on);
    // Stage Manager is on ("GloballyEnabled").
    bool readStage();
    QCoro::Task<> setStage(bool on);
    // Desktop widgets are hidden in the current desktop mode (with or without Stage Manager).
    bool readWidgetsHidden();
    QCoro::Task<> setWidgetsHidden(bool hidden);

private:
    RuntimeDisplayClient &client(const QString &className);
    bool windowManagerBoolean(const QString &key);
    QString widgetsKey();
    QCoro::Task<> writeWindowManager(QString key, bool enabled, QString name);
    QCoro::Task<> switchColour(QString className, bool on, QString refusal, QString name);
    // Reads until the target shows: at most kConfirmationReads reads, a pause after each miss;
    // fails with the setting's name when the pause after the last read is over.
    QCoro::Task<> confirm(std::function<bool()> read, bool target, QString name);
    bool readColour(const QString &className);

    platform::Host &m_host;
    Pause m_pause;
    double m_toolTimeout;
    // Whether CoreBrightness loaded, decided at the first colour-client request and never tried
    // again. The framework stays open for the service's life; it is kept per service, not per
    // process, because each host keeps its own loaded libraries.
    std::optional<bool> m_brightnessLoaded;
    std::unique_ptr<platform::Library> m_brightness;
    std::unique_ptr<RuntimeDisplayClient> m_nightClient;
    std::unique_ptr<RuntimeDisplayClient> m_toneClient;
};

} // namespace vantermoor
