#include "services/SystemGateway.h"

namespace vantermoor {

SystemGateway::SystemGateway(platform::Host &host, SystemGatewayOptions options)
    : m_host(host),
      m_options(std::move(options)),
      m_audio(host),
      m_brightness(host),
      m_focus(host, m_options.focus),
      m_preferences([] { return Preferences(); }) {}

void SystemGateway::setPreferences(std::function<Preferences()> preferences) { m_preferences = std::move(preferences); }

} // namespace vantermoor
