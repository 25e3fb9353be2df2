/*
 * Serves the display area of the simulated Mac from the shared JSON state, where displays are
 * objects in the array at displays.list, each found by its numeric id. Small helpers read an
 * entry's flags, numbers and modes, passing each decoder a path built from the field's name for
 * its error messages. Queries read the state directly and answer false, zero, empty or absent for
 * an unknown display. Mode changes go through switchMode, which checks the entry and writes it
 * back inside applyChange. A configuration object collects modes per display and applies them only
 * when completed.
 */
#include "core/Json.h"
#include "platform/sim/Faults.h"
#include "platform/sim/SimAreas.h"

#include <QJsonArray>

#include <map>

namespace vantermoor::platform::sim {

namespace {

// The key path of the displays array inside the state, used by every lookup and by the write-back
// in switchMode.
const QStringList kList{QStringLiteral("displays"), QStringLiteral("list")};
// The area name passed to observed() when currentMode reads a display's mode.
const QString kArea = QStringLiteral("displays");

QJsonArray displayList(const QJsonObject &state) {
    return arrayAt(state, kList);
}

// Finds the entry whose id equals the display ID, widened to qint64 for the comparison. When index
// is given, entryWithId also reports the entry's position, so a caller can store a modified copy
// back at the same place, as switchMode does.
std::optional<QJsonObject> displayEntry(const QJsonObject &state, DisplayID id, qsizetype *index = nullptr) {
    return entryWithId(state, kList, static_cast<qint64>(id), index);
}

// A missing key reads as false. A present key must decode as a JSON boolean, with a path made from
// "display" and the key.
bool flag(const QJsonObject &entry, const QString &key) {
    const auto value = json::optional(entry, key);
    return value && json::boolean(*value, json::member(QStringLiteral("display"), key));
}

// A missing field reads as 0, so an entry without vendor, model or serial gives the same answer as
// an unknown display. A present field must decode as an unsigned 32-bit number.
std::uint32_t number(const QJsonObject &entry, const QString &key) {
    const auto value = json::optional(entry, key);
    return value ? json::uint32(*value, json::member(QStringLiteral("display"), key)) : 0;
}

// Decodes one element of an entry's modes array, and every field goes through json::required. The
// id is read as a 64-bit integer and narrowed to int32 for ioModeID. The JSON key "usable" fills
// usableForDesktop.
DisplayMode decodeMode(const QJsonValue &value, const QString &path) {
    const QJsonObject object = json::object(value, path);
    const auto field = [&](const char *key) { return json::required(object, QLatin1String(key), path); };
    DisplayMode mode;
    mode.ioModeID = static_cast<std::int32_t>(json::int64(field("id"), json::member(path, QStringLiteral("id"))));
    mode.width = json::int64(field("width"), json::member(path, QStringLiteral("width")));
    mode.height = json::int64(field("height"), json::member(path, QStringLiteral("height")));
    mode.pixelWidth = json::int64(field("pixelWidth"), json::member(path, QStringLiteral("pixelWidth")));
    mode.pixelHeight = json::int64(field("pixelHeight"), json::member(path, QStringLiteral("pixelHeight")));
    mode.refreshRate = json::number(field("refreshRate"), json::member(path, QStringLiteral("refreshRate")));
    mode.usableForDesktop = json::boolean(field("usable"), json::member(path, QStringLiteral("usable")));
    return mode;
}

// An entry without a modes key has no modes, so every offered-mode check on it fails and
// currentMode finds nothing. Elements are decoded in array order.
std::vector<DisplayMode> modesOf(const QJsonObject &entry) {
    std::vector<DisplayMode> modes;
    const auto list = json::optional(entry, QStringLiteral("modes"));
    if (!list) return modes;
    const QJsonArray array = json::array(*list, QStringLiteral("display.modes"));
    for (qsizetype i = 0; i < array.size(); ++i) modes.push_back(decodeMode(array.at(i), json::element(QStringLiteral("display.modes"), i)));
    return modes;
}

// A display counts as online only when the flag is present and true. isActive, screenName and
// switchMode also require the active flag.
bool online(const QJsonObject &entry) { return flag(entry, QStringLiteral("online")); }

// Switches the display to the mode; `key` is "currentMode" (the session) or also "configuredMode".
Status switchMode(StateStore &store, const QString &call, DisplayID display, std::int32_t modeID, bool permanently) {
    // applyChange receives the call name, the display ID as target and two lambdas. The first
    // reports the display's currentMode value, or an undefined value for an unknown display. The
    // second validates the request and changes the state, and its Status is the answer.
    return applyChange(store, Change{
        call,
        QString::number(display),
        [&](const QJsonObject &state) -> QJsonValue {
            const auto entry = displayEntry(state, display);
            return entry ? entry->value(QStringLiteral("currentMode")) : QJsonValue();
        },
        [&](QJsonObject &state) -> Status {
            // The checks run in this order: an unknown display gives kIllegalArgument, an offline
            // or inactive display gives kInvalidOperation, and a mode id missing from the entry's
            // modes gives kIllegalArgument. For example, with modes 1 and 2 offered, modeID 3
            // returns kIllegalArgument before anything in the state is touched.
            qsizetype index = -1;
            auto entry = displayEntry(state, display, &index);
            if (!entry) return display::kIllegalArgument;
            if (!online(*entry) || !flag(*entry, QStringLiteral("active"))) return display::kInvalidOperation;
            bool offered = false;
            for (const DisplayMode &mode : modesOf(*entry)) offered = offered || mode.ioModeID == modeID;
            if (!offered) return display::kIllegalArgument;
            // The entry is a copy, so after updating it the array is rebuilt with the entry at its
            // old index and stored back. Without this step the change would be lost. A permanent
            // switch also sets configuredMode.
            entry->insert(QStringLiteral("currentMode"), modeID);
            if (permanently) entry->insert(QStringLiteral("configuredMode"), modeID);
            QJsonArray list = displayList(state);
            list.replace(index, *entry);
            setValueAt(state, kList, list);
            return kSuccess;
        },
    });
}

// Follows a configure-then-complete protocol. configureMode only records a choice per display, and
// nothing touches the state until complete. After complete or cancel, every further call is
// refused with kInvalidOperation.
class SimDisplayConfiguration final : public DisplayConfiguration {
public:
    explicit SimDisplayConfiguration(StateStore &store) : m_store(store) {}

