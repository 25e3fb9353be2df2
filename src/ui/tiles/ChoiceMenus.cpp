/*
 * Turns the model's current lists into menu entries for each choice action, then turns those
 * entries into QMenu items. choiceEntries picks one builder per ActionChoice and passes it the
 * model's lists. Each builder returns plain MenuEntry values whose callbacks capture the model by
 * pointer plus the ids they need; all but the music builder end with a divider and an entry that
 * presents a sheet. fillMenu clears the menu and maps each entry to a heading, section, separator
 * or action. recommendedModes and modeTitle shape the resolution list.
 */
#include "ui/tiles/ChoiceMenus.h"

#include "app/model/AppModel.h"
#include "ui/style/ApplicationStyle.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <cmath>
#include <map>

namespace vantermoor::ui {

namespace {

// Headings are built disabled, with no check state and no callback.
MenuEntry heading(const QString &title) { return MenuEntry{MenuEntry::Kind::heading, title, std::nullopt, false, {}}; }

MenuEntry section(const QString &title) { return MenuEntry{MenuEntry::Kind::section, title, std::nullopt, false, {}}; }

MenuEntry divider() { return MenuEntry{MenuEntry::Kind::divider, QString(), std::nullopt, true, {}}; }

// A nullopt checked makes a plain action; any value, even false, makes fillMenu mark the action
// checkable.
MenuEntry button(const QString &title, std::optional<bool> checked, std::function<void()> chosen) {
    return MenuEntry{MenuEntry::Kind::button, title, checked, true, std::move(chosen)};
}

// The divider and the entry that opens the choice's sheet.
void addSheetEntry(std::vector<MenuEntry> &entries, AppModel &model, const QString &title, SheetRoute route) {
    entries.push_back(divider());
    // The model is captured by pointer and the route by value, so the callback stays usable after
    // this call returns; the model must outlive the menu.
    entries.push_back(button(title, std::nullopt, [model = &model, route = std::move(route)] { model->present(route); }));
}

} // namespace

std::vector<MenuEntry> audioEntries(AppModel &model, const std::vector<AudioDeviceInfo> &devices, std::optional<std::uint32_t> outputID) {
    std::vector<MenuEntry> entries;
    // An empty list still yields this heading plus the sheet entry, so the menu never opens empty.
    if (devices.empty()) entries.push_back(heading(QStringLiteral("没有可用的音频输出")));
    for (const AudioDeviceInfo &device : devices) {
        // Comparing the optional output id with a value gives false when no output is known, so
        // every device is then shown checkable but unchecked.
        entries.push_back(button(device.name, outputID == device.id, [model = &model, id = device.id] { model->chooseOutput(id); }));
    }
    addSheetEntry(entries, model, QStringLiteral("蓝牙设备…"), SheetRoute::devices());
    return entries;
}

std::vector<MenuEntry> energyEntries(AppModel &model, const std::optional<PowerSnapshot> &snapshot, const QString &error) {
    std::vector<MenuEntry> entries;
    // No snapshot, or a snapshot without a current profile, falls through to the reading or error
    // heading.
    const std::optional<PowerProfile> profile = snapshot ? snapshot->currentProfile() : std::nullopt;
    if (profile) {
        entries.push_back(heading(QStringLiteral("当前供电：") + profile->source.title()));
        const std::optional<EnergyMode> current = profile->mode();
        for (const EnergyMode mode : {EnergyMode(EnergyMode::automatic), EnergyMode(EnergyMode::low), EnergyMode(EnergyMode::high)}) {
            // Automatic is always offered; low and high appear only when the profile supports
            // them. Each callback carries the power source the profile was read for.
            if (mode == EnergyMode::low && !profile->supportsLow) continue;
            if (mode == EnergyMode::high && !profile->supportsHigh) continue;
            entries.push_back(button(mode.title(), current == mode, [model = &model, mode, source = profile->source] { model->chooseEnergy(mode, source); }));
        }
    } else {
        // An empty error means the data is still being read; otherwise the error text is shown as
        // it is.
        entries.push_back(heading(error.isEmpty() ? QStringLiteral("正在读取能耗设置…") : error));
    }
    addSheetEntry(entries, model, QStringLiteral("分别设置电池与电源…"), SheetRoute::energy());
    return entries;
}

std::vector<MenuEntry> resolutionEntries(AppModel &model, const std::vector<DisplayInfo> &displays, const QString &error, bool previewing) {
    std::vector<MenuEntry> entries;
    if (displays.empty()) entries.push_back(heading(error.isEmpty() ? QStringLiteral("正在读取显示器…") : error));
    for (const DisplayInfo &display : displays) {
        // Comparing addresses puts a divider between displays but not before the first.
        if (&display != &displays.front()) entries.push_back(divider());
        entries.push_back(section(display.name + (display.isMain ? QStringLiteral(" · 主显示器") : QString())));
        for (const DisplayModeInfo &mode : recommendedModes(display)) {
            const bool current = mode.id == display.currentModeID;
            MenuEntry entry = button(modeTitle(mode, current), current,
                                     [model = &model, displayID = display.id, modeID = mode.id] { model->chooseResolution(displayID, modeID); });
            // The current mode stays checked but is disabled. No mode can be chosen on a sleeping
            // or mirrored display, or while a resolution token exists.
            entry.enabled = !display.isAsleep && !display.isMirrored && !previewing && !current;
            entries.push_back(std::move(entry));
        }
    }
    addSheetEntry(entries, model, QStringLiteral("所有分辨率…"), SheetRoute::resolution());
    return entries;
}

std::vector<MenuEntry> diskEntries(AppModel &model, const std::vector<VolumeInfo> &volumes) {
    std::vector<MenuEntry> entries;
    if (volumes.empty()) entries.push_back(heading(QStringLiteral("未连接可推出的外接磁盘")));
    for (const VolumeInfo &volume : volumes) {
        // One volume at a time from this menu.
        entries.push_back(button(QStringLiteral("推出 ") + volume.name, std::nullopt, [model = &model, url = volume.url] { model->eject({url}); }));
    }
    addSheetEntry(entries, model, QStringLiteral("选择多个磁盘…"), SheetRoute::disks());
    return entries;
}

std::vector<MenuEntry> musicEntries(AppModel &model, const QString &chosen, const std::function<bool(const QString &)> &installed) {
    std::vector<MenuEntry> entries;
    for (const auto &[bundleID, name] : {std::pair{kAppleMusic, QStringLiteral("Apple Music")}, std::pair{kSpotify, QStringLiteral("Spotify")}}) {
        const bool present = installed(bundleID);
        MenuEntry entry = button(present ? name : name + QStringLiteral("（未安装）"), chosen == bundleID, [model = &model, bundleID] {
            // Copies the whole preferences, changes only musicApp, and writes the full set back.
            Preferences preferences = model->preferences();
            preferences.musicApp = bundleID;
            model->setPreferences(std::move(preferences));
        });
        // An uninstalled player is still listed, with its suffix, but greyed out.
        entry.enabled = present;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<MenuEntry> choiceEntries(AppModel &model, ActionChoice choice) {
    switch (choice) {
    case ActionChoice::audio:
        return audioEntries(model, model.devices(), model.outputID());
    case ActionChoice::energy:
        return energyEntries(model, model.quickPower(), model.quickPowerError());
    case ActionChoice::resolution:
        return resolutionEntries(model, model.quickDisplays(), model.quickDisplayError(), model.resolutionToken().has_value());
    case ActionChoice::disks:
        return diskEntries(model, model.volumes());
    case ActionChoice::music:
        // Music breaks out of the switch so its entries are built after it, where the workspace
        // lookup is set up.
        break;
    }
    // Asked each time the menu is made: an application may have been installed or removed since.
    platform::Workspace &workspace = model.host().workspace();
    // The lookup holds the workspace by reference; musicEntries calls it only while building,
    // within this call.
    return musicEntries(model, model.preferences().musicApp,
                        [&workspace](const QString &bundleID) { return workspace.applicationLocation(bundleID).has_value(); });
}

void fillChoiceMenu(QMenu &menu, AppModel &model, ActionChoice choice) { fillMenu(menu, choiceEntries(model, choice)); }

// Entries are taken by value so that each callback can be moved into its action's connection.
void fillMenu(QMenu &menu, std::vector<MenuEntry> entries) {
    menu.clear();
    for (MenuEntry &entry : entries) {
        switch (entry.kind) {
        case MenuEntry::Kind::heading:
            addMenuHeading(&menu, entry.title);
            break;
        case MenuEntry::Kind::section:
            addMenuSection(&menu, entry.title);
            break;
        case MenuEntry::Kind::divider:
            menu.addSeparator();
            break;
        case MenuEntry::Kind::button: {
            QAction *action = menu.addAction(escapeMnemonics(entry.title));
            if (entry.checked) {
                action->setCheckable(true);
                action->setChecked(*entry.checked);
            }
            action->setEnabled(entry.enabled);
            // Actions made by addAction belong to the menu, so the next clear removes them
            // together with these connections. Refilling the menu on every open therefore does not
            // pile up callbacks.
            QObject::connect(action, &QAction::triggered, &menu, [chosen = std::move(entry.chosen)] { chosen(); });
            break;
        }
        }
    }
}

// Keeps the current mode plus scaled modes at least 1280 wide, one per logical size. For each size
// it prefers the current mode, and otherwise the refresh rate nearest the current one's, or 60 Hz
// when the current id is not among the modes. Example: the current mode is 1440×900 at 120 Hz, and
// two 1680×1050 modes run at 60 and 120 Hz; the 120 one is kept.
std::vector<DisplayModeInfo> recommendedModes(const DisplayInfo &display) {
    const auto found = std::find_if(display.modes.begin(), display.modes.end(),
                                    [&](const DisplayModeInfo &mode) { return mode.id == display.currentModeID; });
    const std::optional<DisplayModeInfo> current = found != display.modes.end() ? std::optional(*found) : std::nullopt;
    const auto isCurrent = [&](const DisplayModeInfo &mode) { return current && mode.id == current->id; };
    const double target = current ? current->refreshRate : 60.0;

    // One mode per size, in the order the sizes first appear.
    std::vector<DisplayModeInfo> kept;
    for (const DisplayModeInfo &mode : display.modes) {
        // Scaled means the logical size is smaller than the pixel size in either dimension.
        // Unscaled modes survive only when they are current.
        const bool scaled = mode.width < mode.pixelWidth || mode.height < mode.pixelHeight;
        if (!isCurrent(mode) && !(mode.width >= 1280 && scaled)) continue;
        const auto stored = std::find_if(kept.begin(), kept.end(),
                                         [&](const DisplayModeInfo &other) { return other.width == mode.width && other.height == mode.height; });
        if (stored == kept.end()) {
            kept.push_back(mode);
        } else if (isCurrent(mode)) {
            *stored = mode;
        } else if (!isCurrent(*stored) && std::abs(mode.refreshRate - target) < std::abs(stored->refreshRate - target)) {
            // Strictly nearer only: on a tie the earlier mode stays.
            *stored = mode;
        }
    }
    std::stable_sort(kept.begin(), kept.end(), [](const DisplayModeInfo &a, const DisplayModeInfo &b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    // The cut comes after sorting, so the eight smallest sizes remain. A larger current mode is
    // then inserted at the front, which gives up to nine entries with it ahead of smaller sizes.
    if (kept.size() > 8) kept.resize(8);
    if (current && std::none_of(kept.begin(), kept.end(), isCurrent)) kept.insert(kept.begin(), *current);
    return kept;
}

QString rate(const DisplayModeInfo &mode) {
    // Written from the rounded number itself, so no rate is too large for the text.
    if (!(mode.refreshRate > 0)) return QString();
    // Example: 59.94 rounds to 60, giving " · 60 Hz".
    return QStringLiteral(" · ") + QString::number(std::round(mode.refreshRate), 'f', 0) + QStringLiteral(" Hz");
}

// Example: the current mode 2560×1440 at 59.94 Hz reads "2560 × 1440 · 60 Hz（当前）".
QString modeTitle(const DisplayModeInfo &mode, bool current) {
    return QString::number(mode.width) + QStringLiteral(" × ") + QString::number(mode.height) + rate(mode) +
           (current ? QStringLiteral("（当前）") : QString());
}

} // namespace vantermoor::ui
