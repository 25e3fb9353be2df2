#pragma once

#include "app/model/AppModel.h"
#include "platform/Host.h"
#include "services/HotkeyManager.h"
#include "services/ScreenCleaner.h"
#include "shell/QuickPanel.h"
#include "shell/SettingsWindow.h"
#include "shell/ViewFactories.h"

#include <QObject>
#include <QPalette>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QKeyEvent;
class QMenu;
class QTimer;
class QWindow;

namespace vantermoor {

class CleanerWindows;

// What the delegate and the model it makes count time with; the defaults are the real ones.
struct AppDelegateOptions {
    AppModelOptions model;
    CleanerTiming cleaner;
    // Ends the process once the quit flow allows it (QCoreApplication::exit(0) when empty).
    std::function<void()> terminate;
};

// The application's delegate and the delegate of its two windows. It owns the one AppModel, the
// global hot-key manager, the screen cleaner, the status item, the quick panel and the settings
// window for the life of the process; when launching finishes it builds them in a fixed order,
// wires the model's callbacks to the windows, installs the observers and monitors that hide the
// panel and refresh the model, registers the global shortcuts and starts the model. It decides
// which surface the user sees (the panel, or the settings window with its Dock icon and menu
// bar), answers reopen and quit requests, and runs the orderly quit in which the model shuts
// down before the process ends. The main menu and the status menu are its too.
//
// One class in files by concern: AppDelegate.cpp (creation and the launch sequence),
// AppDelegateSurfaces.cpp (showing, placing and hiding the windows, the Dock icon),
// AppDelegateEvents.cpp (the model's callbacks, observers, monitors, appearance, hot keys),
// AppDelegateMenus.cpp (the main menu, the status menu and their commands) and
// AppDelegateQuit.cpp (the quit flow and the update gate).
//
// Main thread only. Every handler it installs holds it weakly and does nothing once it is gone.
class AppDelegate final : public QObject {
    Q_OBJECT

public:
    // The settings window's two page lists, in sidebar order.
    static const std::vector<SettingsPage> &workspacePages();
    static const std::vector<SettingsPage> &settingsPages();
    // The page ids of the view menu by tag, and their titles.
    static const QStringList &pageIDs();
    static const QStringList &pageTitles();

    // The model over `baseDirectory` when the bundle names one (acceptance testing), with the
    // hot-key manager and the screen cleaner; no window or status item yet.
    explicit AppDelegate(platform::Host &host, AppDelegateOptions options = {}, QObject *parent = nullptr);
    ~AppDelegate() override;

    // MARK: Application delegate

    // The launch sequence.
    void applicationDidFinishLaunching();
    void applicationDidBecomeActive();
    // Shows the surface in use; always false (the platform does nothing further).
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    enum class TerminateReply { now, later };
    TerminateReply applicationShouldTerminate();
    // A quit request from any source (the menus, the platform, a signal): the quit flow, ending
    // the process at once when it answers now.
    void requestTermination();

    // MARK: Window delegate

    void windowDidResignKey(QWidget *window);
    void windowWillClose(QWidget *window);

    // MARK: Surfaces

    void showPanel();
    void showSettings();
    void positionPanel();
    void setDockVisibility(bool visible);
    void installHotkeys();
    void applyAppearance();
    // The update gate: the delegate exists, no quit is running, and the model has nothing in
    // progress.
    bool canProceed() const;

    // MARK: Commands

    void openAbout();
    void checkForUpdates();
    void openSettingsMenu();
    void openPanelMenu();
    void openHelp();
    void openPage(int tag);
    void closeWindow();
    void statusClick(std::optional<platform::MouseButton> button);
    // The entries of the menu a right click on the status item pops up, added to `menu`.
    void fillStatusMenu(QMenu &menu);
    // Whether the menu item is enabled now (the items whose target is the delegate).
    bool validateMenuItem(const QAction &item) const;
    void installMenu();