    Status configureMode(DisplayID display, const DisplayMode &mode) override {
        if (m_finished) return display::kInvalidOperation;
        // A scripted fault for this call and display is returned before any validation. Here only
        // the mode id is checked against the display's offered modes. Whether the display is
        // online and active is checked later, by switchMode during complete.
        if (const auto failure = scriptedFailure(m_store, QStringLiteral("displays.configureMode"), QString::number(display))) return *failure;
        const auto entry = displayEntry(m_store.read(), display);
        if (!entry) return display::kIllegalArgument;
        bool offered = false;
        for (const DisplayMode &candidate : modesOf(*entry)) offered = offered || candidate.ioModeID == mode.ioModeID;
        if (!offered) return display::kIllegalArgument;
        m_modes[display] = mode.ioModeID;
        return kSuccess;
    }

    Status complete(DisplayConfigureOption option) override {
        if (m_finished) return display::kInvalidOperation;
        // The object is marked finished before anything is applied, so a failed completion cannot
        // be retried. Displays are switched in ascending ID order (the std::map order), and the
        // first failure ends the loop and is returned, with the remaining displays left
        // unswitched. ForAppOnly switches nothing and still returns kSuccess.
        m_finished = true;
        for (const auto &[display, modeID] : m_modes) {
            // An application-only configuration changes nothing other processes see.
            if (option == DisplayConfigureOption::ForAppOnly) continue;
            const Status status = switchMode(m_store, QStringLiteral("displays.completeConfiguration"), display, modeID,
                                             option == DisplayConfigureOption::Permanently);
            if (status != kSuccess) return status;
        }
        return kSuccess;
    }

    // Nothing was written to the state before complete, so cancelling only has to block later
    // calls.
    void cancel() override { m_finished = true; }

private:
    StateStore &m_store;
    // Maps each display ID to its chosen ioModeID. A repeated configureMode for one display keeps
    // only the last mode.
    std::map<DisplayID, std::int32_t> m_modes;
    bool m_finished = false;
};

} // namespace

Result<std::uint32_t> SimDisplays::onlineDisplayCount() {
    // A scripted failure is reported with a count of 0. Each list element must be a JSON object,
    // and entries without a true online flag are not counted.
    if (const auto failure = scriptedFailure(m_store, QStringLiteral("displays.onlineCount"), QString())) return {*failure, 0};
    std::uint32_t count = 0;
    const QJsonArray list = displayList(m_store.read());
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (online(json::object(list.at(i), json::element(QStringLiteral("displays.list"), i)))) ++count;
    }
    return {kSuccess, count};
}

Result<std::vector<DisplayID>> SimDisplays::onlineDisplayList(std::uint32_t capacity) {
    if (const auto failure = scriptedFailure(m_store, QStringLiteral("displays.onlineList"), QString())) return {*failure, {}};
    std::vector<DisplayID> ids;
    const QJsonArray list = displayList(m_store.read());
    // The loop stops once capacity IDs are collected. For example, three online displays with
    // capacity 2 give the first two in array order, and capacity 0 gives an empty list with
    // kSuccess. Every online entry must carry an id.
    for (qsizetype i = 0; i < list.size() && ids.size() < capacity; ++i) {
        const QString path = json::element(QStringLiteral("displays.list"), i);
        const QJsonObject entry = json::object(list.at(i), path);
        if (online(entry)) ids.push_back(json::uint32(json::required(entry, QStringLiteral("id"), path), json::member(path, QStringLiteral("id"))));
    }
    return {kSuccess, ids};
}

