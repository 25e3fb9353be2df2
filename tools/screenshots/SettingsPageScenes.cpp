// The settings window's pages, each alone at its full length in the page width the settings root
// gives it (740 pt and the root's 24 pt padding): the shortcuts with a registration problem, a
// recording and a refused combination in the feedback bar below, the general page with the list layout and launch at login, the permissions before
// and after granting, and the version page with updates off (acceptance-test mode) and on, both
// copies made.

#include "Scenes.h"
#include "SimulatedMac.h"

#include "app/model/AppModel.h"
#include "platform/sim/SimHost.h"
#include "ui/components/FeedbackBar.h"
#include "ui/components/IconButton.h"
#include "ui/controls/ShortcutRecorder.h"
#include "ui/settings/AboutFeedbackView.h"
#include "ui/settings/KeysView.h"
#include "ui/settings/PermissionsView.h"
#include "ui/settings/PreferencesView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace vantermoor;
using namespace vantermoor::ui;

namespace screenshots {

namespace {

// The page width of the settings root and its padding on each side.
constexpr int kPageWidth = 740;
constexpr int kPadding = 24;

// The page as the settings root lays it out, on the window's background.
QWidget *padded(QWidget *page) {
    auto *frame = new QWidget();
    frame->setAutoFillBackground(true);
    frame->setBackgroundRole(QPalette::Window);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->addWidget(page);
    return frame;
}

AppModel &model() { return SimulatedMac::shared().model(); }

// The page above the feedback bar, as the settings window's detail area shows them.
QWidget *withFeedbackBar(QWidget *page) {
    auto *detail = new QWidget();
    detail->setAutoFillBackground(true);
    detail->setBackgroundRole(QPalette::Window);
    auto *column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(page);
    column->addWidget(new FeedbackBar(model()));
    return detail;
}

// The preferences of the shared model, changed.
template <typename Change>
void changePreferences(AppModel &target, Change change) {
    Preferences preferences = target.preferences();
    change(preferences);
    target.setPreferences(std::move(preferences));
}

const SceneRegistration keys{QStringLiteral("settings-keys"), kPageWidth + 2 * kPadding, [] {
    changePreferences(model(), [](Preferences &p) {
        p.favorites = Preferences().favorites;
        p.hotkeys = {{QStringLiteral("panel"), Hotkey{49, 2048, QStringLiteral("⌥ Space")}},
                     {QStringLiteral("dark"), Hotkey{2, 6144, QStringLiteral("⌃ ⌥ D")}},
                     {QStringLiteral("awake"), Hotkey{49, 4096, QStringLiteral("⌃ Space")}}};
    });
    // ⌃ Space belongs to the input sources: the registration refused it.
    model().setHotkeyErrors({QStringLiteral("awake（⌃ Space）注册失败，可能已被其他应用占用")});
    auto *page = new KeysView(model());
    keyboardFocused(page->recorder(QStringLiteral("panel"))->button());
    RecorderButton *recording = page->recorder(QStringLiteral("mic"))->button();
    recording->recording().begin();
    recording->refresh();
    hovered(page->clearButton(QStringLiteral("dark")));
    // ⌥ Space recorded for 保持唤醒 is the panel's: the rule refuses it in the window's feedback bar.
    page->record(QStringLiteral("awake"), Hotkey{49, 2048, QStringLiteral("⌥ Space")});
    return withFeedbackBar(padded(page));
}};

const SceneRegistration general{QStringLiteral("settings-general"), kPageWidth + 2 * kPadding, [] {
    changePreferences(model(), [](Preferences &p) {
        p.appearance = QStringLiteral("dark");
        p.layout = QStringLiteral("list");
        p.musicApp = QStringLiteral("com.spotify.client");
    });
    if (!model().loginEnabled()) model().setLogin(true);
    auto *page = new PreferencesView(model());
    hovered(page->appearanceCards()[2]);
    return padded(page);
}};

QWidget *permissions(bool trusted) {
    SimulatedMac::shared().host().setAccessibilityTrusted(trusted);
    return padded(new PermissionsView(model()));
}

const SceneRegistration permissionsDenied{QStringLiteral("settings-permissions"), kPageWidth + 2 * kPadding, [] { return permissions(false); }};
const SceneRegistration permissionsGranted{QStringLiteral("settings-permissions-granted"), kPageWidth + 2 * kPadding,
                                           [] { return permissions(true); }};

// The version page with both copies made.
QWidget *about(AppModel &target) {
    auto *page = new AboutFeedbackView(target);
    page->copyVersionButton()->click();
    page->copyEmailButton()->click();
    return padded(page);
}

const SceneRegistration aboutOffline{QStringLiteral("settings-about"), kPageWidth + 2 * kPadding, [] { return about(model()); }};

const SceneRegistration aboutOnline{QStringLiteral("settings-about-updates"), kPageWidth + 2 * kPadding, [] {
    AppModel &online = SimulatedMac::shared().modelWithUpdates();
    AppUpdateController &updater = online.updater();
    updater.setAutomaticallyChecksForUpdates(true);
    if (updater.statusText() != QStringLiteral("当前已是最新版本")) {
        updater.checkForUpdates();
        // The simulated framework answers from the event loop; its feed is local.
        QElapsedTimer waited;
        waited.start();
        while (updater.statusText() != QStringLiteral("当前已是最新版本") && waited.elapsed() < 10000) {
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        }
    }
    return about(online);
}};

} // namespace

} // namespace screenshots
