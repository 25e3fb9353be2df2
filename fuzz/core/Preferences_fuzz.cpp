// The reader of "Preferences.json", a file the user may edit by hand or another version may
// have half-written. What it promises:
// - any bytes either read as a record or are refused with json::CodingError (the model then
//   backs the file up and starts from defaults);
// - a record that was read can be written back, and reads back to the same value, and the
//   written document is stable: writing what was read back gives the same bytes;
// - sanitising keeps exactly the known first-occurrence favourites in their order, leaves only
//   valid appearance and layout values, changes nothing else, and is idempotent;
// - the scenes and custom actions read from the file are checked by their own validation,
//   which refuses only with VantermoorError, and a scene that passes it can be queued.

#include "FuzzSupport.h"

#include "core/Catalog.h"
#include "core/Error.h"
#include "core/Json.h"
#include "core/Models.h"

#include <QSet>

#include <cstddef>
#include <cstdint>
#include <optional>

using namespace vantermoor;

namespace {

bool same(const Preferences &a, const Preferences &b) {
    return a.schemaVersion == b.schemaVersion && a.favorites == b.favorites && a.customActions == b.customActions &&
           a.scenes == b.scenes && a.appearance == b.appearance && a.layout == b.layout && a.pinned == b.pinned &&
           a.hotkeys == b.hotkeys && a.focusOn == b.focusOn && a.focusOff == b.focusOff && a.focusRead == b.focusRead &&
           a.musicApp == b.musicApp && a.awakeUntil == b.awakeUntil;
}

void checkSanitize(const Preferences &read) {
    Preferences clean = read;
    clean.sanitize();

    QSet<QString> known;
    for (const ActionDefinition &action : ActionDefinition::builtIn()) known.insert(action.id);
    for (const CustomAction &action : read.customActions) known.insert(action.id);

    // The kept favourites are known, unique, and in their original order; no known id is lost.
    QSet<QString> kept;
    qsizetype from = 0;
    for (const QString &id : std::as_const(clean.favorites)) {
        fuzz::require(known.contains(id), "sanitize keeps only known favourites", id);
        fuzz::require(!kept.contains(id), "sanitize keeps each favourite once", id);
        kept.insert(id);
        const qsizetype at = read.favorites.indexOf(id, from);
        fuzz::require(at >= 0, "sanitize keeps the favourites' order", id);
        from = at + 1;
    }
    for (const QString &id : std::as_const(read.favorites)) {
        fuzz::require(!known.contains(id) || kept.contains(id), "sanitize keeps every known favourite", id);
    }

    const QSet<QString> appearances{QStringLiteral("system"), QStringLiteral("light"), QStringLiteral("dark")};
    const QSet<QString> layouts{QStringLiteral("grid"), QStringLiteral("list")};
    fuzz::require(clean.appearance == (appearances.contains(read.appearance) ? read.appearance : QStringLiteral("system")),
                  "sanitize resets only an unknown appearance");
    fuzz::require(clean.layout == (layouts.contains(read.layout) ? read.layout : QStringLiteral("grid")),
                  "sanitize resets only an unknown layout");

    Preferences untouched = clean;
    untouched.favorites = read.favorites;
    untouched.appearance = read.appearance;
    untouched.layout = read.layout;
    fuzz::require(same(untouched, read), "sanitize changes nothing but favourites, appearance and layout");

    Preferences twice = clean;
    twice.sanitize();
    fuzz::require(same(twice, clean), "sanitize is idempotent");
}

void checkValidation(const Preferences &read) {
    for (const SceneDefinition &scene : read.scenes) {
        const bool valid = fuzz::accepted<VantermoorError>("SceneDefinition::validate", [&] { scene.validate(); });
        if (!valid) continue;
        fuzz::accepted<>("queueing a valid scene", [&] {
            const SceneActionQueue queue(scene);
            for (const QString &action : queue.actions) {
                fuzz::require(scene.actions.contains(action) && SceneCatalog::interactiveIDs().contains(action),
                              "a queued action is one of the scene's interactive actions", action);
            }
        });
        // Only hide-other-windows runs by itself, once per "windows" entry.
        fuzz::require(static_cast<qsizetype>(scene.automaticActions().size()) == scene.actions.count(QStringLiteral("windows")),
                      "one automatic action per \"windows\" entry");
    }
    for (const CustomAction &action : read.customActions) {
        fuzz::accepted<VantermoorError>("CustomAction::validate", [&] { action.validate(); });
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    // What JSONFile<Preferences>::load does with the bytes it read.
    std::optional<Preferences> read;
    if (!fuzz::accepted<json::CodingError>("reading preferences", [&] { read = Preferences::fromJson(json::decode(bytes)); })) {
        return 0;
    }

    // What JSONFile<Preferences>::save writes.
    QByteArray written;
    fuzz::accepted<>("writing preferences that were read", [&] { written = json::encode(read->toJson()); });

    std::optional<Preferences> reread;
    fuzz::accepted<>("reading preferences that were written", [&] { reread = Preferences::fromJson(json::decode(written)); });
    fuzz::require(same(*reread, *read), "preferences read back to the value written", fuzz::shown(written));
    fuzz::require(json::encode(reread->toJson()) == written, "writing preferences read back gives the same bytes", fuzz::shown(written));

    checkSanitize(*read);
    checkValidation(*read);
    return 0;
}