    // MARK: Parts

    AppModel &model() { return *m_model; }
    HotkeyManager &hotkeys() { return m_hotkeys; }
    ScreenCleaner &cleaner() { return *m_cleaner; }
    platform::StatusItem *item() const { return m_item.get(); }
    QuickPanel *panel() const { return m_panel; }
    SettingsWindow *settings() const { return m_settings; }
    bool terminating() const { return m_terminating; }
    double preferredPanelHeight() const { return m_preferredPanelHeight; }
    // The main menu's action with the selector ("openAbout", "hide:", "openPage:" with its tag...).
    QAction *menuAction(const QString &selector, int tag = -1) const;
    // The tasks the delegate started and that have not ended.
    int pendingTasks() const { return m_pendingTasks; }
    // The palette the panel and the settings window are drawn with now.
    QPalette appearancePalette() const;
    // The status item's template image, 18 × 18 points drawn for a Retina screen: the drawing
    // "StatusIcon" among the bundle's resources, or the symbol when it has none that can be drawn.
    static QImage statusImage(platform::Bundle &bundle);

protected:
    // The local monitor: key presses and left clicks in this application's windows.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Until the first window is on the screen, the first refreshes are held back: the model's
    // start, and the presentation refresh a surface asks for.
    void holdRefreshesUntilShown();
    void releaseLaunchHold();
    void createStatusItem();
    void createPanel();
    // Makes the panel's content, once.
    void fillPanel();
    void createSettingsWindow();
    void installCallbacks();
    void installObservers();
    void rememberPreviousApplication(const std::optional<platform::RunningApplication> &application);
    void startCleaner(bool keyboardOnly);
    void hotkeyPressed(const QString &key);
    void togglePanel();
    bool panelVisible() const;
    // The model's sheet is on the screen over `surface` (the panel or the settings window): routed
    // there while the window shows. A sheet left over a hidden window is that window's alone.
    bool sheetOnScreen(const QWidget *surface) const;
    // The window the close command acts on: the one under the key window, else the settings window
    // while it shows; null for none.
    QWidget *closeTarget() const;
    // The panel, or a window opened from it (its menus, popovers and sheets).
    bool belongsToPanel(const QWidget *window) const;
    // The panel or the settings window that opened the window (itself included); null for none.
    QWidget *owningSurface(const QWidget *window) const;
    void colourOpenedWindow(QWidget *window);
    bool handleKeyPress(QWindow &window, QKeyEvent &event);
    // Runs the main menu's command whose key equivalent the press is; false when none is.
    bool performKeyEquivalent(const QKeyEvent &event);
    void handleMouseDown(QWidget *window, const QPointF &globalPosition);
    void startRefresh(bool presentation);
    QCoro::Task<> refreshTask(bool presentation);
    QCoro::Task<> quitTask();
    void terminateNow();
    void addMenuAction(QMenu &menu, const QString &title, const QString &selector, const QKeySequence &key, std::function<void()> command,
                       int tag = -1);

    platform::Host &m_host;
    AppDelegateOptions m_options;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<platform::StatusItem> m_item;
    QPointer<QuickPanel> m_panel;
    QPointer<SettingsWindow> m_settings;
    HotkeyManager m_hotkeys;
    std::unique_ptr<CleanerWindows> m_cleanerWindows;
    std::unique_ptr<ScreenCleaner> m_cleaner;
    bool m_clickMonitor = false;
    bool m_localMonitor = false;
    bool m_terminating = false;
    struct LaunchHold {
        bool presentation = false;
    };
    std::optional<LaunchHold> m_launchHold;
    QPointer<QTimer> m_launchHoldTimer;
    static constexpr std::chrono::milliseconds kLaunchHoldLimit{2000};
    bool m_panelFilled = false;
    double m_preferredPanelHeight = 520;
    int m_pendingTasks = 0;
    std::vector<QAction *> m_menuActions;
};

} // namespace vantermoor
