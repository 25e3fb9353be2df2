#include "shell/AppDelegate.h"

#include "shell/QuickPanel.h"
#include "shell/SettingsWindow.h"

#include "services/MenuKeys.h"
#include "ui/style/ApplicationStyle.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QKeyEvent>
#include <QMenuBar>

namespace vantermoor {

namespace {

// What a menu action is: the command's name, and whether the delegate validates it.
const char *const kSelector = "vantermoorSelector";
const char *const kValidated = "vantermoorValidated";
const char *const kWindowEntry = "vantermoorWindowEntry";

// An edit command goes to the focused widget, or the first of its parents that can do it, as a
// Mac sends an action without a target along the responder chain.
void sendToFocus(const char *slot) {
    for (QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        const QMetaObject *meta = widget->metaObject();
        if (meta->indexOfMethod(QMetaObject::normalizedSignature((QByteArray(slot) + "()").constData())) >= 0) {
            QMetaObject::invokeMethod(widget, slot);
            return;
        }
    }
}

// The menu's items whose enabled state the delegate decides, each set for as long as the menu
// shows. Closed, every item is enabled again, so that its key equivalent reaches its command,
// which asks the same rule and beeps when it refuses.
void validateWhileShown(QMenu &menu, const AppDelegate &delegate) {
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu, &delegate] {
        for (QAction *action : menu.actions()) {
            if (action->property(kValidated).toBool()) action->setEnabled(delegate.validateMenuItem(*action));
        }
    });
    QObject::connect(&menu, &QMenu::aboutToHide, &menu, [&menu] {
        for (QAction *action : menu.actions()) {
            if (action->property(kValidated).toBool()) action->setEnabled(true);
        }
    });
}

// The command's key equivalent from the menus' one table; none when it has none.
QKeySequence keyOf(const char *command, int tag = -1) {
    const auto key = menuKey(QString::fromLatin1(command), tag);
    return key ? QKeySequence(*key) : QKeySequence();
}

} // namespace

void AppDelegate::addMenuAction(QMenu &menu, const QString &title, const QString &selector, const QKeySequence &key,
                                std::function<void()> command, int tag) {
    auto *action = menu.addAction(title);
    action->setProperty(kSelector, selector);
    if (tag >= 0) action->setData(tag);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        // A key equivalent works in whichever of the application's windows is key. Qt finds it
        // while the menu bar shows and is not covered by a sheet; elsewhere (the panel, a sheet)
        // the key press reaches the local monitor, which sends it on (performKeyEquivalent).
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    connect(action, &QAction::triggered, this, std::move(command));
    m_menuActions.push_back(action);
}

QAction *AppDelegate::menuAction(const QString &selector, int tag) const {
    for (QAction *action : m_menuActions) {
        if (action->property(kSelector).toString() == selector && (tag < 0 || action->data().toInt() == tag)) return action;
    }
    return nullptr;
}

