// The settings window: the window at the size it opens with (1050 × 760 pt under its title bar) on
// each page, and the button management and scene pages alone at their full length in the width the
// window gives them: the favourites as a grid with a card lit and as a list, no favourites, the
// library filtered and without a match, the scenes with one running, none at all, and the alert that
// asks before a scene is deleted. Every scene has a simulated Mac of its own, read once as the
// window does when it shows.

#include "Scenes.h"
#include "SimulatedMac.h"

#include "app/model/AppModel.h"
#include "ui/components/Alert.h"
#include "ui/components/SheetSurface.h"
#include "ui/settings/ActionLibrarySection.h"
#include "ui/settings/ActionLibraryView.h"
#include "ui/settings/SceneLibraryView.h"
#include "ui/settings/SettingsPages.h"
#include "ui/settings/SettingsRoot.h"
#include "ui/settings/SettingsSidebar.h"
#include "ui/sheets/RouteSheet.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Shapes.h"

#include <QPainter>
#include <QVBoxLayout>

#include <functional>

using namespace vantermoor;
using namespace vantermoor::ui;

namespace screenshots {

namespace {

constexpr QSize kWindow{1050, 760};
constexpr int kTitleBar = 28;

// A scene's own Mac whose model has read every setting and list once, its preferences changed.
AppModel &readMac(const std::function<void(Preferences &)> &prefer = {}) {
    AppModel &model = SimulatedMac::fresh().model();
    if (prefer) {
        Preferences preferences = model.preferences();
        prefer(preferences);
        model.setPreferences(std::move(preferences));
    }
    runToEnd(model.refresh(true));
    return model;
}

// Scenes of the kind a user makes.
SceneDefinition eveningScene() {
    return SceneDefinition(QStringLiteral("evening"), QStringLiteral("夜间阅读"), QStringLiteral("book"), QStringLiteral("暗色、安静，屏幕不熄"), 0,
                           {{SettingKey::dark, SettingValue::toggle(true)}, {SettingKey::awake, SettingValue::toggle(true)}},
                           {QStringLiteral("headphones"), QStringLiteral("lock")});
}
SceneDefinition focusScene() {
    return SceneDefinition(QStringLiteral("focus"), QStringLiteral("专注写作"), QStringLiteral("pencil"),
                           QStringLiteral("收起桌面与小组件，隐藏其他窗口，只留下正在写的文稿；亮度调低一些，眼睛更舒服。"), 0,
                           {{SettingKey::desktop, SettingValue::toggle(true)},
                            {SettingKey::widgets, SettingValue::toggle(true)},
                            {SettingKey::brightness, SettingValue::level(0.55)}},
                           {QStringLiteral("windows")});
}
SceneDefinition presentScene() {
    return SceneDefinition(QStringLiteral("present"), QStringLiteral("演示 & 会议"), QStringLiteral("display"), QString(), 0,
                           {{SettingKey::dock, SettingValue::toggle(true)}, {SettingKey::hidden, SettingValue::toggle(false)}}, {});
}

// The window: its title bar (the sidebar's material running up under it, the window's controls and
// its title) over the settings root, at the size it opens with.
class WindowStage : public QWidget {
public:
    WindowStage(AppModel &model, const QString &page) : m_model(model) {
        model.updateWindowTitle = [this](const QString &title) {
            m_title = title + QStringLiteral(" — 青禾小舟");
            update();
        };
        model.navigate(page);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, kTitleBar, 0, 0);
        m_root = new SettingsRoot(model, workspacePages(), preferencePages());
        column->addWidget(m_root);
        // The page list has the keyboard's focus, as when the window opens: its selection is lit.
        m_root->sidebar()->list()->setProperty("screenshotFocused", true);
    }
    ~WindowStage() override { m_model.updateWindowTitle = nullptr; }

