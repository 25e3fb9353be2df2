/*
 * Keeps the simulated host's tool-run log in a JSON file beside its state. logToolRun reads the
 * stored runs, appends one, drops the oldest beyond kToolRunsKept and replaces the file, all
 * inside the store's exclusive section. clearToolRuns deletes the file under the same lock, and
 * toolRuns decodes each stored entry into a ToolRun, oldest first. A missing file reads as an
 * empty log.
 */
#include "platform/sim/ToolRuns.h"

#include "core/Error.h"
#include "core/JSONFile.h"
#include "core/Json.h"

#include <QJsonArray>
#include <QJsonObject>

namespace vantermoor::platform::sim {

namespace {

const QString kToolRuns = QStringLiteral("toolRuns");

// The runs stored in the log; none when there is no log yet.
QJsonArray storedRuns(const QString &path) {
    const std::optional<QByteArray> bytes = file::readIfPresent(path);
    // No file means nothing has run yet, so the log reads as empty instead of failing.
    if (!bytes) return {};
    try {
        return arrayAt(json::decode(*bytes), {kToolRuns});
    } catch (const json::CodingError &error) {
        throw Error(QStringLiteral("模拟主机的工具运行记录“%1”已损坏（%2）").arg(path, error.description()));
    }
}

} // namespace

QString toolRunLog(const QString &hostFolder) { return hostFolder + QStringLiteral("/toolRuns.json"); }

void logToolRun(StateStore &store, const ToolRun &run) {
    const QString path = toolRunLog(store.folder());
    store.exclusively([&] {
        QJsonArray runs = storedRuns(path);
        runs.append(QJsonObject{{QStringLiteral("tool"), run.tool}, {QStringLiteral("arguments"), QJsonArray::fromStringList(run.arguments)}});
        while (runs.size() > kToolRunsKept) runs.removeFirst();
        // Reading, appending and replacing happen under one lock, so two runs logging at once
        // cannot both read the same list and lose an entry.
        file::replaceAtomically(path, json::encode(QJsonObject{{kToolRuns, runs}}));
    });
}

void clearToolRuns(StateStore &store) {
    const QString path = toolRunLog(store.folder());
    store.exclusively([&] { file::removeIfPresent(path); });
}

std::vector<ToolRun> toolRuns(const StateStore &store) {
    const QJsonArray runs = storedRuns(toolRunLog(store.folder()));
    std::vector<ToolRun> result;
    result.reserve(static_cast<std::size_t>(runs.size()));
    for (qsizetype i = 0; i < runs.size(); ++i) {
        // Each entry and field gets its own path, so a decoding failure names the entry and field
        // that was wrong.
        const QString path = json::element(kToolRuns, i);
        const QJsonObject entry = json::object(runs.at(i), path);
        ToolRun run;
        run.tool = json::string(json::required(entry, QStringLiteral("tool"), path), json::member(path, QStringLiteral("tool")));
        const QString argumentsPath = json::member(path, QStringLiteral("arguments"));
        const QJsonArray arguments = json::array(json::required(entry, QStringLiteral("arguments"), path), argumentsPath);
        for (qsizetype j = 0; j < arguments.size(); ++j) run.arguments << json::string(arguments.at(j), json::element(argumentsPath, j));
        result.push_back(std::move(run));
    }
    return result;
}

} // namespace vantermoor::platform::sim
