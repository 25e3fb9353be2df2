// The one place that names the simulated host: on this machine the application runs against a
// simulated Mac kept in the user's data folder, made on first run.

#include "core/Error.h"
#include "platform/ToolLocator.h"
#include "platform/sim/SimHost.h"
#include "shell/HostSession.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

namespace vantermoor {

namespace {

class SimulatedMacSession final : public HostSession {
public:
    explicit SimulatedMacSession(const QString &folder) : m_host(folder) { platform::setToolLocator(m_host.toolLocator()); }
    ~SimulatedMacSession() override { platform::setToolLocator(nullptr); }

    platform::Host &host() override { return m_host; }
    bool becomeApplication() override { return m_host.claimApplication(); }
    bool askRunningApplicationToReopen() override { return m_host.requestReopenOfRunningApplication(); }
    void showToPerson() override {
        m_host.mirrorStatusItems();
        // The panel and the settings window are placed on the simulated screens; cut to this
        // machine's screen, they stay in sight when the simulated display is the larger.
        if (const QScreen *screen = QGuiApplication::primaryScreen()) m_host.seeScreensThrough(screen->geometry());
    }

private:
    platform::sim::SimHost m_host;
};

} // namespace

std::unique_ptr<HostSession> openHost() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) throw Error(QStringLiteral("找不到存放模拟 Mac 的数据文件夹"));
    const QString folder = data + QStringLiteral("/vantermoor/simulated-mac");
    // The folder above the host's own private one.
    if (!QDir().mkpath(QFileInfo(folder).absolutePath())) {
        throw Error(QStringLiteral("无法创建文件夹“%1”").arg(QFileInfo(folder).absolutePath()));
    }
    try {
        return std::make_unique<SimulatedMacSession>(folder);
    } catch (const std::exception &error) {
        throw Error(QStringLiteral("无法打开模拟 Mac“%1”：%2").arg(folder, userDescription(error)));
    }
}

} // namespace vantermoor
