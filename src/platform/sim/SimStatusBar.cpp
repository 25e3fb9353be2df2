/*
 * Keeps simulated status items in a shared registry and, once mirroring is switched on, shows each
 * one on this machine's desktop. Each item appears as a system tray icon when the desktop has a
 * tray, or otherwise as a small frameless StatusMirror button at the top right of the primary
 * screen, clipped to the simulated main screen's right edge. SimStatusItem is the handle given to
 * callers: its setters write into the shared Item record, and Item::changed refreshes whichever
 * mirror exists. Clicks from the tray, the button or assistive tools all reach the item's stored
 * action with a left or right mouse button. Popping up a menu records its entries, then either
 * hands the menu to a test's handler or, when mirrored, places it under the button and blocks
 * until it hides.
 */
#include "platform/sim/SimStatusBar.h"

#include "platform/sim/SimAreas.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>

namespace vantermoor::platform::sim {

namespace {

// The mirror button's height, and the bar height assumed when a menu must be placed with no known
// button frame.
constexpr int kBarHeight = 24;
// Gap left between a mirror button's right edge and the right edge of the bar's screen.
constexpr int kMargin = 8;

// The caller's handle. It shares the registry and the Item record with the registry's list, and
// destroying it takes the item's mirror and record away.
class SimStatusItem final : public StatusItem {
public:
    SimStatusItem(std::shared_ptr<SimStatusBar::Registry> registry, std::shared_ptr<SimStatusBar::Item> item)
        : m_registry(std::move(registry)), m_item(std::move(item)) {}
    ~SimStatusItem() override {
        // deleteLater defers deletion to the event loop, so a mirror whose click action destroys
        // this handle is not freed while its own mouseReleaseEvent is still running.
        if (m_item->button) m_item->button->deleteLater();
        if (m_item->tray) m_item->tray->deleteLater();
        // Erases the record from the registry's list; from then on the item is no longer mirrored
        // or updated by setAppearance.
        m_registry->items.remove(m_item);
    }

    void setImage(const QImage &image, bool isTemplate) override {
        m_item->image = image;
        m_item->isTemplate = isTemplate;
        // Without changed() a mirror already on screen would keep its old image, geometry and
        // tooltip.
        m_item->changed();
    }
    void setTitle(const QString &title) override {
        m_item->title = title;
        m_item->changed();
    }
    void setToolTip(const QString &toolTip) override {
        m_item->toolTip = toolTip;
        m_item->changed();
    }
    void setAccessibilityDescription(const QString &description) override {
        m_item->accessibilityDescription = description;
        m_item->changed();
    }
    void setAccessibilityIdentifier(const QString &identifier) override {
        m_item->identifier = identifier;
        m_item->changed();
    }
    // No changed(): the action is read only at click time, so nothing on screen depends on it.
    void setAction(std::function<void(MouseButton)> action) override { m_item->action = std::move(action); }

    // Preference order: a frame set by a test, then the visible mirror button's geometry, then the
    // tray icon's geometry when the platform reports a non-empty one. The result is nullopt when
    // none is known, as before mirroring.
    std::optional<QRect> buttonFrame() override {
        if (m_item->frame) return m_item->frame;
        if (m_item->button && m_item->button->isVisible()) return m_item->button->geometry();
        if (m_item->tray && !m_item->tray->geometry().isEmpty()) return m_item->tray->geometry();
        return std::nullopt;
    }