    SettingsRoot *root() const { return m_root; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette &colours = palette();
        const int sidebar = SettingsSidebar::sidebarWidth;
        painter.fillRect(QRect(0, 0, sidebar, kTitleBar), QuickStyle::sidebar(colours));
        painter.fillRect(QRect(sidebar, 0, width() - sidebar, kTitleBar), QuickStyle::canvas(colours));
        painter.fillRect(QRect(sidebar, 0, 1, kTitleBar), QuickStyle::separator(colours));
        const QColor lights[] = {QColor(0xff, 0x5f, 0x57), QColor(0xfe, 0xbc, 0x2e), QColor(0x28, 0xc8, 0x40)};
        for (int index = 0; index < 3; ++index) {
            const QPointF centre(20 + index * 20, kTitleBar / 2.0 + 2);
            painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
            painter.setBrush(lights[index]);
            painter.drawEllipse(centre, 6, 6);
        }
        painter.setFont(QuickStyle::font(13, QFont::DemiBold));
        painter.setPen(QuickStyle::primary(colours));
        painter.drawText(QRect(sidebar, 2, width() - sidebar, kTitleBar), Qt::AlignCenter, m_title);
    }

private:
    AppModel &m_model;
    SettingsRoot *m_root;
    QString m_title;
};

QWidget *window(AppModel &model, const QString &page) { return new WindowStage(model, page); }

// A page alone as the window's detail area holds it: on the window background, padded, in the
// width it may take.
QWidget *pageAlone(QWidget *page) {
    auto *frame = new QWidget();
    frame->setAutoFillBackground(true);
    frame->setBackgroundRole(QPalette::Window);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(SettingsRoot::pagePadding, SettingsRoot::pagePadding, SettingsRoot::pagePadding, SettingsRoot::pagePadding);
    layout->addWidget(page);
    return frame;
}

const int kPageWidth = settingsPageMaximumWidth(QStringLiteral("buttons"));

// Dark mode reads on: its card is lit.
AppModel &darkMac(const std::function<void(Preferences &)> &prefer = {}) {
    AppModel &model = readMac(prefer);
    runToEnd(model.set(SettingKey::dark, true));
    return model;
}

const SceneRegistration windowButtons{QStringLiteral("settings-window-buttons"), QSize(kWindow.width(), kWindow.height() + kTitleBar),
                                      [] { return window(darkMac(), QStringLiteral("buttons")); }};

const SceneRegistration windowScenes{QStringLiteral("settings-window-scenes"), QSize(kWindow.width(), kWindow.height() + kTitleBar), [] {
    AppModel &model = readMac([](Preferences &p) { p.scenes = {eveningScene(), focusScene(), presentScene()}; });
    runToEnd(model.beginSceneNow(eveningScene()));
    return window(model, QStringLiteral("scenes"));
}};

QWidget *windowOn(const QString &page) { return window(readMac(), page); }

const SceneRegistration windowKeys{QStringLiteral("settings-window-keys"), QSize(kWindow.width(), kWindow.height() + kTitleBar),
                                   [] { return windowOn(QStringLiteral("keys")); }};
const SceneRegistration windowGeneral{QStringLiteral("settings-window-settings"), QSize(kWindow.width(), kWindow.height() + kTitleBar),
                                      [] { return windowOn(QStringLiteral("settings")); }};
const SceneRegistration windowPermissions{QStringLiteral("settings-window-permissions"), QSize(kWindow.width(), kWindow.height() + kTitleBar),
                                          [] { return windowOn(QStringLiteral("permissions")); }};
const SceneRegistration windowAbout{QStringLiteral("settings-window-about"), QSize(kWindow.width(), kWindow.height() + kTitleBar),
                                    [] { return windowOn(QStringLiteral("about")); }};

// A sheet over its window, as the sheet presenter shows it: the new-scene editor at the top centre
// of the settings window, on its sheet's surface.
const SceneRegistration windowSheet{QStringLiteral("settings-window-sheet"), QSize(kWindow.width(), kWindow.height() + kTitleBar), [] {
    AppModel &model = readMac();
    auto *stage = new WindowStage(model, QStringLiteral("settings"));
    auto *sheet = new SheetSurface(new RouteSheet(model, SheetRoute::scene(std::nullopt)), stage);
    beforeDrawing(stage, [stage, sheet] {
        sheet->adjustSize();
        sheet->move((stage->width() - sheet->width()) / 2, kTitleBar);
        sheet->raise();
    });
    return stage;
}};

const SceneRegistration buttonsGrid{QStringLiteral("settings-buttons-grid"), kPageWidth, [] {
    AppModel &model = darkMac([](Preferences &p) {
        p.favorites = {QStringLiteral("awake"), QStringLiteral("dark"), QStringLiteral("headphones"), QStringLiteral("lock"),
                       QStringLiteral("resolution"), QStringLiteral("music"), QStringLiteral("clipboard"), QStringLiteral("dnd")};
    });
    return pageAlone(new ActionLibraryView(model));
}};

const SceneRegistration buttonsList{QStringLiteral("settings-buttons-list"), kPageWidth, [] {
    AppModel &model = darkMac([](Preferences &p) { p.layout = QStringLiteral("list"); });
    return pageAlone(new ActionLibraryView(model));
}};

const SceneRegistration noFavourites{QStringLiteral("settings-buttons-no-favourites"), kPageWidth, [] {
    AppModel &model = readMac([](Preferences &p) { p.favorites.clear(); });
    return pageAlone(new ActionLibraryView(model));
}};

// The library narrowed by the model's category or search.
QWidget *libraryNarrowed(const std::function<void(AppModel &)> &narrow) {
    AppModel &model = readMac();
    narrow(model);
    return pageAlone(new ActionLibraryView(model));
}

const SceneRegistration libraryFiltered{QStringLiteral("settings-library-filtered"), kPageWidth,
                                        [] { return libraryNarrowed([](AppModel &model) { model.setCategory(QStringLiteral("音频与设备")); }); }};
const SceneRegistration librarySearched{QStringLiteral("settings-library-search"), kPageWidth,
                                        [] { return libraryNarrowed([](AppModel &model) { model.setQuery(QStringLiteral("  DOCK ")); }); }};
const SceneRegistration libraryUnmatched{QStringLiteral("settings-library-no-match"), kPageWidth,
                                         [] { return libraryNarrowed([](AppModel &model) { model.setQuery(QStringLiteral("打印机")); }); }};

const SceneRegistration scenesRunning{QStringLiteral("settings-scenes"), kPageWidth, [] {
    AppModel &model = readMac([](Preferences &p) { p.scenes = {eveningScene(), focusScene(), presentScene()}; });
    runToEnd(model.beginSceneNow(eveningScene()));
    return pageAlone(new SceneLibraryView(model));
}};

const SceneRegistration scenesEmpty{QStringLiteral("settings-scenes-empty"), kPageWidth, [] {
    AppModel &model = readMac([](Preferences &p) { p.scenes.clear(); });
    return pageAlone(new SceneLibraryView(model));
}};

const SceneRegistration deleteAlert{QStringLiteral("settings-scenes-delete-alert"), QSize(kWindow.width(), kWindow.height() + kTitleBar), [] {
    AppModel &model = readMac([](Preferences &p) { p.scenes = {eveningScene(), focusScene(), presentScene()}; });
    auto *stage = new WindowStage(model, QStringLiteral("scenes"));
    auto *page = static_cast<SceneLibraryView *>(stage->root()->page());
    page->askToDelete(presentScene());
    Alert *alert = page->deleteAlert();
    // The alert drawn where it opens, at the top of the window's content; then it is answered.
    auto *picture = new PopupPicture(alert);
    picture->setParent(stage);
    picture->move((kWindow.width() - picture->width()) / 2, kTitleBar - Alert::shadowMargins().top());
    alert->reject();
    return static_cast<QWidget *>(stage);
}};

} // namespace

} // namespace screenshots
