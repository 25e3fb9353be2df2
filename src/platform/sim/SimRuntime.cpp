/*
 * Simulates dynamic loading of system libraries and an object runtime, both described by the
 * shared state. SimLibraries::open succeeds only for paths listed under "libraries"; it records
 * the path as loaded and counts the handle. A SimLibrary hands back a callable for the brightness
 * getter, brightness setter or screen lock only when the state lists that symbol for its path and
 * the caller asks for the matching signature. SimObjectRuntime::instantiate builds objects only
 * for classes whose library was opened earlier in this process and that are marked "rootObject".
 * Those objects answer selectors from method descriptions in the state: reading a boolean value,
 * writing one through applyChange, or filling a status structure.
 */
#include "core/Json.h"
#include "platform/sim/Faults.h"
#include "platform/sim/SimAreas.h"

#include <QJsonArray>

#include <cmath>
#include <cstring>
#include <typeindex>

namespace vantermoor::platform::sim {

namespace {

const QString kLibraries = QStringLiteral("libraries");
const QStringList kClasses{QStringLiteral("objectRuntime"), QStringLiteral("classes")};
const QStringList kDisplays{QStringLiteral("displays"), QStringLiteral("list")};

// The structure the Night Shift status call fills: three flags, a mode, a schedule of two times,
// a 64-bit word, and the availability flag at byte 32.
constexpr std::size_t kBlueLightStatusSize = 40;

// A library counts as present only if its entry is a JSON object.
bool libraryListed(const QJsonObject &state, const QString &path) { return valueAt(state, {kLibraries, path}).isObject(); }

bool symbolListed(const QJsonObject &state, const QString &path, const QString &symbol) {
    const QJsonValue symbols = valueAt(state, {kLibraries, path, QStringLiteral("symbols")});
    // A library without a "symbols" list offers no symbols; a list that is present must be an
    // array of strings.
    if (symbols.isUndefined()) return false;
    const QJsonArray list = json::array(symbols, QStringLiteral("libraries.symbols"));
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (json::string(list.at(i), QStringLiteral("libraries.symbols")) == symbol) return true;
    }
    return false;
}

// The brightness of a display that offers it; absent for unknown displays and those without.
std::optional<double> brightnessOf(const QJsonObject &state, std::uint32_t display, qsizetype *index = nullptr) {
    const QJsonValue list = valueAt(state, kDisplays);
    if (list.isUndefined()) return std::nullopt;
    const QJsonArray displays = json::array(list, QStringLiteral("displays.list"));
    const qsizetype found = indexOf(displays, QStringLiteral("id"), QJsonValue(static_cast<qint64>(display)));
    // A negative index means no display in the list has this id.
    if (found < 0) return std::nullopt;
    const QJsonObject entry = json::object(displays.at(found), QStringLiteral("displays.list[]"));
    const auto value = json::optional(entry, QStringLiteral("brightness"));
    if (!value) return std::nullopt;
    if (index) *index = found;
    return json::number(*value, QStringLiteral("display.brightness"));
}

std::int32_t getBrightness(StateStore &store, std::uint32_t display, float *value) {
    const QString target = QString::number(display);
    // A scripted failure is returned before the display is looked up, so it applies even to
    // unknown displays.
    if (const auto failure = scriptedFailure(store, QStringLiteral("brightness.get"), target)) return *failure;
    const auto current = brightnessOf(store.read(), display);
    // An unknown display, a display without brightness and a null output pointer all give
    // kIllegalArgument.
    if (!current) return display::kIllegalArgument;
    if (!value) return display::kIllegalArgument;
    *value = static_cast<float>(json::number(observed(store, QStringLiteral("brightness"), target, *current), QStringLiteral("brightness")));
    return kSuccess;
}

std::int32_t setBrightness(StateStore &store, std::uint32_t display, float value) {
    // NaN is refused before any change is made. Other values, including infinities, are clamped
    // when stored: for example, 1.7 is stored as 1.0 and -0.2 as 0.0.
    if (std::isnan(value)) return display::kIllegalArgument;
    return applyChange(store, Change{
        QStringLiteral("brightness.set"),
        QString::number(display),
        [&](const QJsonObject &state) -> QJsonValue {
            const auto current = brightnessOf(state, display);
            return current ? QJsonValue(*current) : QJsonValue();
        },
        [&](QJsonObject &state) -> Status {
            qsizetype index = -1;
            // The index is taken from the same state object that is about to be changed, so it
            // points at the entry being edited.
            if (!brightnessOf(state, display, &index)) return display::kIllegalArgument;
            QJsonArray displays = json::array(valueAt(state, kDisplays), QStringLiteral("displays.list"));
            QJsonObject entry = displays.at(index).toObject();
            entry.insert(QStringLiteral("brightness"), std::clamp(static_cast<double>(value), 0.0, 1.0));
            // The entry and the array are copies; only setValueAt puts the new brightness into the
            // state.
            displays.replace(index, entry);
            setValueAt(state, kDisplays, displays);
            return kSuccess;
        },
    });
}

// Each call adds one to "screen.locks", counting from 0 when the value is absent; for example, the
// first lock writes 1. The result is always kSuccess.
std::int32_t lockScreen(StateStore &store) {
    store.update([](QJsonObject &state) {
        const QJsonValue locks = valueAt(state, {QStringLiteral("screen"), QStringLiteral("locks")});
        const qint64 count = locks.isUndefined() ? 0 : json::int64(locks, QStringLiteral("screen.locks"));
        setValueAt(state, {QStringLiteral("screen"), QStringLiteral("locks")}, count + 1);
    });
    return kSuccess;
}

// A handle on an opened library. Its destructor lowers the path's handle count that open raised.
// The shared LoadedLibraries keeps that count reachable even if the handle outlives the
// SimLibraries that made it.
class SimLibrary final : public Library {
public:
    SimLibrary(StateStore &store, QString path, std::shared_ptr<LoadedLibraries> loaded)
        : m_store(store), m_path(std::move(path)), m_loaded(std::move(loaded)) {}
    ~SimLibrary() override {
        std::lock_guard guard(m_loaded->mutex);
        // Only the count goes down; the path stays in the loaded set.
        --m_loaded->handles[m_path];
    }

protected:
    // Returns an empty std::any when the symbol is not listed for this path or when the requested
    // signature does not match the symbol's type.
    std::any lookup(const QString &symbol, const std::type_info &signature) override {
        if (!symbolListed(m_store.read(), m_path, symbol)) return {};
        // The returned functions capture a pointer to the store, so they must not be called after
        // the store is gone.
        StateStore *store = &m_store;
        const std::type_index type(signature);
        if (symbol == library::kGetBrightnessSymbol && type == std::type_index(typeid(library::GetBrightness))) {
            return std::function<library::GetBrightness>([store](std::uint32_t display, float *value) { return getBrightness(*store, display, value); });
        }
        if (symbol == library::kSetBrightnessSymbol && type == std::type_index(typeid(library::SetBrightness))) {
            return std::function<library::SetBrightness>([store](std::uint32_t display, float value) { return setBrightness(*store, display, value); });
        }
        if (symbol == library::kLockScreenSymbol && type == std::type_index(typeid(library::LockScreen))) {
            return std::function<library::LockScreen>([store]() { return lockScreen(*store); });
        }
        return {};
    }

private:
    StateStore &m_store;
    QString m_path;
    std::shared_ptr<LoadedLibraries> m_loaded;
};

// An instance of a simulated runtime class. The class's methods are data in the state: their
// signatures, and which value they read or write or which structure they fill.
class SimRuntimeObject final : public RuntimeObject {
public:
    SimRuntimeObject(StateStore &store, QString className) : m_store(store), m_class(std::move(className)) {}

