#include "SimulatedMac.h"

#include "app/model/AppModel.h"
#include "platform/ToolLocator.h"
#include "platform/sim/SimHost.h"

using namespace vantermoor;

namespace screenshots {

namespace {

std::unique_ptr<SimulatedMac> &current() {
    static std::unique_ptr<SimulatedMac> mac;
    return mac;
}

} // namespace

SimulatedMac &SimulatedMac::shared() {
    if (!current()) current().reset(new SimulatedMac());
    return *current();
}

void SimulatedMac::release() { current().reset(); }

SimulatedMac::SimulatedMac() {
    if (!m_folder.isValid()) qFatal("Cannot create a temporary folder for the simulated Mac");
    m_host = std::make_unique<platform::sim::SimHost>(m_folder.filePath(QStringLiteral("mac")));
    // Whatever runs a system tool reaches this Mac's simulated tools, never the machine's own.
    platform::setToolLocator(m_host->toolLocator());
    m_model = std::make_unique<AppModel>(*m_host, m_folder.filePath(QStringLiteral("data")));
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