void AppDelegate::installMenu() {
    if (!m_settings) return;
    QMenuBar *bar = m_settings->menuBar();
    bar->clear();
    m_menuActions.clear();
    const auto delegateItem = [this](QMenu &menu, const QString &title, const QString &selector, const QKeySequence &key,
                                     std::function<void()> command, int tag = -1) {
        addMenuAction(menu, title, selector, key, std::move(command), tag);
        m_menuActions.back()->setProperty(kValidated, true);
    };
    auto &application = m_host.application();

    // The application menu: untitled on a Mac, where the system shows the application's name in
    // its place; drawn with that name here.
    QMenu *app = bar->addMenu(QStringLiteral("青禾小舟"));
    delegateItem(*app, QStringLiteral("关于青禾小舟"), QStringLiteral("openAbout"), {}, [this] { openAbout(); });
    delegateItem(*app, QStringLiteral("检查更新…"), QStringLiteral("checkForUpdates"), {}, [this] { checkForUpdates(); });
    delegateItem(*app, QStringLiteral("偏好设置…"), QStringLiteral("openSettingsMenu"), keyOf("openSettingsMenu"),
                 [this] { openSettingsMenu(); });
    app->addSeparator();
    addMenuAction(*app, QStringLiteral("隐藏青禾小舟"), QStringLiteral("hide:"), keyOf("hide:"), [&application] { application.hide(); });
    addMenuAction(*app, QStringLiteral("隐藏其他"), QStringLiteral("hideOtherApplications:"), keyOf("hideOtherApplications:"),
                  [&application] { application.hideOtherApplications(); });
    addMenuAction(*app, QStringLiteral("全部显示"), QStringLiteral("unhideAllApplications:"), {}, [&application] { application.unhideAllApplications(); });
    app->addSeparator();
    addMenuAction(*app, QStringLiteral("退出青禾小舟"), QStringLiteral("terminate:"), keyOf("terminate:"), [this] { requestTermination(); });
    validateWhileShown(*app, *this);

    QMenu *file = bar->addMenu(QStringLiteral("文件"));
    delegateItem(*file, QStringLiteral("关闭窗口"), QStringLiteral("closeWindow:"), keyOf("closeWindow:"), [this] { closeWindow(); });
    validateWhileShown(*file, *this);

    QMenu *edit = bar->addMenu(QStringLiteral("编辑"));
    const struct {
        const char *title;
        const char *selector;
        const char *slot;
    } edits[] = {
        {"撤销", "undo:", "undo"},
        {"重做", "redo:", "redo"},
        {"剪切", "cut:", "cut"},
        {"复制", "copy:", "copy"},
        {"粘贴", "paste:", "paste"},
        {"全选", "selectAll:", "selectAll"},
    };
    for (const auto &item : edits) {
        addMenuAction(*edit, QString::fromUtf8(item.title), QString::fromLatin1(item.selector), keyOf(item.selector),
                      [slot = item.slot] { sendToFocus(slot); });
    }

    QMenu *view = bar->addMenu(QStringLiteral("显示"));
    for (int tag = 0; tag < pageTitles().size(); ++tag) {
        delegateItem(*view, pageTitles()[tag], QStringLiteral("openPage:"), keyOf("openPage:", tag), [this, tag] { openPage(tag); },
                     tag);
    }
    validateWhileShown(*view, *this);

    // Sent to the settings window whichever window is key.
    QMenu *window = bar->addMenu(QStringLiteral("窗口"));
    const QPointer<SettingsWindow> settings = m_settings;
    addMenuAction(*window, QStringLiteral("最小化"), QStringLiteral("performMiniaturize:"), keyOf("performMiniaturize:"), [settings] {
        if (settings) settings->showMinimized();
    });
    addMenuAction(*window, QStringLiteral("缩放"), QStringLiteral("performZoom:"), {}, [settings] {
        if (settings) settings->isMaximized() ? settings->showNormal() : settings->showMaximized();
    });
    addMenuAction(*window, QStringLiteral("进入全屏幕"), QStringLiteral("toggleFullScreen:"), keyOf("toggleFullScreen:"), [settings] {
        if (settings) settings->isFullScreen() ? settings->showNormal() : settings->showFullScreen();
    });
    window->addSeparator();
    addMenuAction(*window, QStringLiteral("前置全部窗口"), QStringLiteral("arrangeInFront:"), {}, [this] {
        for (QWidget *surface : {static_cast<QWidget *>(m_settings.data()), static_cast<QWidget *>(m_panel.data())}) {
            if (surface && surface->isVisible()) surface->raise();
        }
    });
    // The windows menu lists the open windows after its commands.
    connect(window, &QMenu::aboutToShow, this, [this, window] {
        for (QAction *action : window->actions()) {
            if (action->property(kWindowEntry).toBool()) {
                window->removeAction(action);
                action->deleteLater();
            }
        }
        if (!m_settings || !m_settings->isVisible()) return;
        QAction *separator = window->addSeparator();
        separator->setProperty(kWindowEntry, true);
        QAction *entry = window->addAction(m_settings->windowTitle());
        entry->setProperty(kWindowEntry, true);
        entry->setCheckable(true);
        entry->setChecked(m_settings->isActiveWindow());
        connect(entry, &QAction::triggered, this, [this] { showSettings(); });
    });

    QMenu *help = bar->addMenu(QStringLiteral("帮助"));
    delegateItem(*help, QStringLiteral("青禾小舟帮助"), QStringLiteral("openHelp"), {}, [this] { openHelp(); });
    validateWhileShown(*help, *this);
}