DisplayID SimDisplays::mainDisplay() {
    // A missing displays.main reads as 0. isMain never accepts 0, so with no main display set,
    // isMain is false for every display.
    const QJsonValue main = valueAt(m_store.read(), {QStringLiteral("displays"), QStringLiteral("main")});
    return main.isUndefined() ? 0 : json::uint32(main, QStringLiteral("displays.main"));
}

bool SimDisplays::isMain(DisplayID display) { return display != 0 && display == mainDisplay(); }

// These predicates answer false for an unknown display. isBuiltIn, isInMirrorSet and isAsleep read
// their flag even for an offline display, whereas isActive also requires online.
bool SimDisplays::isBuiltIn(DisplayID display) {
    const auto entry = displayEntry(m_store.read(), display);
    return entry && flag(*entry, QStringLiteral("builtIn"));
}

bool SimDisplays::isInMirrorSet(DisplayID display) {
    const auto entry = displayEntry(m_store.read(), display);
    return entry && flag(*entry, QStringLiteral("mirrored"));
}

bool SimDisplays::isAsleep(DisplayID display) {
    const auto entry = displayEntry(m_store.read(), display);
    return entry && flag(*entry, QStringLiteral("asleep"));
}

bool SimDisplays::isOnline(DisplayID display) {
    const auto entry = displayEntry(m_store.read(), display);
    return entry && online(*entry);
}

bool SimDisplays::isActive(DisplayID display) {
    const auto entry = displayEntry(m_store.read(), display);
    return entry && online(*entry) && flag(*entry, QStringLiteral("active"));
}

std::uint32_t SimDisplays::vendorNumber(DisplayID display) {
    const auto entry = displayEntry(m_store.read(), display);
    return entry ? number(*entry, QStringLiteral("vendor")) : 0;
}

std::uint32_t SimDisplays::modelNumber(DisplayID display) {
    const auto entry = displayEntry(m_store.read(), display);
    return entry ? number(*entry, QStringLiteral("model")) : 0;
}

std::uint32_t SimDisplays::serialNumber(DisplayID display) {
    const auto entry = displayEntry(m_store.read(), display);
    return entry ? number(*entry, QStringLiteral("serial")) : 0;
}

std::optional<DisplayMode> SimDisplays::currentMode(DisplayID display) {
    const QString target = QString::number(display);
    // A scripted failure shows as no current mode, because this method returns only an optional
    // and has no status to report.
    if (scriptedFailure(m_store, QStringLiteral("displays.currentMode"), target)) return std::nullopt;
    const auto entry = displayEntry(m_store.read(), display);
    if (!entry || !online(*entry)) return std::nullopt;
    // The stored currentMode is passed through observed() with the displays area and the display
    // as target, and the answer is built from what it returns. An undefined or null value means no
    // mode. The id is then matched against the entry's modes, so a current id that is no longer
    // offered yields nullopt.
    const QJsonValue shown = observed(m_store, kArea, target, entry->value(QStringLiteral("currentMode")));
    if (shown.isUndefined() || shown.isNull()) return std::nullopt;
    const std::int64_t id = json::int64(shown, QStringLiteral("display.currentMode"));
    for (const DisplayMode &mode : modesOf(*entry)) {
        if (mode.ioModeID == id) return mode;
    }
    return std::nullopt;
}

std::vector<DisplayMode> SimDisplays::allModes(DisplayID display) {
    const auto entry = displayEntry(m_store.read(), display);
    // An offline display reports no modes, even when its entry lists some.
    if (!entry || !online(*entry)) return {};
    return modesOf(*entry);
}

Status SimDisplays::setMode(DisplayID display, const DisplayMode &mode) {
    // A session-only change: configuredMode keeps its value.
    return switchMode(m_store, QStringLiteral("displays.setMode"), display, mode.ioModeID, false);
}

Result<std::unique_ptr<DisplayConfiguration>> SimDisplays::beginConfiguration() {
    // Only the Fail and Ignore kinds change the outcome; any other fault kind falls through to a
    // normal configuration. A Fail fault scripted with kSuccess as its status is still reported as
    // kScriptedFailure, so a refusal never arrives as success.
    if (const auto fault = scriptedFault(m_store, QStringLiteral("displays.beginConfiguration"), QString())) {
        // A refusal, or an answer of success that brings no configuration with it.
        if (fault->kind == CallFaultKind::Fail) return {fault->status != kSuccess ? fault->status : kScriptedFailure, nullptr};
        if (fault->kind == CallFaultKind::Ignore) return {kSuccess, nullptr};
    }
    return {kSuccess, std::make_unique<SimDisplayConfiguration>(m_store)};
}

std::optional<QString> SimDisplays::screenName(DisplayID display) {
    const auto entry = displayEntry(m_store.read(), display);
    // A name is given only for an online, active display that has a screenName key, and that value
    // must decode as a string.
    if (!entry || !online(*entry) || !flag(*entry, QStringLiteral("active"))) return std::nullopt;
    const auto name = json::optional(*entry, QStringLiteral("screenName"));
    if (!name) return std::nullopt;
    return json::string(*name, QStringLiteral("display.screenName"));
}

} // namespace vantermoor::platform::sim
