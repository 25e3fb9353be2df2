#pragma once

#include "platform/EventTaps.h"

#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QImage;
class QMenu;

namespace vantermoor::platform {

namespace statusitem {

// The length of an item as wide as the menu bar is high.
inline constexpr double kSquareLength = -2;

} // namespace statusitem

// One item in the system's status bar (the right-hand side of the menu bar): a button showing
// an image or a title. Removing the item (destroying it) takes it off the bar.
class StatusItem {
public:
    virtual ~StatusItem() = default;

    // The button's image; `isTemplate` lets the system draw it in the menu bar's own colour
    // (only its alpha counts). A null image removes it.
    virtual void setImage(const QImage &image, bool isTemplate) = 0;
    virtual void setTitle(const QString &title) = 0;
    virtual void setToolTip(const QString &toolTip) = 0;
    // What assistive tools read for the image.
    virtual void setAccessibilityDescription(const QString &description) = 0;
    virtual void setAccessibilityIdentifier(const QString &identifier) = 0;
    // Called on the main thread when the left or the right mouse button goes up on the button
    // (the only two events the button sends its action on).
    virtual void setAction(std::function<void(MouseButton button)> action) = 0;
    // The button's frame on screen in points, in Qt's global coordinates; absent while the
    // button has no place on a screen.
    virtual std::optional<QRect> buttonFrame() = 0;
    // Pops the menu up under the button and returns once it is dismissed: the menu is attached
    // to the item, the button clicked, and the menu detached again, so that a later click sends
    // the action as before.
    virtual void popUpMenu(QMenu &menu) = 0;
};

// The system's status bar.
class StatusBar {
public:
    virtual ~StatusBar() = default;

    // A new item at the given length (statusitem::kSquareLength: square).
    virtual std::unique_ptr<StatusItem> addItem(double length) = 0;
};

} // namespace vantermoor::platform
