#pragma once

#include "platform/Displays.h"
#include "platform/Host.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

namespace vantermoor {

// One mode of a display that the user can choose.
struct DisplayModeInfo {
    std::int32_t id = 0;  // the IO display-mode id
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
    double refreshRate = 0;  // hertz; 0 for a variable or system-chosen rate

    // The line shown under the mode: "3024 × 1964 像素 · HiDPI · 120 Hz".
    QString detail() const;

    friend bool operator==(const DisplayModeInfo &, const DisplayModeInfo &) = default;
};

// One online display with its selectable modes, the current one among them.
struct DisplayInfo {
    platform::DisplayID id = 0;
    QString name;
    bool isMain = false;
    bool isBuiltIn = false;
    bool isMirrored = false;
    bool isAsleep = false;
    std::int32_t currentModeID = 0;
    std::vector<DisplayModeInfo> modes;

    friend bool operator==(const DisplayInfo &, const DisplayInfo &) = default;
};

// The one resolution preview in flight: which display was switched, from which mode to which,
// and which physical display it was, so that neither keeping nor undoing it ever reaches
// another device that took the same id.
struct DisplayPreviewToken {
    QUuid id;
    platform::DisplayID displayID = 0;
    std::int32_t beforeModeID = 0;
    std::int32_t appliedModeID = 0;
    QString hardwareIdentity;  // vendor:model:serial:built-in
    platform::DisplayMode before;
    platform::DisplayMode applied;

    friend bool operator==(const DisplayPreviewToken &, const DisplayPreviewToken &) = default;
};

// The online displays with the modes a user can choose, and changing a display's mode in two
// stages: a preview that switches it for this session only, then a commit that saves the mode as
// the display's permanent configuration or a restore that returns to the mode before. At most
// one preview is in flight. Every switch is confirmed by reading the mode back. Main thread
// only, synchronous; failures are VantermoorError, with the platform's error code in full-width
// parentheses where a call answered one. The service keeps no timer: the caller decides when a
// preview expires.
class DisplayModeService {
public:
    explicit DisplayModeService(platform::Host &host);

    // The preview in flight, if any.
    const std::optional<DisplayPreviewToken> &active() const noexcept { return m_active; }

    // The online displays, the main display first.
    std::vector<DisplayInfo> snapshot();
    // Switches the display to one of its modes for this session and makes that the preview in
    // flight. Refused while another preview is in flight.
    DisplayPreviewToken preview(platform::DisplayID displayID, std::int32_t modeID);
    // Ends the preview by returning to the mode before it. Does nothing for a token that is no
    // longer in flight; keeps a mode chosen by other means since the preview.
    void restore(const DisplayPreviewToken &token);
    // Ends the preview by saving its mode as the display's permanent configuration.
    void commit(const DisplayPreviewToken &token);

private:
    // How a preview ends in returning to the mode before it.
    enum class Undo {
        // The user's restore: a mode the display shows other than the previewed one was chosen
        // by other means, and stays.
        KeepLaterChange,
        // The preview's own switch was refused: the display goes back unless it shows the mode
        // before.
        AfterRefusal,
        // The preview's own switch went through but was not confirmed: whatever the read-back
        // shows, the display goes back.
        AfterUnconfirmedSwitch,
    };

    std::vector<platform::DisplayMode> modes(platform::DisplayID display);
    DisplayInfo describe(platform::DisplayID display);
    QString identity(platform::DisplayID display);
    void requireUsableDisplay(platform::DisplayID display);
    void undo(const DisplayPreviewToken &token, Undo how);

    platform::Displays &m_displays;
    std::optional<DisplayPreviewToken> m_active;
};

} // namespace vantermoor
