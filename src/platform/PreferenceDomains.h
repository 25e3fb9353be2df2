#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace vantermoor::platform {

// One value copied out of a preference domain. Booleans, integers and reals are all numbers
// to a reader (the platform hands out one number class for the three), so a Boolean written
// with "-bool" reads as a number 0 or 1 and an integer 1 reads as true.
class PreferenceValue {
public:
    enum class Type { Boolean, Integer, Real, String, Other };

    static PreferenceValue boolean(bool value) { return PreferenceValue(Type::Boolean, value); }
    static PreferenceValue integer(std::int64_t value) { return PreferenceValue(Type::Integer, value); }
    static PreferenceValue real(double value) { return PreferenceValue(Type::Real, value); }
    static PreferenceValue string(QString value) { return PreferenceValue(Type::String, std::move(value)); }
    // A value of a kind no reader here interprets (an array, a dictionary, data, a date),
    // named by its kind.
    static PreferenceValue other(QString kind) { return PreferenceValue(Type::Other, std::move(kind)); }

    Type type() const { return m_type; }
    bool isNumber() const { return m_type == Type::Boolean || m_type == Type::Integer || m_type == Type::Real; }

    // The numeric value of a number (a Boolean is 0 or 1); absent for strings and other kinds.
    std::optional<double> number() const {
        switch (m_type) {
        case Type::Boolean: return std::get<bool>(m_value) ? 1.0 : 0.0;
        case Type::Integer: return static_cast<double>(std::get<std::int64_t>(m_value));
        case Type::Real: return std::get<double>(m_value);
        default: return std::nullopt;
        }
    }
    // A number's Boolean value: non-zero is true. Absent for strings and other kinds.
    std::optional<bool> boolValue() const {
        const auto n = number();
        if (!n) return std::nullopt;
        return *n != 0.0;
    }
    // A string's text; absent for every other kind.
    std::optional<QString> text() const {
        if (m_type != Type::String) return std::nullopt;
        return std::get<QString>(m_value);
    }
    // The kind's name: "boolean", "integer", "real", "string", or the name given to other().
    QString kind() const {
        switch (m_type) {
        case Type::Boolean: return QStringLiteral("boolean");
        case Type::Integer: return QStringLiteral("integer");
        case Type::Real: return QStringLiteral("real");
        case Type::String: return QStringLiteral("string");
        case Type::Other: return std::get<QString>(m_value);
        }
        return {};
    }

    friend bool operator==(const PreferenceValue &, const PreferenceValue &) = default;

private:
    using Storage = std::variant<bool, std::int64_t, double, QString>;
    PreferenceValue(Type type, Storage value) : m_type(type), m_value(std::move(value)) {}

    Type m_type;
    Storage m_value;
};

// The preference domains of other applications (the Finder, the Dock, the window manager, the
// appearance), read for the current user on any host. Reads are served from the process's own
// copy of a domain, which synchronize() refreshes: a change written by another process (the
// "defaults" tool) shows only after the domain was synchronised.
class PreferenceDomains {
public:
    virtual ~PreferenceDomains() = default;

    // Refreshes the process's copy of the domain; false when the domain cannot be synchronised.
    virtual bool synchronize(const QString &domain) = 0;
    // The value stored under the key (a value forced by device management wins); absent when none.
    virtual std::optional<PreferenceValue> copyValue(const QString &domain, const QString &key) = 0;
    // Whether device management forces the key's value in the domain.
    virtual bool isForced(const QString &domain, const QString &key) = 0;
};

// The domain of settings that apply to every application of the current user ("-g" to the
// defaults tool); the appearance lives here.
inline const QString kAnyApplicationDomain = QStringLiteral("NSGlobalDomain");

} // namespace vantermoor::platform
