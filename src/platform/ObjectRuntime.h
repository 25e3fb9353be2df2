#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vantermoor::platform {

// What the object runtime tells about an instance method before it is called.
struct RuntimeMethod {
    // The number of arguments, the receiver and the selector included (2 for a method without
    // parameters).
    unsigned argumentCount = 0;
    // The return type's encoding ("B", "c", "v", ...).
    QString returnType;
    // The encodings of all arguments from index 0 (the receiver, "@") and 1 (the selector, ":").
    std::vector<QString> argumentTypes;

    // The encoding of one argument; absent past the last one.
    std::optional<QString> argumentType(unsigned index) const {
        if (index >= argumentTypes.size()) return std::nullopt;
        return argumentTypes[index];
    }
};

// An instance of a class found by name. Its methods are looked up on its class and called
// directly through their implementation; every call returns the method's one-byte result.
// Callers check a method's signature before they call it: a call whose signature does not match
// is a programming error the runtime cannot catch.
class RuntimeObject {
public:
    virtual ~RuntimeObject() = default;

    virtual bool respondsToSelector(const QString &selector) = 0;
    // The instance method of the object's class; absent when the class has none.
    virtual std::optional<RuntimeMethod> instanceMethod(const QString &selector) = 0;

    // Calls a method without parameters.
    virtual std::uint8_t call(const QString &selector) = 0;
    // Calls a method with one one-byte parameter.
    virtual std::uint8_t call(const QString &selector, std::uint8_t argument) = 0;
    // Calls a method whose one parameter points to a structure the method fills; the buffer
    // must be at least as large as that structure.
    virtual std::uint8_t call(const QString &selector, std::span<std::byte> buffer) = 0;
};

// The object runtime: classes by name.
class ObjectRuntime {
public:
    virtual ~ObjectRuntime() = default;

    // A new instance made with the class's plain initialiser; null when no class has the name,
    // the class does not derive from the root object class, or the initialiser gave nothing.
    virtual std::unique_ptr<RuntimeObject> instantiate(const QString &className) = 0;
};

} // namespace vantermoor::platform
