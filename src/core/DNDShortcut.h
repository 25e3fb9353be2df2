#pragma once

#include "core/Error.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

// The platform-free side of the companion shortcut that reads and switches Do Not Disturb:
// its name, how its identifier is found in a listing, the line it prints and the states
// that line and the installation check can report.
namespace vantermoor {

namespace DNDShortcut {

// The exact name under which the companion shortcut is installed and looked for.
inline const QString name = QStringLiteral("青禾小舟勿扰开关");

// The identifier of the installed companion shortcut in the listing the shortcuts tool prints
// for "list --show-identifiers" (one "name (UUID)" per line), in upper case; absent when it
// is not installed. Fails when two shortcuts carry the companion's name, because we could not
// tell which one to run.
std::optional<QString> identifier(const QString &listing);

} // namespace DNDShortcut

// The Focus the shortcut reported.
class DNDState {
public:
    enum class Kind { other, on, off };

    // A Focus other than Do Not Disturb is on; carries the name the shortcut reported.
    static DNDState other(QString name) { return DNDState(Kind::other, std::move(name)); }
    // Do Not Disturb is on.
    static DNDState on() { return DNDState(Kind::on, {}); }
    // No Focus is on.
    static DNDState off() { return DNDState(Kind::off, {}); }

    // Parses the one line the shortcut prints: "vantermoor-dnd-v1:" followed by the name of the
    // active Focus (nothing when none is on).
    static DNDState parse(const QString &output);

    Kind kind() const noexcept { return m_kind; }
    // The reported Focus name of `other`; empty for the other cases.
    const QString &name() const noexcept { return m_name; }

    friend bool operator==(const DNDState &, const DNDState &) = default;

private:
    DNDState(Kind kind, QString name) : m_kind(kind), m_name(std::move(name)) {}

    Kind m_kind;
    QString m_name;
};

// Whether the companion shortcut is installed, as far as the application knows.
class DNDInstallation {
public:
    enum class Kind { failed, checking, missing, installed };

    // Not known yet: the initial value.
    DNDInstallation() = default;

    // The installation check itself failed; carries its message.
    static DNDInstallation failed(QString message) { return DNDInstallation(Kind::failed, std::move(message)); }
    static DNDInstallation checking() { return DNDInstallation(); }
    static DNDInstallation missing() { return DNDInstallation(Kind::missing, {}); }
    static DNDInstallation installed() { return DNDInstallation(Kind::installed, {}); }

    Kind kind() const noexcept { return m_kind; }
    // The message of `failed`; empty for the other cases.
    const QString &message() const noexcept { return m_message; }

    friend bool operator==(const DNDInstallation &, const DNDInstallation &) = default;

private:
    DNDInstallation(Kind kind, QString message) : m_kind(kind), m_message(std::move(message)) {}

    Kind m_kind = Kind::checking;
    QString m_message;
};

// Raised when the companion shortcut is needed and not installed. Callers catch it by type to
// open the shortcut set-up instead of showing a banner.
class DNDShortcutError : public Error {
public:
    enum class Code { notInstalled };

    explicit DNDShortcutError(Code code = Code::notInstalled);
    static DNDShortcutError notInstalled() { return DNDShortcutError(Code::notInstalled); }

    Code code() const noexcept { return m_code; }

    // There is one case, so all values are equal.
    friend bool operator==(const DNDShortcutError &, const DNDShortcutError &) { return true; }

private:
    Code m_code;
};

inline size_t qHash(const DNDShortcutError &error, size_t seed = 0) noexcept {
    return seed ^ static_cast<size_t>(error.code());
}

// Identity of the system's Do Not Disturb assertions file at one moment: the file changes
// whenever a Focus is switched, so an unchanged fingerprint means a cached state still holds.
class DNDStateFingerprint {
public:
    struct File {
        std::int64_t seconds;      // modification time, whole seconds
        std::int64_t nanoseconds;  // modification time, nanoseconds part
        std::int64_t size;         // bytes
        std::uint64_t inode;
        friend bool operator==(const File &, const File &) = default;
    };
    // The file's status could not be taken; carries the error number.
    struct Unavailable {
        std::int32_t error;
        friend bool operator==(const Unavailable &, const Unavailable &) = default;
    };

    static DNDStateFingerprint file(std::int64_t seconds, std::int64_t nanoseconds, std::int64_t size, std::uint64_t inode) {
        return DNDStateFingerprint(File{seconds, nanoseconds, size, inode});
    }
    static DNDStateFingerprint unavailable(std::int32_t error) { return DNDStateFingerprint(Unavailable{error}); }

    bool isAvailable() const noexcept { return std::holds_alternative<File>(m_value); }
    const std::variant<File, Unavailable> &value() const noexcept { return m_value; }

    friend bool operator==(const DNDStateFingerprint &, const DNDStateFingerprint &) = default;

private:
    explicit DNDStateFingerprint(std::variant<File, Unavailable> value) : m_value(value) {}

    std::variant<File, Unavailable> m_value;
};

// The result of one run of the shortcut, with the fingerprint the reader took for that run.
struct DNDReadObservation {
    DNDState state;
    DNDStateFingerprint fingerprint;
};

} // namespace vantermoor
