// The simulated "defaults": reads a key of a preference domain and writes Booleans, in the forms
// and with the messages of the real tool.

#include "platform/sim/Faults.h"
#include "platform/sim/PreferenceState.h"
#include "platform/sim/SimTools.h"

#include <QDateTime>
#include <QLocale>

#include <sys/syscall.h>
#include <unistd.h>

namespace vantermoor::platform::sim::tools {

namespace {

// "-g" and "-globalDomain" name the any-application domain, as "NSGlobalDomain" does.
QString domainName(const QString &argument) {
    // Both spellings map to the same any-application domain. Every other argument passes through
    // unchanged as the domain name.
    if (argument == QLatin1String("-g") || argument == QLatin1String("-globalDomain")) return kAnyApplicationDomain;
    return argument;
}

// How the real tool names a domain in its messages.
QString messageName(const QString &domain) {
    // Messages name the any-application domain by this spelling rather than by the internal name
    // it is stored under.
    return domain == kAnyApplicationDomain ? QStringLiteral("kCFPreferencesAnyApplication") : domain;
}

// The prefix of the tool's logged messages: time, process name and process and thread ids.
QString logPrefix() {
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // The kernel's id of the calling thread, read with a direct system call.
    const long thread = static_cast<long>(::syscall(SYS_gettid));
    // Gives the time, then "defaults[", the process id, a colon, the thread id and "] ", in that
    // order.
    return QStringLiteral("%1 defaults[%2:%3] ").arg(time).arg(::getpid()).arg(thread);
}

QString formatted(const PreferenceValue &value) {
    switch (value.type()) {
    // Booleans print as 1 or 0, never as true or false.
    case PreferenceValue::Type::Boolean: return *value.boolValue() ? QStringLiteral("1") : QStringLiteral("0");
    case PreferenceValue::Type::Integer: return QString::number(static_cast<qint64>(*value.number()));
    // Shortest text that reads back to the same double, so a stored 0.35 prints as "0.35" rather
    // than with trailing digits.
    case PreferenceValue::Type::Real: return QString::number(*value.number(), 'g', QLocale::FloatingPointShortest);
    case PreferenceValue::Type::String: return *value.text();
    case PreferenceValue::Type::Other:
        // Only empty brackets are printed, on two lines; the contents are never shown. The default
        // state's AppleLanguages is such an array.
        if (value.kind() == QLatin1String("array")) return QStringLiteral("(\n)");
        if (value.kind() == QLatin1String("dictionary")) return QStringLiteral("{\n}");
        return QStringLiteral("<%1>").arg(value.kind());
    }
    // Reached only if type() returns a value outside the enumeration.
    return {};
}

std::optional<bool> parseBoolean(const QString &text) {
    // Case-insensitive match, so "YES" and "False" are accepted. "1", "0" or any other text gives
    // no value.
    const QString lower = text.toLower();
    if (lower == QLatin1String("true") || lower == QLatin1String("yes")) return true;
    if (lower == QLatin1String("false") || lower == QLatin1String("no")) return false;
    return std::nullopt;
}

int usage(const QStringList &arguments) {
    printError(QStringLiteral("defaults (simulated): unsupported arguments: %1\n"
                              "The simulated tool reads keys (defaults read DOMAIN KEY) and writes Booleans "
                              "(defaults write DOMAIN KEY -bool true|false).\n")
                   .arg(arguments.join(QLatin1Char(' '))));
    return 1;
}

int read(StateStore &store, const QString &domain, const QString &key) {
    // Reads the whole current state for every call. A key that is not stored gives the "does not
    // exist" message and status 1.
    const auto value = storedPreference(store.read(), domain, key);
    if (!value) {
        printError(QStringLiteral("%1\nThe domain/default pair of (%2, %3) does not exist\n").arg(logPrefix(), messageName(domain), key));
        return 1;
    }
    printOut(formatted(*value) + QLatin1Char('\n'));
    return 0;
}

int writeBoolean(StateStore &store, const QString &domain, const QString &key, bool value) {
    // The third member reports the key's stored value before the write, possibly absent; the
    // fourth performs the write on the state.
    const Status status = applyChange(store, Change{
        QStringLiteral("preferences.write"),
        preferenceTarget(domain, key),
        [&](const QJsonObject &state) { return encodeOptionalPreference(storedPreference(state, domain, key)); },
        [&](QJsonObject &state) {
            setUserPreference(state, domain, key, PreferenceValue::boolean(value));
            return kSuccess;
        },
    });
    // Any status other than kSuccess prints the failure message and exits with 1.
    if (status != kSuccess) {
        printError(QStringLiteral("%1\nCould not write domain %2; exiting\n").arg(logPrefix(), messageName(domain)));
        return 1;
    }
    return 0;
}

} // namespace

int defaults(StateStore &store, const QStringList &arguments) {
    // Exactly three arguments are accepted: read, the domain and the key.
    if (arguments.size() == 3 && arguments.at(0) == QLatin1String("read")) {
        return read(store, domainName(arguments.at(1)), arguments.at(2));
    }
    // Writes need exactly five arguments and a "-bool" or "-boolean" flag; other value types fall
    // through to usage.
    if (arguments.size() == 5 && arguments.at(0) == QLatin1String("write") &&
        (arguments.at(3) == QLatin1String("-bool") || arguments.at(3) == QLatin1String("-boolean"))) {
        const auto value = parseBoolean(arguments.at(4));
        // An unparsable value prints usage, and the store is not touched.
        if (!value) return usage(arguments);
        return writeBoolean(store, domainName(arguments.at(1)), arguments.at(2), *value);
    }
    // Anything else, including a wrong argument count, prints usage and exits with 1.
    return usage(arguments);
}

} // namespace vantermoor::platform::sim::tools
