#pragma once

#include <QString>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <typeinfo>

namespace vantermoor::platform {

// A library loaded at run time. Destroying it closes the library.
class Library {
public:
    virtual ~Library() = default;

    // The exported function with the given C prototype, ready to call; empty when the library
    // does not export the symbol or the function cannot be called with that prototype.
    template <typename Signature>
    std::function<Signature> function(const QString &symbol) {
        const std::any found = lookup(symbol, typeid(Signature));
        if (const auto *callable = std::any_cast<std::function<Signature>>(&found)) return *callable;
        return {};
    }

protected:
    // The symbol wrapped as a std::function of the given signature inside the std::any, or an
    // empty std::any.
    virtual std::any lookup(const QString &symbol, const std::type_info &signature) = 0;
};

// Opening libraries by path with lazy binding.
class Libraries {
public:
    virtual ~Libraries() = default;

    // The opened library; null when it cannot be opened.
    virtual std::unique_ptr<Library> open(const QString &path) = 0;
};

namespace library {

// The private frameworks this program loads when present, and the prototypes it calls them by.
inline const QString kDisplayServices = QStringLiteral("/System/Library/PrivateFrameworks/DisplayServices.framework/DisplayServices");
inline const QString kCoreBrightness = QStringLiteral("/System/Library/PrivateFrameworks/CoreBrightness.framework/CoreBrightness");
inline const QString kLogin = QStringLiteral("/System/Library/PrivateFrameworks/login.framework/login");

inline const QString kGetBrightnessSymbol = QStringLiteral("DisplayServicesGetBrightness");
inline const QString kSetBrightnessSymbol = QStringLiteral("DisplayServicesSetBrightness");
inline const QString kLockScreenSymbol = QStringLiteral("SACLockScreenImmediate");

using GetBrightness = std::int32_t(std::uint32_t display, float *value);
using SetBrightness = std::int32_t(std::uint32_t display, float value);
using LockScreen = std::int32_t();

} // namespace library

} // namespace vantermoor::platform
