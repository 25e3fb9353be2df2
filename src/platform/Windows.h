#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

class QWindow;

namespace vantermoor::platform {

namespace window {

// Window levels: how far above ordinary windows a window floats.
inline constexpr std::int32_t kNormalLevel = 0;
inline constexpr std::int32_t kStatusLevel = 25;
inline constexpr std::int32_t kScreenSaverLevel = 1000;

// Collection behaviour: on which spaces a window shows.
inline constexpr std::uint64_t kCanJoinAllSpaces = 1u << 0;
inline constexpr std::uint64_t kFullScreenAuxiliary = 1u << 8;

} // namespace window

// What the platform's window server is told about a window beyond what Qt expresses on every
// platform.
struct WindowAttributes {
    std::int32_t level = window::kNormalLevel;
    std::uint64_t collectionBehavior = 0;
    // A panel that takes key presses without making this application the active one.
    bool nonActivatingPanel = false;
    // A titled window whose title bar is drawn over its content's background.
    bool transparentTitleBar = false;

    friend bool operator==(const WindowAttributes &, const WindowAttributes &) = default;
};

// Applies window attributes to a Qt window. The window must already have its platform window
// (QWidget::winId() creates it); the attributes hold until the window is destroyed.
class Windows {
public:
    virtual ~Windows() = default;

    virtual void apply(QWindow &window, const WindowAttributes &attributes) = 0;

    // Frame autosave: from now on the window's frame is saved under the name once a move or a
    // change of size has ended (never at each step of a drag), and when the window hides or
    // closes, for as long as the window lives. Answers the frame last saved under the
    // name when there is one that lies on a screen now, for the caller to give the window (a
    // widget's window takes its frame from the widget). The frame is the window's geometry in
    // points, in Qt's global coordinates.
    virtual std::optional<QRect> setFrameAutosaveName(QWindow &window, const QString &name) = 0;
};

} // namespace vantermoor::platform
