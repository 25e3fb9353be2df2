// The simulated "osascript": runs the scripts the application sends, one form each, and fails
// on any other script in the real tool's error form ("0:<end>: execution error: <text> (<code>)").
// A form is a function that recognises its script and runs it; a new script joins by adding its
// function to kScriptForms. Denied automation is a scripted fault of the tool, ending with the
// real "Not authorized to send Apple events to System Events. (-1743)" (or "… to Finder.").

#include "core/Json.h"
#include "platform/sim/Faults.h"
#include "platform/sim/PowerState.h"
#include "platform/sim/PreferenceState.h"
#include "platform/sim/SimTools.h"
#include "platform/sim/WorkspaceState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <functional>
#include <optional>

namespace vantermoor::platform::sim::tools {

namespace {

// Runs the script when it has this form (answering the exit status); absent when it does not.
using ScriptForm = std::optional<int> (*)(StateStore &store, const QString &script);

int executionError(const QString &script, const QString &text, int code) {
    printError(QStringLiteral("0:%1: execution error: %2 (%3)\n").arg(QString::number(script.size()), text, QString::number(code)));
    return 1;
}

int syntaxError(const QString &script, const QString &text) {
    printError(QStringLiteral("0:%1: syntax error: %2 (-2741)\n").arg(QString::number(script.size()), text));
    return 1;
}

// An AppleScript string literal starting at `start` (just after its opening quote), unescaped as
// AppleScript does; `end` is set past the closing quote. Absent when the literal is malformed.
std::optional<QString> stringLiteral(const QString &script, qsizetype start, qsizetype *end) {
    QString text;
    for (qsizetype i = start; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (c == QLatin1Char('"')) {
            *end = i + 1;
            return text;
        }
        if (c != QLatin1Char('\\')) {
            text += c;
            continue;
        }
        if (++i == script.size()) return std::nullopt;
        switch (script.at(i).unicode()) {
        case '\\': text += QLatin1Char('\\'); break;
        case '"': text += QLatin1Char('"'); break;
        case 'n': text += QLatin1Char('\n'); break;
        case 'r': text += QLatin1Char('\r'); break;
        case 't': text += QLatin1Char('\t'); break;
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

// The power settings a command may change, and their values.
bool authorisedSetting(const QString &name, const QString &value) {
    return (name == QLatin1String("lowpowermode") || name == QLatin1String("highpowermode")) &&
           (value == QLatin1String("0") || value == QLatin1String("1"));
}

// `do shell script "…" with administrator privileges`: the only command it runs is the power tool
// changing energy modes, "/usr/bin/pmset", a source flag and one or more pairs of lowpowermode or
// highpowermode with 0 or 1, separated by single spaces. Nothing else reaches a shell.
std::optional<int> administratorShellScript(StateStore &store, const QString &script) {
    static const QString prefix = QStringLiteral("do shell script \"");
    static const QString suffix = QStringLiteral(" with administrator privileges");
    if (!script.startsWith(prefix)) return std::nullopt;
    qsizetype end = 0;
    const auto command = stringLiteral(script, prefix.size(), &end);
    if (!command) return syntaxError(script, QStringLiteral("Expected “\"” but found unknown token."));
    if (script.mid(end) != suffix) return std::nullopt;

    const QStringList words = command->split(QLatin1Char(' '));
    const auto source = words.size() >= 2 ? powerSourceForFlag(words.at(1)) : std::nullopt;
    bool authorised = words.size() >= 4 && words.size() % 2 == 0 && words.first() == QLatin1String("/usr/bin/pmset") && source;
    std::vector<std::pair<QString, QString>> settings;
    for (qsizetype i = 2; authorised && i + 1 < words.size(); i += 2) {
        authorised = authorisedSetting(words.at(i), words.at(i + 1));
        settings.emplace_back(words.at(i), words.at(i + 1));
    }
    if (!authorised) {
        return executionError(script, QStringLiteral("the simulated Mac runs no administrator command but “/usr/bin/pmset -b|-c|-u "
                                                     "lowpowermode|highpowermode 0|1”: %1").arg(*command), 1);
    }
    bool applied = false;
    store.update([&](QJsonObject &state) { applied = applyPowerSettings(state, *source, settings); });
    if (!applied) return executionError(script, QStringLiteral("pmset: this Mac has no %1 settings").arg(*source), 1);
    return 0;
}

// The System Events settings the application writes: dark mode ("AppleInterfaceStyle" "Dark" in
// the any-application domain, removed for light) and the Dock's auto-hide. A write that a scripted
// preference fault refuses fails as System Events does.
std::optional<int> systemEventsPreference(StateStore &store, const QString &script) {
    struct Setting {
        QString prefix;
        QString domain;
        QString key;
        std::function<std::optional<PreferenceValue>(bool on)> value;
    };
    static const std::array<Setting, 2> settings{
        Setting{QStringLiteral("tell application \"System Events\" to tell appearance preferences to set dark mode to "), kAnyApplicationDomain,
                QStringLiteral("AppleInterfaceStyle"),
                [](bool on) { return on ? std::optional(PreferenceValue::string(QStringLiteral("Dark"))) : std::nullopt; }},
        Setting{QStringLiteral("tell application \"System Events\" to tell dock preferences to set autohide to "), QStringLiteral("com.apple.dock"),
                QStringLiteral("autohide"), [](bool on) { return std::optional(PreferenceValue::boolean(on)); }},
    };
    for (const Setting &setting : settings) {
        if (!script.startsWith(setting.prefix)) continue;
        const QString word = script.mid(setting.prefix.size());
        if (word != QLatin1String("true") && word != QLatin1String("false")) return std::nullopt;
        const std::optional<PreferenceValue> value = setting.value(word == QLatin1String("true"));
        const Status status = applyChange(store, Change{
            QStringLiteral("preferences.write"),
            preferenceTarget(setting.domain, setting.key),
            [&](const QJsonObject &state) { return encodeOptionalPreference(storedPreference(state, setting.domain, setting.key)); },
            [&](QJsonObject &state) {
                setUserPreference(state, setting.domain, setting.key, value);
                return kSuccess;
            },
        });
        if (status != kSuccess) return executionError(script, QStringLiteral("System Events got an error: Access not allowed."), -10003);
        return 0;
    }
    return std::nullopt;
}

// `tell application id "…" to playpause`: an installed player toggles its playing flag
// ("music.playing.<bundle id>"), started first in the background when it is not running. Any
// other application does not understand the message.
std::optional<int> playPause(StateStore &store, const QString &script) {
    static const QString prefix = QStringLiteral("tell application id \"");
    static const QString suffix = QStringLiteral(" to playpause");
    static const QStringList players{QStringLiteral("com.apple.Music"), QStringLiteral("com.spotify.client")};
    if (!script.startsWith(prefix)) return std::nullopt;
    qsizetype end = 0;
    const auto identifier = stringLiteral(script, prefix.size(), &end);
    if (!identifier) return syntaxError(script, QStringLiteral("Expected “\"” but found unknown token."));
    if (script.mid(end) != suffix) return std::nullopt;

    std::optional<int> failure;
    store.update([&](QJsonObject &state) {
        const QJsonArray installed = arrayAt(state, {QStringLiteral("workspace"), QStringLiteral("installed")});
        const qsizetype index = indexOf(installed, QStringLiteral("bundleIdentifier"), *identifier);
        if (index < 0) {
            failure = syntaxError(script, QStringLiteral("Can’t get application id \"%1\".").arg(*identifier));
            return;
        }
        const QJsonObject application = json::object(installed.at(index), QStringLiteral("workspace.installed[]"));
        if (!players.contains(*identifier)) {
            const QString name = optionalString(application, QStringLiteral("name")).value_or(*identifier);
            failure = executionError(script, QStringLiteral("%1 got an error: %1 doesn’t understand the “playpause” message.").arg(name), -1708);
            return;
        }
        const QJsonArray running = applicationEntries(state);
        bool started = false;
        for (qsizetype i = 0; i < running.size() && !started; ++i) {
            const RunningApplication entry = decodeApplication(running.at(i), json::element(QStringLiteral("workspace.applications"), i));
            started = !entry.terminated && entry.bundleIdentifier == *identifier;
        }
        if (!started) launchApplication(state, application, json::string(application.value(QStringLiteral("location")), QStringLiteral("location")));
        const QStringList playing{QStringLiteral("music"), QStringLiteral("playing"), *identifier};
        setValueAt(state, playing, !valueAt(state, playing).toBool());
    });
    return failure.value_or(0);
}

// `tell application "Finder" to empty trash`: removes everything in the simulated user's Trash
// ("home/.Trash" in the host), hidden items included. Links are removed, never followed, and a
// Trash that leads out of the host (a link) is refused, so nothing of this machine is deleted. An
// item that cannot be removed stops the emptying, as the Finder reports it.
std::optional<int> emptyTrash(StateStore &store, const QString &script) {
    if (script != QLatin1String("tell application \"Finder\" to empty trash")) return std::nullopt;
    const QString trash = store.folder() + QStringLiteral("/home/.Trash");
    const QFileInfo folder(trash);
    if (!folder.exists() && !folder.isSymLink()) return 0;
    const QString host = QFileInfo(store.folder()).canonicalFilePath();
    if (folder.isSymLink() || !folder.isDir() || !folder.canonicalFilePath().startsWith(host + QLatin1Char('/'))) {
        return executionError(script, QStringLiteral("Finder got an error: The Trash of the simulated user is not a folder inside its host."), -10000);
    }
    const QFileInfoList items = QDir(trash).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &item : items) {
        const bool removed = item.isDir() && !item.isSymLink() ? QDir(item.filePath()).removeRecursively() : QFile::remove(item.filePath());
        if (!removed) {
            return executionError(
                script, QStringLiteral("Finder got an error: The operation can’t be completed because the item “%1” is in use.").arg(item.fileName()),
                -8003);
        }
    }
    return 0;
}

constexpr ScriptForm kScriptForms[] = {administratorShellScript, systemEventsPreference, playPause, emptyTrash};

} // namespace

int osascript(StateStore &store, const QStringList &arguments) {
    if (arguments.size() != 2 || arguments.first() != QLatin1String("-e")) {
        printError(QStringLiteral("usage: osascript [-l language] [-e script] [-i] [-s {ehso}] [programfile] [argument ...]\n"
                                  "(the simulated osascript takes one script: osascript -e SCRIPT)\n"));
        return 1;
    }
    const QString &script = arguments.at(1);
    for (const ScriptForm form : kScriptForms) {
        if (const auto status = form(store, script)) return *status;
    }
    return executionError(script, QStringLiteral("The simulated Mac does not run this script."), -1708);
}

} // namespace vantermoor::platform::sim::tools
