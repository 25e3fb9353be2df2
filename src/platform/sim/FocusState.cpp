/*
 * Keeps the simulated Focus and Shortcuts library in the shared state, under "focus.mode", a
 * one-shot "focus.comesOnDuringRun" and "shortcuts.installed". The functions that take a
 * QJsonObject are meant to run inside a caller's store update. setFocusMode writes the mode in its
 * own update and, only when the mode changed, replaces the host's assertions file with a document
 * that lists one assertion for a non-empty mode and none for an empty one.
 */
#include "platform/sim/FocusState.h"

#include "core/JSONFile.h"
#include "core/Json.h"

#include <QUuid>

namespace vantermoor::platform::sim {

namespace {

const QStringList kFocusMode{QStringLiteral("focus"), QStringLiteral("mode")};
const QStringList kDuringRun{QStringLiteral("focus"), QStringLiteral("comesOnDuringRun")};
const QStringList kInstalled{QStringLiteral("shortcuts"), QStringLiteral("installed")};

// The store's records: one assertion while a Focus is on, none otherwise.
QByteArray assertionsDocument(const QString &mode) {
    QJsonArray records;
    if (!mode.isEmpty()) {
        records.append(QJsonObject{{QStringLiteral("assertionDetails"),
                                    QJsonObject{{QStringLiteral("assertionDetailsModeIdentifier"), mode}}}});
    }
    const QJsonObject store{{QStringLiteral("storeAssertionRecords"), records}};
    return json::encode(QJsonObject{{QStringLiteral("data"), QJsonArray{store}}});
}

} // namespace

QString focusMode(const QJsonObject &state) {
    const QJsonValue mode = valueAt(state, kFocusMode);
    // A missing or null value means no Focus is on; any other value must be a string, or
    // json::string reports the "focus.mode" path.
    return mode.isUndefined() || mode.isNull() ? QString() : json::string(mode, QStringLiteral("focus.mode"));
}

void setFocusMode(StateStore &store, const QString &mode) {
    bool changed = false;
    store.update([&](QJsonObject &state) {
        changed = focusMode(state) != mode;
        if (changed) setValueAt(state, kFocusMode, mode);
    });
    // The file is written after the update has finished, and only on a real change, so setting the
    // same mode again leaves the file and its inode untouched.
    if (changed) file::replaceAtomically(assertionsFile(store.folder()), assertionsDocument(mode));
}

void setFocusDuringNextRun(QJsonObject &state, const QString &mode) { setValueAt(state, kDuringRun, mode); }

std::optional<QString> takeFocusDuringRun(QJsonObject &state) {
    const QJsonValue mode = valueAt(state, kDuringRun);
    // Only a missing key gives nothing. The key is removed before its value is decoded, so each
    // value set is taken at most once.
    if (mode.isUndefined()) return std::nullopt;
    removeValueAt(state, kDuringRun);
    return json::string(mode, QStringLiteral("focus.comesOnDuringRun"));
}

QString assertionsFile(const QString &hostFolder) {
    return hostFolder + QStringLiteral("/home/Library/DoNotDisturb/DB/Assertions.json");
}

// Entries come back in stored order. Each entry must be an object with string "name" and
// "identifier" members, or decoding throws with the entry's path.
std::vector<InstalledShortcut> installedShortcuts(const QJsonObject &state) {
    const QJsonArray list = arrayAt(state, kInstalled);
    std::vector<InstalledShortcut> shortcuts;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString path = json::element(QStringLiteral("shortcuts.installed"), i);
        const QJsonObject entry = json::object(list.at(i), path);
        shortcuts.push_back({json::string(json::required(entry, QStringLiteral("name"), path), json::member(path, QStringLiteral("name"))),
                             json::string(json::required(entry, QStringLiteral("identifier"), path),
                                          json::member(path, QStringLiteral("identifier")))});
    }
    return shortcuts;
}

void importShortcut(QJsonObject &state, const QString &name) {
    QJsonArray list = arrayAt(state, kInstalled);
    // Shortcuts are unique by name: a second import of the same name keeps the existing
    // identifier. A new one gets a fresh random UUID.
    if (indexOf(list, QStringLiteral("name"), name) >= 0) return;
    list.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("identifier"), json::uuidText(QUuid::createUuid())}});
    setValueAt(state, kInstalled, list);
}

} // namespace vantermoor::platform::sim
