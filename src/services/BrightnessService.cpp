#include "services/BrightnessService.h"

#include "core/Error.h"
#include "core/Models.h"

#include <algorithm>
#include <cmath>

namespace vantermoor {

namespace {

// The dimmest brightness a new target may ask for.
constexpr double kMinimumTarget = 0.05;

} // namespace

BrightnessService::BrightnessService(platform::Host &host)
    : m_displays(host.displays()), m_handle(host.libraries().open(platform::library::kDisplayServices)) {
    if (!m_handle) return;
    auto get = m_handle->function<platform::library::GetBrightness>(platform::library::kGetBrightnessSymbol);
    auto set = m_handle->function<platform::library::SetBrightness>(platform::library::kSetBrightnessSymbol);
    if (get && set) {
        m_get = std::move(get);
        m_set = std::move(set);
    }
}

double BrightnessService::read() {
    float value = 0;
    const bool readable = m_get && m_get(m_displays.mainDisplay(), &value) == platform::kSuccess;
    // Only a fraction of full brightness is an answer; negatives and NaN are not.
    if (!readable || !(value >= 0.0f && value <= 1.0f)) {
        throw VantermoorError(QStringLiteral("当前主显示器不支持此亮度接口；请使用显示器自身的调节功能"));
    }
    return value;
}

void BrightnessService::set(double value) {
    apply(std::isnan(value) ? kMinimumTarget : std::clamp(value, kMinimumTarget, 1.0));
}

void BrightnessService::restore(double value) {
    // A value the display reported below the floor goes back as it was: clamping it would never
    // confirm and would leave the scene unrestorable. Anything else is treated as set() would.
    if (value >= 0.0 && value < kMinimumTarget) {
        apply(value);
        return;
    }
    set(value);
}

void BrightnessService::apply(double target) {
    if (!m_set || m_set(m_displays.mainDisplay(), static_cast<float>(target)) != platform::kSuccess) {
        throw VantermoorError(QStringLiteral("主显示器拒绝亮度调节"));
    }
    const double shown = read();
    if (!(std::abs(shown - target) < kLevelConfirmationTolerance)) throw VantermoorError(QStringLiteral("亮度调节结果未能确认"));
}

} // namespace vantermoor
