#pragma once

// The simulated status bar's records, shared by its items, the host and the mirrors. Private to
// the simulated host.

#include "platform/sim/SimAreas.h"

#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <list>
#include <memory>
#include <optional>

class QSystemTrayIcon;

namespace vantermoor::platform::sim {

class StatusMirror;

struct SimStatusBar::Item {
    double length = 0;
    QImage image;
    bool isTemplate = false;
    QString title;
    QString toolTip;
    QString accessibilityDescription;
    QString identifier;
    std::function<void(MouseButton)> action;
    // Set by a test; otherwise the mirror's place, if any.
    std::optional<QRect> frame;
    QPointer<StatusMirror> button;
    QPointer<QSystemTrayIcon> tray;
    // The titles of the menus popped up from the item, oldest first.
    std::vector<QStringList> poppedMenus;

    void changed();
};

struct SimStatusBar::Registry {
    std::list<std::shared_ptr<Item>> items;
    bool mirrored = false;
    // The system appearance the mirrors show the menu bar in, followed while they show.
    Application::Appearance appearance = Application::Appearance::Light;
    // Runs in place of showing a popped-up menu (tests choose an entry here).
    std::function<void(QMenu &menu)> menuHandler;
    // The simulated main screen's frame, whose menu bar the items sit in.
    std::function<std::optional<QRect>()> mainScreen;

    void mirror(const std::shared_ptr<Item> &item);
    // The mirrors take the appearance.
    void setAppearance(Application::Appearance now);
};

// The button that stands for a status item on this machine's desktop: as high as a menu bar,
// floating above other windows, never taking the keyboard.
class StatusMirror final : public QWidget {
    Q_OBJECT

public:
    StatusMirror(std::weak_ptr<SimStatusBar::Item> item, std::function<std::optional<QRect>()> mainScreen);

    void refresh();
    // The menu bar's look: a dark bar with white ink, or a light one with dark ink.
    void setAppearance(Application::Appearance appearance);
    Application::Appearance appearance() const { return m_appearance; }
    // The button's action for a click of that mouse button.
    void press(MouseButton button);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::weak_ptr<SimStatusBar::Item> m_item;
    std::function<std::optional<QRect>()> m_mainScreen;
    Application::Appearance m_appearance = Application::Appearance::Light;
};

// Where the panel of a status item's menu goes, as on a Mac: it drops from the bottom of the menu
// bar, its left edge at the button's left edge, or its right edge against the screen's when it
// would run past it (and never past the screen's left edge).
QPoint statusMenuPlace(const QRect &button, const QSize &panel, const QRect &screen);

// The fill of the simulated menu bar in the appearance.
QColor menuBarFill(Application::Appearance appearance);

// The titles of a menu's entries, a separator as "-", a disabled entry marked "(disabled)".
QStringList menuEntries(const QMenu &menu);

} // namespace vantermoor::platform::sim
