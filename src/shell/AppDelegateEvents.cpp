#include "shell/AppDelegate.h"

#include "core/Error.h"
#include "platform/KeyCodes.h"
#include "shell/QuickPanel.h"
#include "shell/SettingsWindow.h"
#include "ui/controls/ShortcutRecorder.h"
#include "ui/style/QuickStyle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

namespace vantermoor {

void AppDelegate::installCallbacks() {
    const QPointer<AppDelegate> weak(this);
    m_model->resizePanel = [weak](double height) {
        if (!weak) return;
        // The panel view reports its content's height plus 1; a point either way is noise.
        if (std::abs(height - weak->m_preferredPanelHeight) <= 1) return;
        weak->m_preferredPanelHeight = height;
        if (weak->panelVisible()) weak->positionPanel();
    };
    m_model->updateWindowTitle = [weak](const QString &title) {
        if (weak && weak->m_settings) weak->m_settings->setWindowTitle(title + QStringLiteral(" — 青禾小舟"));
    };
    m_model->showPanel = [weak] {
        if (weak) weak->showPanel();
    };
    m_model->showSettings = [weak] {
        if (weak) weak->showSettings();
    };
    m_model->startCleaner = [weak](bool keyboardOnly) {
        if (weak) weak->startCleaner(keyboardOnly);
    };
    m_cleaner->activeChanged = [weak](bool active) {
        if (weak) weak->m_model->setCleanerActive(active);
    };
    m_model->preferencesChanged = [weak](const Preferences &before, const Preferences &after) {
        if (!weak) return;
        if (before.hotkeys != after.hotkeys) weak->installHotkeys();
        if (before.appearance != after.appearance) weak->applyAppearance();
    };
}

void AppDelegate::installObservers() {
    const QPointer<AppDelegate> weak(this);
    m_host.workspace().observeActivation([weak](const platform::RunningApplication &application) {
        if (weak && application.pid != static_cast<std::int32_t>(QCoreApplication::applicationPid())) weak->rememberPreviousApplication(application);
    });
    m_host.workspace().observeWake([weak] {
        if (weak) weak->startRefresh(false);
    });
    // The global monitor: a click in another application hides the panel, unless it shows a sheet.
    m_host.eventTaps().observeMouseDownInOtherApplications([weak](platform::MouseButton) {
        if (weak && weak->m_panel && !weak->sheetOnScreen(weak->m_panel)) weak->m_panel->hide();
    });
    m_clickMonitor = true;
    // The local monitor sees this application's own key presses and clicks first.
    qApp->installEventFilter(this);
    m_localMonitor = true;
    m_hotkeys.errorsChanged = [weak](const QStringList &messages) {
        if (weak) weak->m_model->setHotkeyErrors(messages);
    };
    // Not in the launch order of a Mac: these are what the platform tells the delegate itself.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) applicationDidBecomeActive();
    });
    m_host.application().observeReopen([weak] {
        if (!weak) return;
        const bool visible = weak->panelVisible() || (weak->m_settings && weak->m_settings->isVisible());
        weak->applicationShouldHandleReopen(visible);
    });
    m_host.application().observeSystemAppearance([weak](platform::Application::Appearance) {
        if (weak) weak->applyAppearance();
    });
}

void AppDelegate::applicationDidBecomeActive() { startRefresh(true); }

void AppDelegate::startRefresh(bool presentation) {
    if (m_launchHold) {
        m_launchHold->presentation = m_launchHold->presentation || presentation;
        return;
    }
    // Discarded, the task runs on to its end by itself.
    QCoro::Task<> task = refreshTask(presentation);
    Q_UNUSED(task);
}

QCoro::Task<> AppDelegate::refreshTask(bool presentation) {
    // The delegate may be gone by the time the refresh ends: the process ended meanwhile.
    const QPointer<AppDelegate> self(this);
    ++m_pendingTasks;
    QString failure;
    try {
        co_await m_model->refresh(presentation);
    } catch (const std::exception &error) {
        failure = userDescription(error);
    }
    if (!self) co_return;
    if (!failure.isEmpty()) self->m_model->setBanner(failure);
    --self->m_pendingTasks;
}

void AppDelegate::startCleaner(bool keyboardOnly) {
    if (m_panel) m_panel->hide();
    try {
        m_cleaner->begin(keyboardOnly);
    } catch (const std::exception &error) {
        m_model->setBanner(userDescription(error));
        showPanel();
    }
}

void AppDelegate::installHotkeys() {
    std::map<QString, Hotkey> eligible;
    for (const auto &[key, hotkey] : m_model->preferences().hotkeys) {
        // The panel's own shortcut and those of built-in actions; custom actions have none.
        if (key == QLatin1String("panel") || AppModel::definition(key)) eligible.emplace(key, hotkey);
    }
    const QPointer<AppDelegate> weak(this);
    const QStringList problems = m_hotkeys.install(eligible, [weak](const QString &key) {
        if (weak) weak->hotkeyPressed(key);
    });
    m_model->setHotkeyErrors(problems);
}

void AppDelegate::hotkeyPressed(const QString &key) {
    if (key == QLatin1String("panel")) {
        togglePanel();
        return;
    }
    // A shortcut of an action that is no longer in the catalogue does nothing.
    if (const auto action = AppModel::definition(key)) m_model->toggle(*action);
}

