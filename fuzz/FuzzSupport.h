#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

// What every fuzz target shares. A target checks properties of what a reader promises, not only
// that it does not crash; a broken property aborts with a message, so that libFuzzer keeps the
// input as a crash and the sanitizers' report shows where.
namespace vantermoor::fuzz {

[[noreturn]] inline void broken(const char *property, const QString &detail = QString()) {
    std::fprintf(stderr, "\nProperty broken: %s\n", property);
    if (!detail.isEmpty()) std::fprintf(stderr, "%s\n", detail.toUtf8().constData());
    std::abort();
}

inline void require(bool holds, const char *property, const QString &detail = QString()) {
    if (!holds) broken(property, detail);
}

// Runs `body`: true when the reader accepted the input, false when it refused it with one of its
// own error types `Allowed`. Any other exception breaks the property: callers rely on catching
// the reader's error type.
template <typename... Allowed, typename Body>
bool accepted(const char *reader, Body &&body) {
    try {
        body();
        return true;
    } catch (const std::exception &error) {
        if ((dynamic_cast<const Allowed *>(&error) || ...)) return false;
        broken(reader, QStringLiteral("failed with the unexpected %1: %2").arg(QString::fromLatin1(typeid(error).name()), QString::fromUtf8(error.what())));
    } catch (...) {
        broken(reader, QStringLiteral("threw something that is no std::exception"));
    }
}

// The input as text, for messages.
inline QString shown(const QByteArray &bytes) { return QString::fromUtf8(bytes.left(2000)); }

} // namespace vantermoor::fuzz