    void popUpMenu(QMenu &menu) override {
        // Recorded first, so tests see every pop-up even when a handler takes over or the bar is
        // not mirrored.
        m_item->poppedMenus.push_back(menuEntries(menu));
        if (m_registry->menuHandler) {
            m_registry->menuHandler(menu);
            return;
        }
        // Not mirrored and no handler: the menu is only recorded, never shown.
        if (!m_registry->mirrored) return;
        // The menu's panel is the menu less the room its drawn shadow takes (its contents
        // margins), and it is the panel that goes under the button.
        menu.ensurePolished();
        const QMargins room = menu.contentsMargins();
        // For example, a size hint of 220×180 with margins of 10 on every side gives a 200×160
        // panel.
        const QSize panel = menu.sizeHint().shrunkBy(room);
        const auto frame = buttonFrame();
        // With no known frame, a zero-width button sits just past the right edge of the clipped
        // bar, so statusMenuPlace pulls the panel back until its right edge meets the screen's.
        const QRect button = frame ? *frame : QRect(menuBarBounds(std::nullopt).right() + 1, 0, 0, kBarHeight);
        // Worked case: screen right 1199, button left 1100, panel width 200. Since 1100 + 200 >
        // 1200, left becomes 1000, and the top is the button's bottom + 1.
        const QPoint place = statusMenuPlace(button, panel, menuBarBounds(frame));
        // Qt keeps a pop-up with its shadow's room inside the screen and the style moves it by that
        // room as it shows; the menu is put where it belongs once it shows, then waited for.
        QEventLoop shown;
        // Queued, so a hide that happens before exec starts still arrives as a quit once the loop
        // runs, instead of being lost.
        QObject::connect(&menu, &QMenu::aboutToHide, &shown, &QEventLoop::quit, Qt::QueuedConnection);
        menu.popup(place);
        // Moving after popup undoes the style's shift by the margins, so the panel's top-left
        // lands exactly on place.
        menu.move(place - QPoint(room.left(), room.top()));
        // Blocking makes popUpMenu return only after the menu closes. It is skipped when the menu
        // did not show, because no aboutToHide would then come.
        if (menu.isVisible()) shown.exec();
    }

private:
    // The screen whose menu bar the button sits in: this machine's screen under it, never past the
    // simulated main screen's right edge (as the mirrors are placed).
    QRect menuBarBounds(const std::optional<QRect> &button) const {
        QScreen *screen = button ? QGuiApplication::screenAt(button->center()) : nullptr;
        if (!screen) screen = QGuiApplication::primaryScreen();
        QRect bounds = screen ? screen->geometry() : QRect(0, 0, 1200, 850);
        // Clips to the simulated main screen in the same way as StatusMirror::refresh. For
        // example, a 2560-wide host screen with a simulated main right edge of 1439 gives bounds
        // ending at 1439.
        if (const auto simulated = m_registry->mainScreen ? m_registry->mainScreen() : std::nullopt) {
            bounds.setRight(std::min(bounds.right(), simulated->right()));
        }
        return bounds;
    }

    // The same registry that SimStatusBar and every other handle hold.
    std::shared_ptr<SimStatusBar::Registry> m_registry;
    std::shared_ptr<SimStatusBar::Item> m_item;
};

// What assistive tools see of the mirror: a button they can press, and whose menu they can ask
// for (a right click).
class StatusMirrorAccessible final : public QAccessibleWidget {
public:
    explicit StatusMirrorAccessible(StatusMirror *mirror) : QAccessibleWidget(mirror, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction(), showMenuAction()}; }
    void doAction(const QString &name) override {
        auto *mirror = static_cast<StatusMirror *>(widget());
        // The two names differ, so at most one of these presses runs.
        if (name == pressAction()) mirror->press(MouseButton::Left);
        if (name == showMenuAction()) mirror->press(MouseButton::Right);
    }
};

QAccessibleInterface *accessibleMirror(const QString &, QObject *object) {
    // Installed once from StatusMirror's constructor. Returning nullptr for any other object
    // leaves it to Qt's other factories.
    if (auto *mirror = qobject_cast<StatusMirror *>(object)) return new StatusMirrorAccessible(mirror);
    return nullptr;
}

// A menu bar over this machine's desktop: its translucent fill, its ink (the text and template
// images) and the highlight under the pointer.
struct BarLook {
    QColor fill;
    QColor ink;
    QColor hover;
};

BarLook barLook(Application::Appearance appearance) {
    if (appearance == Application::Appearance::Dark) return {QColor(0x25, 0x25, 0x27, 235), Qt::white, QColor(255, 255, 255, 46)};
    return {QColor(246, 246, 246, 235), QColor(0x1d, 0x1d, 0x1f), QColor(0, 0, 0, 26)};
}

} // namespace

