// How the simulated Mac tells of screen-parameter changes. Its displays change in the shared
// state from this process (a preview, a saved configuration, waking), from tool runs in processes
// of their own ("pmset displaysleepnow") and from tests that change the state directly, so the
// host watches the state itself: every write replaces "state.json" in the host's folder, and after
// each such change of the folder the displays' parameters are compared with those last seen.

#include "platform/sim/SimAreas.h"

#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QMetaObject>

#include <optional>

namespace vantermoor::platform::sim {

namespace {

// What the screens depend on: which display is the main one and, per display of the list in its
// order, its id, whether it is online, active, asleep or in a mirror set, and its current mode.
QJsonArray screenParameters(const QJsonObject &state) {
    QJsonArray parameters{valueAt(state, {QStringLiteral("displays"), QStringLiteral("main")})};
    const QJsonValue list = valueAt(state, {QStringLiteral("displays"), QStringLiteral("list")});
    for (const QJsonValue &display : list.toArray()) {
        const QJsonObject entry = display.toObject();
        QJsonArray shown;
        for (const char *key : {"id", "online", "active", "asleep", "mirrored", "currentMode"}) shown.append(entry.value(QLatin1String(key)));
        parameters.append(shown);
    }
    return parameters;
}

} // namespace

class ScreenParameterWatch final : public QObject {
public:
    explicit ScreenParameterWatch(StateStore &store) : m_store(store), m_seen(current()) {
        m_watcher.addPath(store.folder());
        QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { schedule(); });
    }

    void add(std::function<void()> observer) { m_observers.push_back(std::move(observer)); }

private:
    // Absent while the state cannot be read (a test may damage it); the next readable state is
    // compared with the last one that was.
    std::optional<QJsonArray> current() const {
        try {
            return screenParameters(m_store.read());
        } catch (const std::exception &) {
            return std::nullopt;
        }
    }

    // One write shows as several changes of the folder (the temporary file, the rename); they
    // are looked at once, from the event queue.
    void schedule() {
        if (m_scheduled) return;
        m_scheduled = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_scheduled = false;
                check();
            },
            Qt::QueuedConnection);
    }

    void check() {
        std::optional<QJsonArray> parameters = current();
        if (!parameters || parameters == m_seen) return;
        m_seen = std::move(parameters);
        // A copy: an observer may install another.
        const std::vector<std::function<void()>> observers = m_observers;
        for (const auto &observer : observers) observer();
    }

    StateStore &m_store;
    QFileSystemWatcher m_watcher;
    std::optional<QJsonArray> m_seen;
    bool m_scheduled = false;
    std::vector<std::function<void()>> m_observers;
};

SimScreens::SimScreens(StateStore &store) : m_store(store) {}

SimScreens::~SimScreens() = default;

void SimScreens::observeParameters(std::function<void()> observer) {
    if (!observer) return;
    // The state is watched only once someone listens.
    if (!m_parameterWatch) m_parameterWatch = std::make_unique<ScreenParameterWatch>(m_store);
    m_parameterWatch->add(std::move(observer));
}

} // namespace vantermoor::platform::sim
