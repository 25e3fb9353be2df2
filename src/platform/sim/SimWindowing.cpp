/*
 * Serves the simulated Mac's screens and window bookkeeping from the JSON state store.
 * SimScreens::frames lays the online, active displays side by side from the origin, with the main
 * display first. visibleFrames takes the menu bar off each of those frames, and takes the Dock,
 * read from the com.apple.dock preferences, off the first. SimWindows keeps the attributes last
 * applied to each window and handles frame autosave: setFrameAutosaveName restores a frame stored
 * in the application's preference domain. It also arms a timer that later calls saveFrame, which
 * stores the frame in the Mac's bottom-up coordinates, measured against the main screen's height.
 */
#include "core/Json.h"
#include "platform/sim/PreferenceState.h"
#include "platform/sim/SimAreas.h"

#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>

namespace vantermoor::platform::sim {

namespace {

// A display flag that is absent counts as false; only a present value is read as a boolean, named
// by its path within the state.
bool flag(const QJsonObject &entry, const QString &key, const QString &path) {
    const auto value = json::optional(entry, key);
    return value && json::boolean(*value, json::member(path, key));
}

// The size in points of the display's current mode; empty when it has none.
QSize currentSize(const QJsonObject &entry, const QString &path) {
    // Both currentMode and modes must be present. The current mode is found by matching its value
    // against each mode's id, so a currentMode that names no listed mode also yields an empty
    // size, which frames() skips.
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
    // Each call rereads the whole state, so the layout follows the latest displays list.
    // displays.main may be absent or null; then no screen is marked main and the stored order
    // stands.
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
    // Of all displays flagged mirrored, only the first in list order is kept.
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
        // A display counts as main only when displays.main is set and equals the display's
        // required id.
        const bool isMain = main && json::int64(json::required(entry, QStringLiteral("id"), path), path) == *main;
        screens.push_back({isMain, size});
    }
    // The screen with the menu bar comes first and sits at the origin.
    std::stable_partition(screens.begin(), screens.end(), [](const Screen &screen) { return screen.main; });