QPoint statusMenuPlace(const QRect &button, const QSize &panel, const QRect &screen) {
    int left = button.left();
    // QRect::right() is inclusive, hence the + 1: a screen spanning 0..1199 has right() 1199 and
    // ends before x = 1200.
    if (left + panel.width() > screen.right() + 1) left = screen.right() + 1 - panel.width();
    // The max keeps a panel wider than the screen pinned to the left edge; it then runs past the
    // right edge.
    return QPoint(std::max(left, screen.left()), button.bottom() + 1);
}

QColor menuBarFill(Application::Appearance appearance) { return barLook(appearance).fill; }

QStringList menuEntries(const QMenu &menu) {
    QStringList entries;
    for (const QAction *action : menu.actions()) {
        if (action->isSeparator()) {
            entries << QStringLiteral("-");
            continue;
        }
        entries << (action->isEnabled() ? action->text() : action->text() + QStringLiteral(" (disabled)"));
    }
    return entries;
}

void SimStatusBar::Item::changed() {
    // A button redoes its geometry, tooltip and accessible text, then repaints. A tray icon only
    // takes the tooltip and image, and a null image leaves its previous icon in place.
    if (button) button->refresh();
    if (tray) {
        tray->setToolTip(toolTip);
        if (!image.isNull()) tray->setIcon(QIcon(QPixmap::fromImage(image)));
    }
}

void SimStatusBar::Registry::mirror(const std::shared_ptr<Item> &item) {
    // The tray is preferred; a StatusMirror button is made only where no system tray is available.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        auto *tray = new QSystemTrayIcon();
        item->tray = tray;
        // Weak, because the connection lives as long as the tray, and the tray's deletion is
        // deferred past the item's removal.
        std::weak_ptr<Item> weak = item;
        QObject::connect(tray, &QSystemTrayIcon::activated, tray, [weak](QSystemTrayIcon::ActivationReason reason) {
            const auto item = weak.lock();
            if (!item || !item->action) return;
            if (reason == QSystemTrayIcon::Trigger) item->action(MouseButton::Left);
            if (reason == QSystemTrayIcon::Context) item->action(MouseButton::Right);
        });
        // Sets the tooltip and icon before the first show.
        item->changed();
        tray->show();
        return;
    }
    item->button = new StatusMirror(item, mainScreen);
    // Set before the first refresh and paint, so the button starts in the registry's current
    // appearance.
    item->button->setAppearance(appearance);
    item->button->refresh();
    item->button->show();
}

void SimStatusBar::Registry::setAppearance(Application::Appearance now) {
    appearance = now;
    // Only buttons follow the appearance; tray icons are drawn by the system.
    for (const auto &item : items) {
        if (item->button) item->button->setAppearance(now);
    }
}

SimStatusBar::SimStatusBar(SimScreens &screens, Application &application) : m_registry(std::make_shared<Registry>()), m_application(application) {
    // Captures screens by reference, and mirrors copy this function, so SimScreens must outlive
    // them. The first frame is taken as the main screen.
    m_registry->mainScreen = [&screens]() -> std::optional<QRect> {
        const std::vector<QRect> frames = screens.frames();
        if (frames.empty()) return std::nullopt;
        return frames.front();
    };
}

SimStatusBar::~SimStatusBar() = default;

std::unique_ptr<StatusItem> SimStatusBar::addItem(double length) {
    auto item = std::make_shared<Item>();
    item->length = length;
    m_registry->items.push_back(item);
    // Items added after mirroring are mirrored at once; earlier ones are mirrored by
    // SimStatusBar::mirror.
    if (m_registry->mirrored) m_registry->mirror(item);
    return std::make_unique<SimStatusItem>(m_registry, item);
}

void SimStatusBar::mirror() {
    // Guard so the appearance observer is installed and existing items are mirrored only once.
    if (m_registry->mirrored) return;
    m_registry->mirrored = true;
    // The menu bar is drawn in the system appearance, whichever the application itself shows.
    m_registry->appearance = m_application.systemAppearance();
    // Weak, so the observer does nothing once the registry is gone.
    m_application.observeSystemAppearance([weak = std::weak_ptr<Registry>(m_registry)](Application::Appearance now) {
        if (const auto registry = weak.lock()) registry->setAppearance(now);
    });
    for (const auto &item : m_registry->items) m_registry->mirror(item);
}

