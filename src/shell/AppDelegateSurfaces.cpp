/*
 * Shows, hides and places the delegate's two surfaces, the quick panel and the settings window,
 * and keeps the model's record of which one is current, which application to return to and whether
 * the Dock icon shows. showPanel and showSettings each record the surface, remember the frontmost
 * application before this one takes focus, hide the other surface and start a refresh;
 * togglePanel, reopen and the window callbacks route back through them. Whether a sheet holds a
 * surface open is read from the model's sheet and its host name.
 */
#include "shell/AppDelegate.h"

#include "shell/PanelPlacement.h"
#include "shell/QuickPanel.h"
#include "shell/SettingsWindow.h"

#include <QApplication>

#include <unistd.h>

namespace vantermoor {

void AppDelegate::rememberPreviousApplication(const std::optional<platform::RunningApplication> &application) {
    // Only a regular application of another process that still runs is worth keeping in front.
    if (!application || application->pid == static_cast<std::int32_t>(::getpid()) ||
        application->activationPolicy != platform::ActivationPolicy::Regular || application->terminated) {
        return;
    }
    m_model->setFrontmostBeforePanel(application);
}

void AppDelegate::showPanel() {
    m_model->setPresentationSurface(QStringLiteral("panel"));
    // Read before the panel activates, while the frontmost application is still the other one.
    rememberPreviousApplication(m_host.workspace().frontmostApplication());
    if (m_settings) m_settings->hide();
    // The Accessory policy takes the Dock icon away while only the panel is up.
    setDockVisibility(false);
    fillPanel();
    positionPanel();
    if (m_panel) {
        m_panel->show();
        m_panel->raise();
        m_panel->activateWindow();
    }
    startRefresh(true);
}

void AppDelegate::showSettings() {
    rememberPreviousApplication(m_host.workspace().frontmostApplication());
    m_model->setPresentationSurface(QStringLiteral("settings"));
    if (m_panel) m_panel->hide();
    setDockVisibility(true);
    if (m_settings) {
        if (m_settings->isMinimized()) m_settings->showNormal();
        m_host.application().activateIgnoringOtherApps();
        m_settings->show();
        m_settings->raise();
        m_settings->activateWindow();
    }
    startRefresh(true);
}

void AppDelegate::positionPanel() {
    if (!m_panel) return;
    const std::optional<QRect> button = m_item ? m_item->buttonFrame() : std::nullopt;
    const QRect visible = PanelPlacement::visibleFrame(m_host.screens().frames(), m_host.screens().visibleFrames(), button);
    m_panel->setGeometry(PanelPlacement::frame(m_preferredPanelHeight, visible, button));
}

void AppDelegate::setDockVisibility(bool visible) {
    const auto wanted = visible ? platform::ActivationPolicy::Regular : platform::ActivationPolicy::Accessory;
    auto &application = m_host.application();
    // The platform is not asked when the policy already matches, so a no-op never raises the
    // banner.
    if (application.activationPolicy() == wanted) return;
    if (!application.setActivationPolicy(wanted)) m_model->setBanner(QStringLiteral("无法更新 Dock 显示状态，请重新打开应用后重试"));
}

bool AppDelegate::panelVisible() const { return m_panel && m_panel->isVisible(); }

bool AppDelegate::sheetOnScreen(const QWidget *surface) const {
    if (!surface || !surface->isVisible() || !m_model->sheet()) return false;
    // Any surface other than the panel is matched against the settings host name.
    const QString host = surface == m_panel ? QStringLiteral("panel") : QStringLiteral("settings");
    return m_model->sheetHost() == host;
}

void AppDelegate::togglePanel() {
    if (panelVisible()) {
        m_panel->hide();
    } else {
        showPanel();
    }
}

bool AppDelegate::applicationShouldHandleReopen(bool) {
    if (m_model->presentationSurface() == QLatin1String("settings")) {
        showSettings();
    } else if (!panelVisible()) {
        showPanel();
    }
    return false;
}

void AppDelegate::windowDidResignKey(QWidget *window) {
    // A panel showing a sheet stays up while the sheet has the keyboard.
    if (window && window == m_panel && !sheetOnScreen(m_panel)) m_panel->hide();
}

void AppDelegate::windowWillClose(QWidget *window) {
    // During termination the model's surface and the Dock state are left as they are.
    if (!window || window != m_settings || m_terminating) return;
    m_model->setPresentationSurface(QStringLiteral("panel"));
    setDockVisibility(false);
}

} // namespace vantermoor