    // Screens are laid out left to right in partitioned order, with their tops at y 0: a 1440×900
    // display listed first and a 1920×1080 main display listed second become (0,0,1920,1080) and
    // (1920,0,1440,900).
    std::vector<QRect> frames;
    int left = 0;
    for (const Screen &screen : screens) {
        QRect frame(QPoint(left, 0), screen.size);
        left += screen.size.width();
        // When m_desktop is set, each frame is clipped to it and a frame clipped to nothing is
        // dropped; left still advances by the full width, so the screens after it keep their
        // positions.
        if (m_desktop) frame &= *m_desktop;
        if (!frame.isEmpty()) frames.push_back(frame);
    }
    return frames;
}

namespace {

// Amounts in points taken off visible frames: the menu bar on every screen, the margin added to
// the Dock's tile size, and the whole depth of an auto-hidden Dock.
constexpr int kMenuBarHeight = 24;
constexpr int kDockMargin = 22;
constexpr int kHiddenDock = 4;

std::optional<PreferenceValue> dockValue(const QJsonObject &state, const QString &key) {
    return storedPreference(state, QStringLiteral("com.apple.dock"), key);
}

// How deep the Dock is at its edge of the main screen.
int dockDepth(const QJsonObject &state) {
    const auto autohide = dockValue(state, QStringLiteral("autohide"));
    // Worked numbers: autohide on gives 4; no tilesize gives 48 + 22 = 70; a tilesize of 200 is
    // clamped to 128 and gives 150; a non-boolean autohide counts as off.
    if (autohide && autohide->boolValue().value_or(false)) return kHiddenDock;
    const auto tiles = dockValue(state, QStringLiteral("tilesize"));
    const double tileSize = tiles ? tiles->number().value_or(48) : 48;
    return static_cast<int>(std::clamp(tileSize, 16.0, 128.0)) + kDockMargin;
}

QString dockEdge(const QJsonObject &state) {
    const auto orientation = dockValue(state, QStringLiteral("orientation"));
    // Any value other than left or right, including an absent or non-text orientation, is treated
    // by visibleFrames as the bottom.
    return orientation ? orientation->text().value_or(QStringLiteral("bottom")) : QStringLiteral("bottom");
}

// The application's own preference domain.
QString applicationDomain(const QJsonObject &state) {
    const QJsonValue identifier = valueAt(state, {QStringLiteral("bundle"), QStringLiteral("info"), QStringLiteral("CFBundleIdentifier")});
    // A missing or non-string CFBundleIdentifier falls back to a fixed domain, so frames can still
    // be saved and read.
    return identifier.isString() ? identifier.toString() : QStringLiteral("com.vantermoor.app");
}

// The preference key under which a frame autosave name is stored.
QString frameKey(const QString &name) { return QStringLiteral("NSWindow Frame ") + name; }

// How long a window's frame stays still before it is saved: longer than the gap between two
// moves of a drag, short enough that a frame is on disk soon after the drag ends.
constexpr std::chrono::milliseconds kFrameSettleTime{400};

} // namespace

std::vector<QRect> SimScreens::visibleFrames() {
    const QJsonObject state = m_store.read();
    // Works on frames(), so the first visible frame belongs to the main screen, which is the only
    // one that loses the Dock's depth.
    std::vector<QRect> visible = frames();
    for (std::size_t index = 0; index < visible.size(); ++index) {
        QRect &frame = visible[index];
        // Example: a 1440×900 main screen with a 70-point bottom Dock gets top 24 and bottom 829
        // (QRect's bottom is inclusive), leaving 806 points of height.
        frame.setTop(frame.top() + kMenuBarHeight);
        if (index != 0) continue;
        const int depth = dockDepth(state);
        const QString edge = dockEdge(state);
        if (edge == QLatin1String("left")) {
            frame.setLeft(frame.left() + depth);
        } else if (edge == QLatin1String("right")) {
            frame.setRight(frame.right() - depth);
        } else {
            frame.setBottom(frame.bottom() - depth);
        }
    }
    return visible;
}

// Each record pairs a guarded window with the attributes last applied to it; the QPointer turns
// null when its window is destroyed, and apply() prunes such records.
struct SimWindows::Records {
    std::vector<std::pair<QPointer<QWindow>, WindowAttributes>> entries;
};

SimWindows::SimWindows(StateStore &store, SimScreens &screens) : m_store(store), m_screens(screens), m_records(std::make_unique<Records>()) {}
SimWindows::~SimWindows() = default;

void SimWindows::apply(QWindow &window, const WindowAttributes &attributes) {
    auto &entries = m_records->entries;
    // Windows that are gone take their records with them.
    std::erase_if(entries, [&](const auto &entry) { return entry.first.isNull() || entry.first.data() == &window; });
    // Because the old record was removed above, each window has at most one record, holding the
    // attributes of its latest apply.
    entries.emplace_back(&window, attributes);
    // What a person sees on this machine: a raised level floats above ordinary windows.
    if (attributes.level > window::kNormalLevel && !window.flags().testFlag(Qt::WindowStaysOnTopHint)) {
        window.setFlag(Qt::WindowStaysOnTopHint, true);
    }
}

std::optional<QRect> SimWindows::savedFrame(const QString &name) {
    const QJsonObject state = m_store.read();
    // Reads the text stored under the autosave key in the application's domain. Only its first
    // four numbers (x, y, width and height) are used, and any numbers after them are ignored.
    const auto stored = storedPreference(state, applicationDomain(state), frameKey(name));
    if (!stored || !stored->text()) return std::nullopt;
    const QStringList parts = stored->text()->split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Fewer than four parts, a non-integer among the first four, or a non-positive width or height
    // all mean that there is no saved frame.
    if (parts.size() < 4) return std::nullopt;
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok) return std::nullopt;
    }
    if (numbers[2] <= 0 || numbers[3] <= 0) return std::nullopt;
    // The Mac counts y upwards from the bottom of the main screen.
    const std::vector<QRect> screens = m_screens.frames();
    const int mainHeight = screens.empty() ? 0 : screens.front().height();
    // Example: a stored "100 200 800 600" with a 900-point-high main screen gives y = 900 − 200 −
    // 600 = 100, so the result is QRect(100, 100, 800, 600); with no screens the main height is 0.
    return QRect(numbers[0], mainHeight - numbers[1] - numbers[3], numbers[2], numbers[3]);
}

