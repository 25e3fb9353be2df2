#include "shell/AppDelegate.h"

#include "shell/PanelPlacement.h"
#include "shell/QuickPanel.h"
#include "shell/SettingsWindow.h"
#include "ui/cleaner/CleanerWindows.h"
#include "ui/style/Symbols.h"

#include <QApplication>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace vantermoor {

namespace {

const QString kTestDataKey = QStringLiteral("VantermoorTestDataDirectory");

// The data folder of an acceptance-test bundle: the key's value when it is a string.
std::optional<QString> baseDirectory(platform::Host &host) {
    const QJsonValue value = host.bundle().informationDictionary().value(kTestDataKey);
    if (value.isString()) return value.toString();
    return std::nullopt;
}

} // namespace

QImage AppDelegate::statusImage(platform::Bundle &bundle) {
    std::optional<QString> path = bundle.resourcePath(QStringLiteral("StatusIcon"), QStringLiteral("svg"), QString());
    QSvgRenderer drawing;
    if (path && !drawing.load(*path)) path.reset();
    constexpr qreal side = 18;
    constexpr qreal ratio = 2;
    QImage image(QSize(side * ratio, side * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (path) {
        drawing.render(&painter, QRectF(0, 0, side, side));
    } else {
        ui::paintSymbol(painter, QRectF(1, 1, side - 2, side - 2), QStringLiteral("arrow.up.forward.square"), Qt::black);
    }
    painter.end();
    return image;
}

// The settings window's page table holds the pages; the delegate passes its two lists.
const std::vector<SettingsPage> &AppDelegate::workspacePages() { return ui::workspacePages(); }

const std::vector<SettingsPage> &AppDelegate::settingsPages() { return ui::preferencePages(); }

namespace {

// The pages of both lists in order, by one of their fields.
QStringList pageFields(QString SettingsPage::*field) {
    QStringList values;
    for (const auto *pages : {&AppDelegate::workspacePages(), &AppDelegate::settingsPages()}) {
        for (const SettingsPage &page : *pages) values << page.*field;
    }
    return values;
}

} // namespace

const QStringList &AppDelegate::pageIDs() {
    static const QStringList ids = pageFields(&SettingsPage::id);
    return ids;
}

const QStringList &AppDelegate::pageTitles() {
    static const QStringList titles = pageFields(&SettingsPage::title);
    return titles;
}

AppDelegate::AppDelegate(platform::Host &host, AppDelegateOptions options, QObject *parent)
    : QObject(parent),
      m_host(host),
      m_options(std::move(options)),
      m_model(std::make_unique<AppModel>(host, baseDirectory(host), m_options.model)),
      m_hotkeys(host.hotKeys()),
      m_cleanerWindows(std::make_unique<CleanerWindows>(host.windows())),
      m_cleaner(std::make_unique<ScreenCleaner>(host.accessibility(), host.eventTaps(), host.screens(), *m_cleanerWindows, m_options.cleaner)) {}

AppDelegate::~AppDelegate() {
    if (m_localMonitor) qApp->removeEventFilter(this);
    // The windows go before the model their views read.
    delete m_panel.data();
    delete m_settings.data();
}

void AppDelegate::applicationDidFinishLaunching() {
    // 1. An accessory: no Dock icon and no menu bar until the settings window is in use.
    m_host.application().setActivationPolicy(platform::ActivationPolicy::Accessory);
    // 2, 3. The status item.
    createStatusItem();
    // 4, 5. The two windows.
    createPanel();
    createSettingsWindow();
    // 6. The update gate, then the updater.
    m_model->updater().canProceed = [self = QPointer<AppDelegate>(this)] { return self && self->canProceed(); };
    m_model->updater().start();
    // 7. The main menu.
    installMenu();
    // 8 to 11. Callbacks, observers and monitors.
    installCallbacks();
    installObservers();
    // 12.
    applyAppearance();
    installHotkeys();
    // 13. A login-item launch leaves only the status item.
    if (m_host.loginItem().launchedAsLoginItem()) {
        m_model->start();
        return;
    }
    // Refreshing runs the system tools: the first refreshes wait until the settings window is
    // on the screen, so that it never waits for them.
    holdRefreshesUntilShown();
    showSettings();
}

void AppDelegate::holdRefreshesUntilShown() {
    // Counted as a task of the delegate until it is let go: the refreshes it holds are owed.
    m_launchHold = LaunchHold{};
    ++m_pendingTasks;
    // A window may be shown and never exposed (covered entirely, say): the refreshes go ahead
    // after a while all the same.
    m_launchHoldTimer = new QTimer(this);
    m_launchHoldTimer->setSingleShot(true);
    connect(m_launchHoldTimer, &QTimer::timeout, this, &AppDelegate::releaseLaunchHold);
    m_launchHoldTimer->start(kLaunchHoldLimit);
}

void AppDelegate::releaseLaunchHold() {
    if (!m_launchHold) return;
    const LaunchHold held = *m_launchHold;
    m_launchHold.reset();
    --m_pendingTasks;
    if (m_launchHoldTimer) m_launchHoldTimer->deleteLater();
    // A quit that began meanwhile has stopped the model: nothing starts.
    if (m_terminating) return;
    // In the order of a launch without the hold: the model's start queues its refresh, a
    // presentation refresh runs at once.
    m_model->start();
    if (held.presentation) startRefresh(true);
}

void AppDelegate::createStatusItem() {
    m_item = m_host.statusBar().addItem(platform::statusitem::kSquareLength);
    m_item->setImage(statusImage(m_host.bundle()), true);
    m_item->setAccessibilityDescription(QStringLiteral("青禾小舟"));
    m_item->setToolTip(QStringLiteral("青禾小舟"));
    m_item->setAction([self = QPointer<AppDelegate>(this)](platform::MouseButton button) {
        if (self) self->statusClick(button);
    });
    m_item->setAccessibilityIdentifier(QStringLiteral("vantermoor-status-button"));
    // An acceptance-test bundle marks its item, whatever the key holds.
    if (m_host.bundle().informationDictionary().contains(kTestDataKey)) {
        m_item->setImage(QImage(), false);
        m_item->setTitle(QStringLiteral("验"));
        m_item->setToolTip(QStringLiteral("青禾小舟 · 验收"));
    }
}

void AppDelegate::createPanel() {
    m_panel = new QuickPanel();
    m_panel->resize(PanelPlacement::kWidth, 520);
    m_panel->setObjectName(QStringLiteral("vantermoor-panel"));
    m_panel->setWindowTitle(QStringLiteral("青禾小舟快捷面板"));
    m_panel->winId();
    m_host.windows().apply(*m_panel->windowHandle(), platform::WindowAttributes{
                                                         platform::window::kStatusLevel,
                                                         platform::window::kCanJoinAllSpaces | platform::window::kFullScreenAuxiliary,
                                                         true,
                                                         false,
                                                     });
    m_panel->resignedKey = [self = QPointer<AppDelegate>(this)] {
        if (self) self->windowDidResignKey(self->m_panel);
    };
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // The panel's height is the delegate's to set; its content scrolls within it.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    // Its content is made the first time it shows (fillPanel): a launch shows the settings window,
    // or nothing, and the panel's tiles would only hold up the first window and take memory.
}

void AppDelegate::fillPanel() {
    if (!m_panel || m_panelFilled) return;
    m_panelFilled = true;
    m_panel->layout()->addWidget(makePanelView(*m_model));
}

void AppDelegate::createSettingsWindow() {
    m_settings = new SettingsWindow();
    m_settings->resize(1050, 760);
    m_settings->setObjectName(QStringLiteral("vantermoor-settings"));
    m_settings->setWindowTitle(QStringLiteral("青禾小舟"));
    m_settings->setMinimumSize(880, 640);
    m_settings->winId();
    platform::WindowAttributes attributes;
    attributes.transparentTitleBar = true;
    m_host.windows().apply(*m_settings->windowHandle(), attributes);
    m_settings->willClose = [self = QPointer<AppDelegate>(this)] {
        if (self) self->windowWillClose(self->m_settings);
    };
    m_settings->setCentralWidget(makeSettingsRoot(*m_model, workspacePages(), settingsPages()));
    // Centred on the screen; a frame saved under the autosave name replaces the centred one.
    const std::vector<QRect> screens = m_host.screens().visibleFrames();
    if (!screens.empty()) {
        QRect frame = m_settings->geometry();
        frame.moveCenter(screens.front().center());
        m_settings->setGeometry(frame);
    }
    if (const auto saved = m_host.windows().setFrameAutosaveName(*m_settings->windowHandle(), QStringLiteral("VantermoorSettings"))) {
        m_settings->setGeometry(*saved);
    }
}

} // namespace vantermoor
