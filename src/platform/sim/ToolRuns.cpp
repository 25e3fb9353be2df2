#include "platform/sim/ToolRuns.h"

#include "core/Json.h"

#include <QJsonArray>

namespace vantermoor::platform::sim {

namespace {

const QStringList kToolRuns{QStringLiteral("toolRuns")};

} // namespace

void logToolRun(StateStore &store, const ToolRun &run) {
    store.update([&](QJsonObject &state) {
        QJsonArray runs = arrayAt(state, kToolRuns);
        runs.append(QJsonObject{{QStringLiteral("tool"), run.tool}, {QStringLiteral("arguments"), QJsonArray::fromStringList(run.arguments)}});
        while (runs.size() > kToolRunsKept) runs.removeFirst();
        setValueAt(state, kToolRuns, runs);
    });
}

std::vector<ToolRun> toolRuns(const QJsonObject &state) {
    const QJsonArray runs = arrayAt(state, kToolRuns);
    std::vector<ToolRun> result;
    result.reserve(static_cast<std::size_t>(runs.size()));
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const QString path = json::element(QStringLiteral("toolRuns"), i);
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