StatusMirror::StatusMirror(std::weak_ptr<SimStatusBar::Item> item, std::function<std::optional<QRect>()> mainScreen)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_item(std::move(item)),
      m_mainScreen(std::move(mainScreen)) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    // A function-local static runs its initializer once per process, so the factory is installed
    // by the first mirror built.
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleMirror);
        return true;
    }();
    Q_UNUSED(accessible);
}

void StatusMirror::press(MouseButton button) {
    const auto item = m_item.lock();
    // A copy: the action may remove the item.
    const auto action = item ? item->action : nullptr;
    if (action) action(button);
}

void StatusMirror::refresh() {
    const auto item = m_item.lock();
    if (!item) return;
    // Images and square items get kBarHeight + 6 = 30 pixels. A title-only item gets its text
    // advance + 16, so a 40-pixel title gives 56.
    const bool square = item->length == statusitem::kSquareLength;
    int width = kBarHeight + 6;
    if (item->image.isNull() && !square) width = fontMetrics().horizontalAdvance(item->title) + 16;
    // At the right end of the simulated main screen's menu bar, where the menu bar's extras are,
    // and never past the right edge of this machine's own screen.
    QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1200, 850);
    if (const auto simulated = m_mainScreen ? m_mainScreen() : std::nullopt) screen.setRight(std::min(screen.right(), simulated->right()));
    // For example, with screen right 1439 and width 30: x = 1440 − 30 − 8 = 1402, at the screen's
    // top.
    setGeometry(screen.right() + 1 - width - kMargin, screen.top(), width, kBarHeight);
    setToolTip(item->toolTip);
    // The accessible name falls back to the title when no description is set.
    setAccessibleName(item->accessibilityDescription.isEmpty() ? item->title : item->accessibilityDescription);
    setAccessibleDescription(item->toolTip);
    // The identifier becomes the widget's object name, so the widget can be found by name.
    setObjectName(item->identifier);
    update();
}

void StatusMirror::setAppearance(Application::Appearance appearance) {
    // An unchanged appearance skips the repaint.
    if (appearance == m_appearance) return;
    m_appearance = appearance;
    update();
}

void StatusMirror::paintEvent(QPaintEvent *) {
    const auto item = m_item.lock();
    const BarLook look = barLook(m_appearance);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fill is drawn before the item check, so a widget whose item is gone still shows an empty
    // bar.
    painter.fillRect(rect(), look.fill);
    if (!item) return;
    // underMouse changes are repainted because the constructor sets WA_Hover.
    if (underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(look.hover);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 2, -1, -2), 4, 4);
    }
    if (!item->image.isNull()) {
        QImage image = item->image;
        if (item->isTemplate) {
            // A template image is drawn in the bar's ink; only its alpha counts.
            QPainter tint(&image);
            // SourceIn keeps each pixel's alpha and replaces its colour with the ink.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(image.rect(), look.ink);
        }
        // Logical size: a 36×36 image at device pixel ratio 2 is drawn as 18×18, centred.
        const QSizeF size = QSizeF(image.size()) / image.devicePixelRatio();
        const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        painter.drawImage(target, image);
        // When an image is set it wins, and the title is not drawn.
        return;
    }
    painter.setPen(look.ink);
    QFont font = painter.font();
    font.setPixelSize(13);
    painter.setFont(font);
    painter.drawText(rect(), Qt::AlignCenter, item->title);
}

void StatusMirror::mouseReleaseEvent(QMouseEvent *event) {
    // A release outside the button, after dragging off it, does nothing.
    if (!rect().contains(event->position().toPoint())) return;
    if (event->button() == Qt::LeftButton) press(MouseButton::Left);
    if (event->button() == Qt::RightButton) press(MouseButton::Right);
}

} // namespace vantermoor::platform::sim
