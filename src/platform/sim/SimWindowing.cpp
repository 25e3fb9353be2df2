#include "core/Json.h"
#include "platform/sim/SimAreas.h"

#include <QPointer>
#include <QWindow>

#include <algorithm>

namespace vantermoor::platform::sim {

namespace {

bool flag(const QJsonObject &entry, const QString &key, const QString &path) {
    const auto value = json::optional(entry, key);
    return value && json::boolean(*value, json::member(path, key));
}

// The size in points of the display's current mode; empty when it has none.
QSize currentSize(const QJsonObject &entry, const QString &path) {
    const auto current = json::optional(entry, QStringLiteral("currentMode"));
    const auto modes = json::optional(entry, QStringLiteral("modes"));
    if (!current || !modes) return {};
    const QJsonArray list = json::array(*modes, json::member(path, QStringLiteral("modes")));
    const qsizetype index = indexOf(list, QStringLiteral("id"), *current);
    if (index < 0) return {};
    const QString modePath = json::element(json::member(path, QStringLiteral("modes")), index);
    const QJsonObject mode = json::object(list.at(index), modePath);
    return QSize(static_cast<int>(json::int64(json::required(mode, QStringLiteral("width"), modePath), modePath)),
                 static_cast<int>(json::int64(json::required(mode, QStringLiteral("height"), modePath), modePath)));
}

} // namespace

std::vector<QRect> SimScreens::frames() {
    const QJsonObject state = m_store.read();
    const QJsonArray list = arrayAt(state, {QStringLiteral("displays"), QStringLiteral("list")});
    const QJsonValue mainValue = valueAt(state, {QStringLiteral("displays"), QStringLiteral("main")});
    const std::optional<qint64> main =
        mainValue.isUndefined() || mainValue.isNull() ? std::nullopt : std::optional(json::int64(mainValue, QStringLiteral("displays.main")));

    struct Screen {
        bool main;
        QSize size;
    };
    std::vector<Screen> screens;
    bool mirrorShown = false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString path = json::element(QStringLiteral("displays.list"), i);
        const QJsonObject entry = json::object(list.at(i), path);
        if (!flag(entry, QStringLiteral("online"), path) || !flag(entry, QStringLiteral("active"), path)) continue;
        if (flag(entry, QStringLiteral("mirrored"), path)) {
            if (mirrorShown) continue;
            mirrorShown = true;
        }
        const QSize size = currentSize(entry, path);
        if (size.isEmpty()) continue;
        const bool isMain = main && json::int64(json::required(entry, QStringLiteral("id"), path), path) == *main;
        screens.push_back({isMain, size});
    }
    // The screen with the menu bar comes first and sits at the origin.
    std::stable_partition(screens.begin(), screens.end(), [](const Screen &screen) { return screen.main; });

    std::vector<QRect> frames;
    int left = 0;
    for (const Screen &screen : screens) {
        frames.emplace_back(QPoint(left, 0), screen.size);
        left += screen.size.width();
    }
    return frames;
}

struct SimWindows::Records {
    std::vector<std::pair<QPointer<QWindow>, WindowAttributes>> entries;
};

SimWindows::SimWindows() : m_records(std::make_unique<Records>()) {}
SimWindows::~SimWindows() = default;

void SimWindows::apply(QWindow &window, const WindowAttributes &attributes) {
    auto &entries = m_records->entries;
    // Windows that are gone take their records with them.
    std::erase_if(entries, [&](const auto &entry) { return entry.first.isNull() || entry.first.data() == &window; });
    entries.emplace_back(&window, attributes);
}

std::optional<WindowAttributes> SimWindows::attributes(const QWindow &window) const {
    for (const auto &[recorded, attributes] : m_records->entries) {
        if (recorded.data() == &window) return attributes;
    }
    return std::nullopt;
}

} // namespace vantermoor::platform::sim
