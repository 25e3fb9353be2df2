#pragma once

#include "core/Error.h"

#include <QString>

#include <exception>

namespace vantermoor::testing {

// The user-facing description of what `body` throws; empty when it throws nothing.
template <typename Body>
QString failure(Body &&body) {
    try {
        body();
    } catch (const std::exception &error) {
        return userDescription(error);
    }
    return {};
}

} // namespace vantermoor::testing