QPalette AppDelegate::appearancePalette() const {
    const QString &appearance = m_model->preferences().appearance;
    if (appearance == QLatin1String("light")) return ui::QuickStyle::systemPalette(ui::Appearance::light);
    if (appearance == QLatin1String("dark")) return ui::QuickStyle::systemPalette(ui::Appearance::dark);
    const bool dark = m_host.application().systemAppearance() == platform::Application::Appearance::Dark;
    return ui::QuickStyle::systemPalette(dark ? ui::Appearance::dark : ui::Appearance::light);
}

void AppDelegate::applyAppearance() {
    const QPalette palette = appearancePalette();
    for (QWidget *surface : {static_cast<QWidget *>(m_panel.data()), static_cast<QWidget *>(m_settings.data())}) {
        if (surface) surface->setPalette(palette);
    }
    // And what the two windows opened: their sheets, menus and popovers.
    for (QWidget *window : QApplication::topLevelWidgets()) colourOpenedWindow(window);
}

QWidget *AppDelegate::owningSurface(const QWidget *window) const {
    // Up through the widgets that opened each window: a menu's parent is the control it drops
    // from, a sheet's the window it covers.
    for (const QWidget *widget = window; widget; widget = widget->parentWidget()) {
        const QWidget *top = widget->window();
        if (top == m_panel) return m_panel;
        if (top == m_settings) return m_settings;
        widget = top;
        if (const QWindow *handle = top->windowHandle(); handle && handle->transientParent()) {
            for (QWidget *surface : {static_cast<QWidget *>(m_panel.data()), static_cast<QWidget *>(m_settings.data())}) {
                if (surface && surface->windowHandle() == handle->transientParent()) return surface;
            }
        }
    }
    return nullptr;
}

bool AppDelegate::belongsToPanel(const QWidget *window) const { return m_panel && owningSurface(window) == m_panel; }

void AppDelegate::colourOpenedWindow(QWidget *window) {
    QWidget *surface = owningSurface(window);
    if (!surface || surface == window) return;
    window->setPalette(surface->palette());
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::Expose:
        // The first window on the screen lets the held refreshes go, once it has been drawn.
        if (auto *window = qobject_cast<QWindow *>(watched); m_launchHold && window && window->isExposed() &&
                                                             ((m_settings && window == m_settings->windowHandle()) ||
                                                              (m_panel && window == m_panel->windowHandle()))) {
            QMetaObject::invokeMethod(this, &AppDelegate::releaseLaunchHold, Qt::QueuedConnection);
        }
        return false;
    case QEvent::Show:
        // A window the panel or the settings window opens takes their appearance.
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->isWindow()) colourOpenedWindow(widget);
        return false;
    case QEvent::KeyPress: {
        // Each press reaches its window first, then the widgets inside: it is looked at once.
        auto *window = qobject_cast<QWindow *>(watched);
        if (!window) return false;
        return handleKeyPress(*window, *static_cast<QKeyEvent *>(event));
    }
    case QEvent::MouseButtonPress: {
        auto *window = qobject_cast<QWindow *>(watched);
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!window || mouse->button() != Qt::LeftButton) return false;
        QWidget *widget = nullptr;
        for (QWidget *candidate : QApplication::topLevelWidgets()) {
            if (candidate->windowHandle() == window) widget = candidate;
        }
        handleMouseDown(widget, mouse->globalPosition());
        return false;
    }
    default:
        return false;
    }
}

namespace {

// Whether the key goes to a shortcut recorder that is recording: it takes every combination, the
// menus' own too, and refuses those it must.
bool recorderTakes(const QWindow &window) {
    const auto *recorder = qobject_cast<RecorderButton *>(QApplication::focusWidget());
    return recorder && recorder->recording().recording() && recorder->window()->windowHandle() == &window;
}

} // namespace

bool AppDelegate::handleKeyPress(QWindow &window, QKeyEvent &event) {
    if (recorderTakes(window)) return false;
    const auto stroke = m_host.keyboard().keyStroke(event);
    if (stroke && m_hotkeys.handleLocal(*stroke)) return true;
    if (performKeyEquivalent(event)) return true;
    // Escape belongs to the panel only while the panel itself is key: a menu it dropped closes.
    const bool panelKey = m_panel && m_panel->isActiveWindow() && m_panel->windowHandle() == &window;
    if (stroke && stroke->keyCode == platform::keycode::kEscape && panelKey && !sheetOnScreen(m_panel)) {
        if (!m_model->panelQuery().isEmpty()) {
            m_model->setPanelQuery(QString());
        } else {
            m_panel->hide();
        }
        return true;
    }
    return false;
}

void AppDelegate::handleMouseDown(QWidget *window, const QPointF &globalPosition) {
    // Clicks in the panel, in what it opened, and on the status button leave it up; the
    // button's own action then toggles it.
    if (belongsToPanel(window)) return;
    const auto button = m_item ? m_item->buttonFrame() : std::nullopt;
    if (button && QRectF(*button).contains(globalPosition)) return;
    if (m_panel && !sheetOnScreen(m_panel)) m_panel->hide();
}

} // namespace vantermoor
