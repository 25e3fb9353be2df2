#include "SimulatedMac.h"

#include "platform/ToolLocator.h"
#include "platform/sim/SimHost.h"
#include "ui/components/ModelTask.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

using namespace vantermoor;

namespace screenshots {

namespace {

std::unique_ptr<SimulatedMac> &current() {
    static std::unique_ptr<SimulatedMac> mac;
    return mac;
}

std::vector<std::unique_ptr<SimulatedMac>> &others() {
    static std::vector<std::unique_ptr<SimulatedMac>> macs;
    return macs;
}

} // namespace

SimulatedMac &SimulatedMac::shared() {
    if (!current()) current().reset(new SimulatedMac({}));
    // A scene's own Mac may have been made since.
    platform::setToolLocator(current()->m_host->toolLocator());
    return *current();
}

SimulatedMac &SimulatedMac::fresh(AppModelOptions options) {
    others().emplace_back(new SimulatedMac(std::move(options)));
    return *others().back();
}

void SimulatedMac::release() {
    std::vector<std::unique_ptr<SimulatedMac>> all = std::move(others());
    if (current()) all.insert(all.begin(), std::move(current()));
    for (const auto &mac : all) {
        for (const auto &step : mac->m_releaseSteps) step();
    }
    // The operations let go above, and those queued while a scene was drawn, end before their
    // models go.
    const QDeadlineTimer deadline(20000);
    const auto running = [&] {
        if (ui::runningModelTasks() > 0) return true;
        for (const auto &mac : all) {
            if (mac->m_model->pendingTasks() > 0) return true;
        }
        return false;
    };
    while (running() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    while (!all.empty()) all.pop_back();
}

SimulatedMac::SimulatedMac(AppModelOptions options) {
    if (!m_folder.isValid()) qFatal("Cannot create a temporary folder for the simulated Mac");
    m_host = std::make_unique<platform::sim::SimHost>(m_folder.filePath(QStringLiteral("mac")));
    // Whatever runs a system tool reaches the simulated tools of the Mac made last (the scene
    // being built), never the machine's own.
    platform::setToolLocator(m_host->toolLocator());
    m_model = std::make_unique<AppModel>(*m_host, m_folder.filePath(QStringLiteral("data")), std::move(options));
}

AppModel &SimulatedMac::modelWithUpdates() {
    if (!m_modelWithUpdates) {
        m_modelWithUpdates = std::make_unique<AppModel>(*m_host, std::nullopt);
        m_modelWithUpdates->updater().start();
    }
    return *m_modelWithUpdates;
}

SimulatedMac::~SimulatedMac() {
    m_modelWithUpdates.reset();
    m_model.reset();
    platform::setToolLocator(nullptr);
}

} // namespace screenshots
