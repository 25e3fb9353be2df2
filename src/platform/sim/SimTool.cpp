// vantermoor-simtool: the system tools of a simulated Mac. The host links the executable into
// its own folder under each tool's name ("<host>/bin/defaults", "<host>/bin/killall", ...);
// a run finds its host from the path it was started under and its tool from the file name, so
// nothing else (no environment variable, no configuration) tells it where the host is.

#include "core/Error.h"
#include "platform/sim/Faults.h"
#include "platform/sim/SimTools.h"
#include "platform/sim/StateStore.h"
#include "platform/sim/ToolRuns.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace vantermoor::platform::sim::tools {

void printOut(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
}

void printError(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
}

} // namespace vantermoor::platform::sim::tools

namespace {

using namespace vantermoor;
using namespace vantermoor::platform::sim;

void sleepMilliseconds(int milliseconds) {
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&left, &left) != 0) {
    }
}

// A scripted fault of this run: it waits, hangs until a signal ends it, or ends the run with the
// scripted status and output. Answers the status when the run ends here.
std::optional<int> applyFault(StateStore &store, const QString &tool, const QStringList &arguments) {
    const auto fault = takeToolFault(store, tool, arguments);
    if (!fault) return std::nullopt;
    if (fault->delayMilliseconds > 0) sleepMilliseconds(fault->delayMilliseconds);
    if (fault->hang) {
        for (;;) ::pause();
    }
    if (!fault->exitStatus) return std::nullopt;
    tools::printOut(fault->output);
    tools::printError(fault->errorOutput);
    return *fault->exitStatus;
}

} // namespace

int main(int argc, char **argv) {
    const QString invoked = argc > 0 ? QFile::decodeName(argv[0]) : QString();
    const QString tool = QFileInfo(invoked).fileName();
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

    // "<host>/bin/<tool>": the host is the folder above the tool's own folder.
    const QFileInfo binFolder(QFileInfo(invoked).absolutePath());
    if (!invoked.contains(QLatin1Char('/')) || binFolder.fileName() != QLatin1String("bin")) {
        tools::printError(QStringLiteral("vantermoor-simtool: start it as <host>/bin/<tool>; it was started as “%1”\n").arg(invoked));
        return 1;
    }
    const QString host = binFolder.absolutePath();

    try {
        StateStore store(host, StateStore::Open::ExistingOnly);
        if (tool == QLatin1String("state")) return tools::state(store, arguments);
        logToolRun(store, {tool, arguments});
        if (const auto status = applyFault(store, tool, arguments)) return *status;
        // One entry per simulated tool; each lives in a file of its own (DefaultsTool.cpp, ...).
        if (tool == QLatin1String("defaults")) return tools::defaults(store, arguments);
        if (tool == QLatin1String("killall")) return tools::killall(store, arguments);
        if (tool == QLatin1String("osascript")) return tools::osascript(store, arguments);
        if (tool == QLatin1String("pmset")) return tools::pmset(store, arguments);
        if (tool == QLatin1String("shortcuts")) return tools::shortcuts(store, arguments);
        tools::printError(QStringLiteral("vantermoor-simtool: no simulated tool is called “%1”\n").arg(tool));
        return 1;
    } catch (const std::exception &error) {
        tools::printError(QStringLiteral("vantermoor-simtool: %1\n").arg(userDescription(error)));
        return 1;
    }
}