bool AppDelegate::performKeyEquivalent(const QKeyEvent &event) {
    const MenuKey *entry = menuKeyFor(event.keyCombination());
    QAction *action = entry ? menuAction(QString::fromLatin1(entry->command), entry->tag) : nullptr;
    if (!action) return false;
    // A disabled item's command still answers: it refuses as the item's rule says.
    action->trigger();
    return true;
}

bool AppDelegate::validateMenuItem(const QAction &item) const {
    const QString selector = item.property(kSelector).toString();
    if (selector == QLatin1String("checkForUpdates")) return m_model->updater().canCheckForUpdates();
    if (selector == QLatin1String("closeWindow:")) {
        if (sheetOnScreen(closeTarget())) return !m_model->sheetClosingBlocked();
        if (m_settings && m_settings->isVisible()) return true;
        return panelVisible();
    }
    return true;
}

void AppDelegate::openAbout() { m_model->navigate(QStringLiteral("about")); }

void AppDelegate::checkForUpdates() {
    // The version page shows the status line the check produces.
    m_model->navigate(QStringLiteral("about"));
    m_model->updater().checkForUpdates();
}

void AppDelegate::openSettingsMenu() { showSettings(); }

void AppDelegate::openPanelMenu() { showPanel(); }

void AppDelegate::openHelp() {
    showSettings();
    m_model->present(SheetRoute::help());
}

void AppDelegate::openPage(int tag) {
    if (tag < 0 || tag >= pageIDs().size()) return;
    m_model->navigate(pageIDs()[tag]);
}

QWidget *AppDelegate::closeTarget() const {
    if (QWidget *key = QApplication::activeWindow()) return owningSurface(key);
    return m_settings && m_settings->isVisible() ? m_settings.data() : nullptr;
}

void AppDelegate::closeWindow() {
    // The sheet over the window the command acts on closes before the window, unless an
    // operation in it is in flight. A sheet left over the other, hidden window is not this one's.
    if (sheetOnScreen(closeTarget())) {
        if (m_model->sheetClosingBlocked()) {
            m_host.systemSound().beep();
            return;
        }
        m_model->closeSheet(m_model->sheetInstance());
        return;
    }
    // Reached through the key equivalent while the item is disabled: refused with a beep.
    if (const QAction *item = menuAction(QStringLiteral("closeWindow:")); item && !validateMenuItem(*item)) {
        m_host.systemSound().beep();
        return;
    }
    if (m_panel && m_panel->isActiveWindow()) {
        m_panel->hide();
        return;
    }
    if (QWidget *key = QApplication::activeWindow()) {
        key->close();
        return;
    }
    if (m_settings && m_settings->isVisible()) m_settings->close();
}

void AppDelegate::fillStatusMenu(QMenu &menu) {
    ui::ApplicationStyle::apply(&menu);
    menu.setPalette(appearancePalette());
    const auto add = [&menu, this](const QString &title, const QKeySequence &key, std::function<void()> command) {
        QAction *action = menu.addAction(title);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, std::move(command));
        return action;
    };
    add(QStringLiteral("打开快捷面板"), {}, [this] { openPanelMenu(); });
    add(QStringLiteral("偏好设置…"), keyOf("openSettingsMenu"), [this] { openSettingsMenu(); });
    QAction *updates = add(QStringLiteral("检查更新…"), {}, [this] { checkForUpdates(); });
    updates->setProperty(kSelector, QStringLiteral("checkForUpdates"));
    updates->setEnabled(validateMenuItem(*updates));
    menu.addSeparator();
    add(QStringLiteral("退出青禾小舟"), keyOf("terminate:"), [this] { requestTermination(); });
}

void AppDelegate::statusClick(std::optional<platform::MouseButton> button) {
    if (button == platform::MouseButton::Right) {
        // Built at each right click and never left attached, so a left click toggles the panel.
        QMenu menu;
        fillStatusMenu(menu);
        m_item->popUpMenu(menu);
        return;
    }
    togglePanel();
}

} // namespace vantermoor
