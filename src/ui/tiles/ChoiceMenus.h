#pragma once

#include "core/Catalog.h"
#include "services/AudioService.h"
#include "services/DisplayModeService.h"
#include "services/PowerService.h"
#include "services/SystemGateway.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QMenu;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

// The music applications the music menu offers, in its order.
inline const QString kAppleMusic = QStringLiteral("com.apple.Music");
inline const QString kSpotify = QStringLiteral("com.spotify.client");

// One entry of a choice menu.
struct MenuEntry {
    enum class Kind {
        heading,  // an inert, greyed text: a heading or a message
        section,  // the heading of a section: the entries up to the next divider
        button,
        divider,
    };
    Kind kind = Kind::button;
    // Shown verbatim.
    QString title;
    // Whether it carries the check mark; none for an entry that is not a choice.
    std::optional<bool> checked;
    bool enabled = true;
    // What choosing it does.
    std::function<void()> chosen;
};

// The entries of each menu, from the lists given; choosing an entry calls the model.
std::vector<MenuEntry> audioEntries(AppModel &model, const std::vector<AudioDeviceInfo> &devices, std::optional<std::uint32_t> outputID);
std::vector<MenuEntry> energyEntries(AppModel &model, const std::optional<PowerSnapshot> &snapshot, const QString &error);
std::vector<MenuEntry> resolutionEntries(AppModel &model, const std::vector<DisplayInfo> &displays, const QString &error, bool previewing);
std::vector<MenuEntry> diskEntries(AppModel &model, const std::vector<VolumeInfo> &volumes);
// `installed` answers whether the application with a bundle identifier is installed.
std::vector<MenuEntry> musicEntries(AppModel &model, const QString &chosen, const std::function<bool(const QString &)> &installed);
// The entries of the choice from the model's lists as they are now.
std::vector<MenuEntry> choiceEntries(AppModel &model, ActionChoice choice);

// Replaces the entries of `menu` with those of the choice, built from the model's lists as they
// are now (the model keeps them fresh): the audio outputs, the energy modes of the power source in
// use, the recommended modes of each display, the removable volumes to eject one at a time, or the
// two music applications. Every menu but the music menu ends with a divider and the entry that
// opens the choice's sheet. The resolution menu holds a section per display, under the display's
// name, the sections parted by dividers. Headings and messages are inert entries; the entry for
// what is in effect now carries the check mark. Names from the system are shown verbatim. Only the
// music menu asks the host something: whether each application is installed.
void fillChoiceMenu(QMenu &menu, AppModel &model, ActionChoice choice);
// Replaces the entries of `menu` with `entries`, their titles escaped so that an "&" shows as it is.
void fillMenu(QMenu &menu, std::vector<MenuEntry> entries);

// The modes of a display worth offering in a short menu: the scaled (HiDPI) modes at least 1280
// wide and the current mode, one per size (the one whose refresh rate is nearest the current
// mode's, or 60 Hz without a current mode; the current mode itself wins its size; on a tie the
// earlier stays), smallest first, at most eight; the current mode in front when it is not among
// them.
std::vector<DisplayModeInfo> recommendedModes(const DisplayInfo &display);

// The refresh rate at the end of a mode's title: " · 60 Hz", rounded to a whole number (halves away
// from zero); empty for a rate of 0, below 0 or not a number.
QString rate(const DisplayModeInfo &mode);

// The title of a mode's entry: "<width> × <height>", its rate, and "（当前）" for the current mode.
QString modeTitle(const DisplayModeInfo &mode, bool current);

} // namespace vantermoor::ui
