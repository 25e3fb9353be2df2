// The simulated "shortcuts": lists the Shortcuts library and runs the Do Not Disturb companion
// shortcut. The companion reads its command ("read", "on" or "off") from the input file,
// switches the simulated Focus, and writes its one answer line to the output file.
//
// A test can make another Focus come on while the companion switches (setFocusDuringNextRun): it
// comes on after the switch and before the answer is written, as when the user picks a Focus in
// Control Centre at that moment.

#include "core/DNDShortcut.h"
#include "core/Error.h"
#include "core/JSONFile.h"
#include "core/Scoped.h"
#include "platform/sim/FocusState.h"
#include "platform/sim/SimTools.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vantermoor::platform::sim::tools {

namespace {

int usage() {
    printError(QStringLiteral("OVERVIEW: Command-line utility for running shortcuts.\n\n"
                              "USAGE: shortcuts list [--show-identifiers]\n"
                              "       shortcuts run <shortcut-name-or-identifier> [--input-path <input-path>] "
                              "[--output-path <output-path>] [--output-type <output-type>]\n"));
    return 64;
}

int list(StateStore &store, const QStringList &arguments) {
    const bool identifiers = arguments.contains(QStringLiteral("--show-identifiers"));
    QString listing;
    for (const InstalledShortcut &shortcut : installedShortcuts(store.read())) {
        listing += identifiers ? QStringLiteral("%1 (%2)\n").arg(shortcut.name, shortcut.identifier) : shortcut.name + QLatin1Char('\n');
    }
    printOut(listing);
    return 0;
}

// Files are exchanged only inside the simulated Mac: a path whose folder lies elsewhere is
// refused, so a run never reads or writes this machine's files.
bool insideHost(const StateStore &store, const QString &path) {
    const QString root = QFileInfo(store.folder()).canonicalFilePath();
    const QString folder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    return !root.isEmpty() && !folder.isEmpty() && (folder + QLatin1Char('/')).startsWith(root + QLatin1Char('/'));
}

// Writes the answer as the shortcut's text output: the line alone, without a line end.
void writeOutput(const QString &path, const QString &text) {
    UniqueFd file(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file) FileError::fail(QStringLiteral("写入"), path, errno);
    file::writeAll(file.get(), text.toUtf8(), path);
    if (file.close() != 0) FileError::fail(QStringLiteral("写入"), path, errno);
}

int runCompanion(StateStore &store, const QString &inputPath, const QString &outputPath) {
    const auto input = file::readIfPresent(inputPath);
    if (!input) {
        printError(QStringLiteral("Error: The file “%1” couldn’t be opened because there is no such file.\n").arg(inputPath));
        return 1;
    }
    const QString command = QString::fromUtf8(*input).trimmed();
    const bool switching = command == QLatin1String("on") || command == QLatin1String("off");
    if (command == QLatin1String("on")) {
        setFocusMode(store, kDoNotDisturbFocus);
    } else if (command == QLatin1String("off") && focusMode(store.read()) == kDoNotDisturbFocus) {
        setFocusMode(store, QString());
    }
    if (switching) {
        std::optional<QString> otherFocus;
        store.update([&](QJsonObject &state) { otherFocus = takeFocusDuringRun(state); });
        if (otherFocus) setFocusMode(store, *otherFocus);
    }

    if (!outputPath.isEmpty()) writeOutput(outputPath, QStringLiteral("vantermoor-dnd-v1:") + focusMode(store.read()));
    return 0;
}

int run(StateStore &store, const QStringList &arguments) {
    if (arguments.size() < 2) return usage();
    const QString wanted = arguments.at(1);
    QString inputPath;
    QString outputPath;
    for (qsizetype i = 2; i < arguments.size(); i += 2) {
        if (i + 1 >= arguments.size()) return usage();
        const QString &option = arguments.at(i);
        if (option == QLatin1String("--input-path")) {
            inputPath = arguments.at(i + 1);
        } else if (option == QLatin1String("--output-path")) {
            outputPath = arguments.at(i + 1);
        } else if (option != QLatin1String("--output-type")) {
            return usage();
        }
    }
    for (const QString &path : {inputPath, outputPath}) {
        if (!path.isEmpty() && !insideHost(store, path)) {
            printError(QStringLiteral("Error: “%1” is outside the simulated Mac; the simulated shortcuts tool refuses it.\n").arg(path));
            return 1;
        }
    }

    const auto shortcuts = installedShortcuts(store.read());
    const auto found = std::find_if(shortcuts.begin(), shortcuts.end(), [&](const InstalledShortcut &shortcut) {
        return shortcut.name == wanted || shortcut.identifier.compare(wanted, Qt::CaseInsensitive) == 0;
    });
    if (found == shortcuts.end()) {
        printError(QStringLiteral("Error: The shortcut “%1” couldn’t be found.\n").arg(wanted));
        return 1;
    }
    // Only the companion shortcut does something here; the other shortcuts of the library finish
    // without output.
    if (found->name != DNDShortcut::name) return 0;
    return runCompanion(store, inputPath, outputPath);
}

} // namespace

int shortcuts(StateStore &store, const QStringList &arguments) {
    if (arguments.isEmpty()) return usage();
    if (arguments.first() == QLatin1String("list")) return list(store, arguments);
    if (arguments.first() == QLatin1String("run")) return run(store, arguments);
    return usage();
}

} // namespace vantermoor::platform::sim::tools
