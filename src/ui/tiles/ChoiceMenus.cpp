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

// An entry that runs `chosen`; with `checked` set it carries the check mark.
QAction *addEntry(QMenu &menu, const QString &title, std::optional<bool> checked, std::function<void()> chosen) {
    QAction *entry = menu.addAction(escapeMnemonics(title));
    if (checked) {
        entry->setCheckable(true);
        entry->setChecked(*checked);
    }
    QObject::connect(entry, &QAction::triggered, &menu, [chosen = std::move(chosen)] { chosen(); });
    return entry;
}

// The divider and the entry that opens the choice's sheet.
void addSheetEntry(QMenu &menu, AppModel &model, const QString &title, SheetRoute route) {
    menu.addSeparator();
    addEntry(menu, title, std::nullopt, [model = &model, route = std::move(route)] { model->present(route); });
}

void fillAudio(QMenu &menu, AppModel &model) {
    if (model.devices().empty()) addMenuHeading(&menu, QStringLiteral("没有可用的音频输出"));
    for (const AudioDeviceInfo &device : model.devices()) {
        addEntry(menu, device.name, model.outputID() == device.id, [model = &model, id = device.id] { model->chooseOutput(id); });
    }
    addSheetEntry(menu, model, QStringLiteral("蓝牙设备…"), SheetRoute::devices());
}

void fillEnergy(QMenu &menu, AppModel &model) {
    const std::optional<PowerProfile> profile = model.quickPower() ? model.quickPower()->currentProfile() : std::nullopt;
    if (profile) {
        addMenuHeading(&menu, QStringLiteral("当前供电：") + profile->source.title());
        const std::optional<EnergyMode> current = profile->mode();
        for (const EnergyMode mode : {EnergyMode(EnergyMode::automatic), EnergyMode(EnergyMode::low), EnergyMode(EnergyMode::high)}) {
            if (mode == EnergyMode::low && !profile->supportsLow) continue;
            if (mode == EnergyMode::high && !profile->supportsHigh) continue;
            addEntry(menu, mode.title(), current == mode,
                     [model = &model, mode, source = profile->source] { model->chooseEnergy(mode, source); });
        }
    } else {
        addMenuHeading(&menu, model.quickPowerError().isEmpty() ? QStringLiteral("正在读取能耗设置…") : model.quickPowerError());
    }
    addSheetEntry(menu, model, QStringLiteral("分别设置电池与电源…"), SheetRoute::energy());
}

void fillResolution(QMenu &menu, AppModel &model) {
    const std::vector<DisplayInfo> &displays = model.quickDisplays();
    if (displays.empty()) {
        addMenuHeading(&menu, model.quickDisplayError().isEmpty() ? QStringLiteral("正在读取显示器…") : model.quickDisplayError());
    }
    const bool previewing = model.resolutionToken().has_value();
    for (const DisplayInfo &display : displays) {
        addMenuHeading(&menu, display.name + (display.isMain ? QStringLiteral(" · 主显示器") : QString()));
        for (const DisplayModeInfo &mode : recommendedModes(display)) {
            const bool current = mode.id == display.currentModeID;
            QAction *entry = addEntry(menu, modeTitle(mode, current), current,
                                      [model = &model, displayID = display.id, modeID = mode.id] { model->chooseResolution(displayID, modeID); });
            entry->setEnabled(!display.isAsleep && !display.isMirrored && !previewing && !current);
        }
    }
    addSheetEntry(menu, model, QStringLiteral("所有分辨率…"), SheetRoute::resolution());
}

void fillDisks(QMenu &menu, AppModel &model) {
    if (model.volumes().empty()) addMenuHeading(&menu, QStringLiteral("未连接可推出的外接磁盘"));
    for (const VolumeInfo &volume : model.volumes()) {
        // One volume at a time from this menu.
        addEntry(menu, QStringLiteral("推出 ") + volume.name, std::nullopt, [model = &model, url = volume.url] { model->eject({url}); });
    }
    addSheetEntry(menu, model, QStringLiteral("选择多个磁盘…"), SheetRoute::disks());
}

void fillMusic(QMenu &menu, AppModel &model) {
    for (const auto &[bundleID, name] : {std::pair{kAppleMusic, QStringLiteral("Apple Music")}, std::pair{kSpotify, QStringLiteral("Spotify")}}) {
        // Asked each time the menu opens: an application may have been installed or removed since.
        const bool installed = model.host().workspace().applicationLocation(bundleID).has_value();
        QAction *entry = addEntry(menu, installed ? name : name + QStringLiteral("（未安装）"), model.preferences().musicApp == bundleID,
                                  [model = &model, bundleID] {
                                      Preferences preferences = model->preferences();
                                      preferences.musicApp = bundleID;
                                      model->setPreferences(std::move(preferences));
                                  });
        entry->setEnabled(installed);
    }
}

} // namespace

void fillChoiceMenu(QMenu &menu, AppModel &model, ActionChoice choice) {
    menu.clear();
    switch (choice) {
    case ActionChoice::audio:
        fillAudio(menu, model);
        break;
    case ActionChoice::energy:
        fillEnergy(menu, model);
        break;
    case ActionChoice::resolution:
        fillResolution(menu, model);
        break;
    case ActionChoice::disks:
        fillDisks(menu, model);
        break;
    case ActionChoice::music:
        fillMusic(menu, model);
        break;
    }
}

std::vector<DisplayModeInfo> recommendedModes(const DisplayInfo &display) {
    const auto found = std::find_if(display.modes.begin(), display.modes.end(),
                                    [&](const DisplayModeInfo &mode) { return mode.id == display.currentModeID; });
    const std::optional<DisplayModeInfo> current = found != display.modes.end() ? std::optional(*found) : std::nullopt;
    const auto isCurrent = [&](const DisplayModeInfo &mode) { return current && mode.id == current->id; };
    const double target = current ? current->refreshRate : 60.0;

    // One mode per size, in the order the sizes first appear.
    std::vector<DisplayModeInfo> kept;
    for (const DisplayModeInfo &mode : display.modes) {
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
    if (kept.size() > 8) kept.resize(8);
    if (current && std::none_of(kept.begin(), kept.end(), isCurrent)) kept.insert(kept.begin(), *current);
    return kept;
}

QString rate(const DisplayModeInfo &mode) {
    // Written from the rounded number itself, so no rate is too large for the text.
    if (!(mode.refreshRate > 0)) return QString();
    return QStringLiteral(" · ") + QString::number(std::round(mode.refreshRate), 'f', 0) + QStringLiteral(" Hz");
}

QString modeTitle(const DisplayModeInfo &mode, bool current) {
    return QString::number(mode.width) + QStringLiteral(" × ") + QString::number(mode.height) + rate(mode) +
           (current ? QStringLiteral("（当前）") : QString());
}

} // namespace vantermoor::ui
