#pragma once

#include <QString>

#include <optional>

namespace vantermoor {

// A sheet the model can present; at most one is shown at a time, in the window the model names.
class SheetRoute {
public:
    enum class Case {
        scene,             // the scene editor; no id for a new scene
        detail,            // an action's detail
        replaceScene,      // confirms replacing the running scene with another
        devices,           // audio output and Bluetooth devices
        disks,             // removable disks to eject
        confirmClipboard,  // confirms clearing the clipboard
        cleanPermission,   // asks for the accessibility trust screen cleaning needs
        trash,
        caches,            // the Xcode cache clean-up
        energy,
        resolution,
        help,
        focusInstall,      // sets up the Do Not Disturb companion shortcut
    };

    static SheetRoute scene(std::optional<QString> sceneID) { return SheetRoute(Case::scene, std::move(sceneID)); }
    static SheetRoute detail(QString actionID) { return SheetRoute(Case::detail, std::move(actionID)); }
    static SheetRoute replaceScene(QString sceneID) { return SheetRoute(Case::replaceScene, std::move(sceneID)); }
    static SheetRoute devices() { return SheetRoute(Case::devices); }
    static SheetRoute disks() { return SheetRoute(Case::disks); }
    static SheetRoute confirmClipboard() { return SheetRoute(Case::confirmClipboard); }
    static SheetRoute cleanPermission() { return SheetRoute(Case::cleanPermission); }
    static SheetRoute trash() { return SheetRoute(Case::trash); }
    static SheetRoute caches() { return SheetRoute(Case::caches); }
    static SheetRoute energy() { return SheetRoute(Case::energy); }
    static SheetRoute resolution() { return SheetRoute(Case::resolution); }
    static SheetRoute help() { return SheetRoute(Case::help); }
    static SheetRoute focusInstall() { return SheetRoute(Case::focusInstall); }

    Case kind() const noexcept { return m_case; }
    // The scene id of `scene` (absent for a new scene) and `replaceScene`, the action id of
    // `detail`; absent for the other cases.
    const std::optional<QString> &payload() const noexcept { return m_payload; }

    // The identity of the sheet: "scene-" plus the scene id or "new", "detail-" plus the action
    // id, "replace-" plus the scene id, and the case name for the cases without a payload.
    QString id() const;

    friend bool operator==(const SheetRoute &, const SheetRoute &) = default;

private:
    explicit SheetRoute(Case kind, std::optional<QString> payload = std::nullopt) : m_case(kind), m_payload(std::move(payload)) {}

    Case m_case;
    std::optional<QString> m_payload;
};

// The model's sheet as one value, assigned in one step: the route (absent: none), the window that
// shows it ("panel" or "settings"), and which showing it is. A window never sees one route with
// another's window, and a sheet that ends its work late finds out whether it is still the one
// shown.
struct SheetShowing {
    std::optional<SheetRoute> route;
    QString host = QStringLiteral("settings");
    // A new number each time a sheet shows anew (another route, or the same route in the other
    // window); 0 while none shows. Presenting the route on show in its window again keeps it.
    quint64 instance = 0;

    friend bool operator==(const SheetShowing &, const SheetShowing &) = default;
};

} // namespace vantermoor