    bool respondsToSelector(const QString &selector) override { return method(selector).has_value(); }

    std::optional<RuntimeMethod> instanceMethod(const QString &selector) override {
        const auto found = method(selector);
        if (!found) return std::nullopt;
        const QString path = QStringLiteral("objectRuntime.classes.%1.methods.%2").arg(m_class, selector);
        RuntimeMethod result;
        // A method description needs a "returns" string and an "arguments" array of strings;
        // argumentCount is the number of argument types listed.
        result.returnType = json::string(json::required(*found, QStringLiteral("returns"), path), json::member(path, QStringLiteral("returns")));
        const QJsonArray arguments = json::array(json::required(*found, QStringLiteral("arguments"), path), json::member(path, QStringLiteral("arguments")));
        for (qsizetype i = 0; i < arguments.size(); ++i) result.argumentTypes.push_back(json::string(arguments.at(i), json::member(path, QStringLiteral("arguments"))));
        result.argumentCount = static_cast<unsigned>(result.argumentTypes.size());
        return result;
    }

    std::uint8_t call(const QString &selector) override {
        const auto found = method(selector);
        // An unknown selector, or a method without "reads", answers 0, just as a false value does.
        if (!found) return 0;
        const auto reads = json::optional(*found, QStringLiteral("reads"));
        if (!reads) return 0;
        return valueOf(json::string(*reads, QStringLiteral("method.reads"))) ? 1 : 0;
    }

    std::uint8_t call(const QString &selector, std::uint8_t argument) override {
        const auto found = method(selector);
        if (!found) return 0;
        const auto writes = json::optional(*found, QStringLiteral("writes"));
        if (!writes) return 0;
        const QString key = json::string(*writes, QStringLiteral("method.writes"));
        // A client whose feature the Mac does not support refuses every change.
        if (!storedValue(m_store.read(), QStringLiteral("supported"))) return 0;
        const Status status = applyChange(m_store, Change{
            QStringLiteral("colour.set"),
            m_class + QLatin1Char('/') + key,
            [&](const QJsonObject &state) { return QJsonValue(storedValue(state, key)); },
            [&](QJsonObject &state) {
                // Any nonzero argument is stored as true.
                setValueAt(state, valuesPath(key), argument != 0);
                return kSuccess;
            },
        });
        // Answers 1 only when applyChange reports success.
        return status == kSuccess ? 1 : 0;
    }