void SimWindows::saveFrame(const QString &name, const QRect &frame) {
    const std::vector<QRect> screens = m_screens.frames();
    const int mainHeight = screens.empty() ? 0 : screens.front().height();
    // The frame's screen is the last screen that contains the frame's center, or else the main
    // screen; an empty screen list leaves an empty rectangle.
    QRect screen = screens.empty() ? QRect() : screens.front();
    for (const QRect &candidate : screens) {
        if (candidate.contains(frame.center())) screen = candidate;
    }
    // flip turns a top-down rectangle into the Mac's bottom-up y: with a 900-point main height, a
    // frame 600 high at y 100 is written with y 200.
    const auto flip = [mainHeight](const QRect &rect) { return mainHeight - rect.y() - rect.height(); };
    // Written as eight numbers: the frame, then its screen's frame, both flipped; savedFrame reads
    // back only the first four.
    const QString text = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                             .arg(frame.x())
                             .arg(flip(frame))
                             .arg(frame.width())
                             .arg(frame.height())
                             .arg(screen.x())
                             .arg(flip(screen))
                             .arg(screen.width())
                             .arg(screen.height());
    m_store.update([&](QJsonObject &state) {
        const QString domain = applicationDomain(state);
        const auto current = storedPreference(state, domain, frameKey(name));
        // An unchanged text leaves the state as it is, so a window that settles where it was last
        // saved writes no new preference.
        if (current && current->text() == text) return;
        setUserPreference(state, domain, frameKey(name), PreferenceValue::string(text));
    });
}

std::optional<QRect> SimWindows::setFrameAutosaveName(QWindow &window, const QString &name) {
    // Only a saved frame that overlaps some visible frame is returned; the window is not moved
    // here, and the frame is handed back to the caller.
    std::optional<QRect> restored;
    if (const auto frame = savedFrame(name)) {
        // A frame left on a screen that is gone is not used.
        for (const QRect &screen : m_screens.visibleFrames()) {
            if (screen.intersects(*frame)) {
                restored = frame;
                break;
            }
        }
    }
    // A drag reports a move at every turn of the event loop, and each save replaces the state
    // file: the frame is saved once it has stayed still a while, or at once when the window
    // hides (closes) with a save still due.
    auto *timer = new QTimer(&window);
    // The timer is a child of the window, so it is deleted along with it, and the connections that
    // use the timer as their context end at the same time.
    timer->setSingleShot(true);
    timer->setInterval(kFrameSettleTime);
    // The lambdas hold a QPointer instead of the window, so a save or schedule that runs after the
    // window is gone does nothing.
    QPointer<QWindow> guarded(&window);
    const auto save = [this, guarded, name] {
        if (guarded) saveFrame(name, guarded->geometry());
    };
    QObject::connect(timer, &QTimer::timeout, &window, save);
    // Restarting a single-shot timer pushes its deadline back, so during a drag the save fires 400
    // ms after the last move; moves while the window is hidden schedule nothing.
    const auto schedule = [timer, guarded] {
        if (guarded && guarded->isVisible()) timer->start();
    };
    QObject::connect(&window, &QWindow::xChanged, timer, schedule);
    QObject::connect(&window, &QWindow::yChanged, timer, schedule);
    QObject::connect(&window, &QWindow::widthChanged, timer, schedule);
    QObject::connect(&window, &QWindow::heightChanged, timer, schedule);
    // On hiding, a pending save runs at once instead of waiting; if no save is pending, nothing is
    // written.
    QObject::connect(&window, &QWindow::visibleChanged, timer, [timer, save](bool visible) {
        if (visible || !timer->isActive()) return;
        timer->stop();
        save();
    });
    return restored;
}

// Looks records up by address; the record of a destroyed window holds a null pointer and so never
// matches.
std::optional<WindowAttributes> SimWindows::attributes(const QWindow &window) const {
    for (const auto &[recorded, attributes] : m_records->entries) {
        if (recorded.data() == &window) return attributes;
    }
    return std::nullopt;
}

} // namespace vantermoor::platform::sim