    std::uint8_t call(const QString &selector, std::span<std::byte> buffer) override {
        const auto found = method(selector);
        if (!found) return 0;
        const auto fills = json::optional(*found, QStringLiteral("fills"));
        // Only methods whose "fills" names "blueLightStatus" can fill a buffer.
        if (!fills || json::string(*fills, QStringLiteral("method.fills")) != QLatin1String("blueLightStatus")) return 0;
        // The buffer must hold at least 40 bytes; only the first 40 are written.
        if (buffer.size() < kBlueLightStatusSize) return 0;
        if (scriptedFailure(m_store, QStringLiteral("colour.status"), m_class)) return 0;
        // "enabled" is read as an observer sees it, with any scripted lag, while "available" is
        // taken straight from the stored state.
        const bool enabled = valueOf(QStringLiteral("enabled"));
        const bool available = storedValue(m_store.read(), QStringLiteral("available"));
        // Zeroing first leaves the mode, the schedule and the 64-bit word at zero. Only bytes 0,
        // 1, 2 and 32 are then set, and byte 2 is always 1.
        std::memset(buffer.data(), 0, kBlueLightStatusSize);
        buffer[0] = std::byte{enabled ? std::uint8_t{1} : std::uint8_t{0}};  // active
        buffer[1] = std::byte{enabled ? std::uint8_t{1} : std::uint8_t{0}};  // enabled
        buffer[2] = std::byte{1};                                           // sunset-to-sunrise permitted
        buffer[32] = std::byte{available ? std::uint8_t{1} : std::uint8_t{0}};
        return 1;
    }

private:
    std::optional<QJsonObject> method(const QString &selector) const {
        // Looks up objectRuntime.classes.<class>.methods.<selector>; a method that is present must
        // be an object.
        const QJsonValue value = valueAt(m_store.read(), kClasses + QStringList{m_class, QStringLiteral("methods"), selector});
        if (value.isUndefined()) return std::nullopt;
        return json::object(value, QStringLiteral("objectRuntime method %1").arg(selector));
    }

    QStringList valuesPath(const QString &key) const { return kClasses + QStringList{m_class, QStringLiteral("values"), key}; }

    bool storedValue(const QJsonObject &state, const QString &key) const {
        const QJsonValue value = valueAt(state, valuesPath(key));
        // An absent value reads as false; a present one must be a boolean.
        return !value.isUndefined() && json::boolean(value, QStringLiteral("objectRuntime value %1").arg(key));
    }

    // A value as a reader sees it (a change with a scripted lag shows late).
    bool valueOf(const QString &key) {
        // The target is "class/key" under the "colour" area, and the value shown after observed
        // must still be a boolean.
        const QJsonValue shown = observed(m_store, QStringLiteral("colour"), m_class + QLatin1Char('/') + key, QJsonValue(storedValue(m_store.read(), key)));
        return json::boolean(shown, QStringLiteral("objectRuntime value %1").arg(key));
    }

    StateStore &m_store;
    QString m_class;
};

} // namespace

// A path not listed in the state gives nullptr, and nothing about it is recorded.
std::unique_ptr<Library> SimLibraries::open(const QString &path) {
    if (!libraryListed(m_store.read(), path)) return nullptr;
    {
        // Classes a library brings stay registered for the life of the process, as they do once loaded.
        std::lock_guard guard(m_loaded->mutex);
        // For example, two opens of one path followed by the destruction of one handle leave
        // openHandles at 1, while the path stays in paths.
        m_loaded->paths.insert(path);
        ++m_loaded->handles[path];
    }
    return std::make_unique<SimLibrary>(m_store, path, m_loaded);
}

int SimLibraries::openHandles(const QString &path) const {
    std::lock_guard guard(m_loaded->mutex);
    // A path that was never opened gives 0.
    return m_loaded->handles.value(path);
}

std::unique_ptr<RuntimeObject> SimObjectRuntime::instantiate(const QString &className) {
    const QJsonValue value = valueAt(m_store.read(), kClasses + QStringList{className});
    // An unknown class gives nullptr.
    if (value.isUndefined()) return nullptr;
    const QString path = QStringLiteral("objectRuntime.classes.%1").arg(className);
    const QJsonObject entry = json::object(value, path);
    const QString library = json::string(json::required(entry, QStringLiteral("library"), path), json::member(path, QStringLiteral("library")));
    {
        std::lock_guard guard(m_loaded->mutex);
        // The class's library must have been opened at some time in this process, even if every
        // handle on it has since been destroyed.
        if (!m_loaded->paths.contains(library)) return nullptr;
    }
    const auto root = json::optional(entry, QStringLiteral("rootObject"));
    // A missing or false "rootObject" gives nullptr.
    if (!root || !json::boolean(*root, json::member(path, QStringLiteral("rootObject")))) return nullptr;
    return std::make_unique<SimRuntimeObject>(m_store, className);
}

} // namespace vantermoor::platform::sim
