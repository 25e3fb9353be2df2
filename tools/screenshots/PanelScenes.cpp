// The panel in its states, each reached through a model of its own over a simulated Mac of its
// own, as the application reaches it: read from the Mac, a scene begun, a journal left on disk
// before the model existed, a write held by a tool that takes its time. The panel stands on a
// plain desktop so that its rounded corners show, and menus and the popover are drawn open over it.

#include "Scenes.h"

#include "app/model/AppModel.h"
#include "platform/ToolLocator.h"
#include "platform/sim/SimHost.h"
#include "ui/components/ModelTask.h"
#include "ui/components/Popover.h"
#include "ui/components/ProgressIndicator.h"
#include "ui/components/SheetPresenter.h"
#include "ui/panel/PanelView.h"
#include "ui/style/ApplicationStyle.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Shapes.h"
#include "ui/tiles/ActionControl.h"
#include "ui/tiles/ChoiceMenuButton.h"
#include "ui/tiles/ChoiceMenus.h"
#include "ui/tiles/QuickActionOperation.h"
#include "ui/tiles/UnavailableActionInfo.h"

#include <QCoro/QCoroTask>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>

using namespace vantermoor;
using namespace vantermoor::ui;

namespace screenshots {

namespace {

QCoro::Task<> withoutResult(QCoro::Task<QStringList> task) {
    const QStringList problems = co_await task;
    Q_UNUSED(problems);
}

// A simulated Mac with its own data folder, and a model over it.
struct Mac {
    Mac() {
        previous = platform::toolLocator();
        host = std::make_unique<platform::sim::SimHost>(folder.filePath(QStringLiteral("mac")));
        platform::setToolLocator(host->toolLocator());
    }
    ~Mac() {
        finish();
        model.reset();
        platform::setToolLocator(previous);
    }
    // Whatever the model still runs ends, and so do the writes the panel's controls started
    // (their tools cancelled by the shut-down), while the model is there to hear of it.
    void finish() {
        if (model && !model->shuttingDown()) runToEnd(model->shutdown());
        spinUntil([this] { return runningModelTasks() == 0 && !(model && model->engine().busy()); });
    }
    AppModel &makeModel() {
        model = std::make_unique<AppModel>(*host, folder.filePath(QStringLiteral("data")));
        return *model;
    }

    QTemporaryDir folder;
    std::shared_ptr<const platform::ToolLocator> previous;
    std::unique_ptr<platform::sim::SimHost> host;
    std::unique_ptr<AppModel> model;
};

// A scene of the kind a user makes: dark mode on, then the audio output to choose and the screen
// to lock by hand.
SceneDefinition eveningScene() {
    return SceneDefinition(QStringLiteral("evening"), QStringLiteral("夜间阅读"), QStringLiteral("book"), QStringLiteral("暗色与安静"), 0,
                           {{SettingKey::dark, SettingValue::toggle(true)}}, {QStringLiteral("headphones"), QStringLiteral("lock")});
}

// The panel on a plain desktop, sized as the shell sizes its window (the reported height, at
// least 280 and at most 700). It owns its Mac and model.
class PanelStage : public QWidget {
public:
    explicit PanelStage(std::unique_ptr<Mac> mac) : m_mac(std::move(mac)) {
        AppModel &model = *m_mac->model;
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
                m_panel = new PanelView(model, standInRouteSheet);
        column->addWidget(m_panel);
        model.resizePanel = [panel = m_panel](double height) {
            panel->setFixedHeight(static_cast<int>(std::clamp(height, 280.0, 700.0)));
        };
        // Spinners hold still for the picture, and the panel has its reported height (the report
        // itself comes a turn of the event loop later).
        beforeDrawing(this, [this] {
            m_panel->setFixedHeight(panelHeight());
            for (auto *spinner : findChildren<ProgressIndicator *>()) spinner->setStillFrame(true);

        });
    }
    ~PanelStage() override {
        hide();
        m_mac->finish();
        m_mac->model->resizePanel = nullptr;
        delete m_panel;
        m_panel = nullptr;
    }

    static constexpr int kMargin = 24;

    // The window's height for the panel's measured height.
    int panelHeight() const { return static_cast<int>(std::clamp(m_panel->measure().panel(), 280.0, 700.0)); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return panelHeight() + 2 * kMargin; }
    PanelView *panel() const { return m_panel; }
    AppModel &model() const { return *m_mac->model; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const bool dark = QuickStyle::appearance(palette()) == Appearance::dark;
        QLinearGradient desktop(rect().topLeft(), rect().bottomRight());
        desktop.setColorAt(0, dark ? QColor(0x1d, 0x2a, 0x3a) : QColor(0xb9, 0xcf, 0xe4));
        desktop.setColorAt(1, dark ? QColor(0x2a, 0x1f, 0x33) : QColor(0xdc, 0xc9, 0xe2));
        painter.fillRect(rect(), desktop);
        if (!m_panel) return;
        paintSoftShadow(painter, QRectF(m_panel->geometry()).translated(0, 6), PanelView::cornerRadius, 16,
                        QColor(0, 0, 0, dark ? 140 : 70));
    }

private:
    std::unique_ptr<Mac> m_mac;
    PanelView *m_panel;
};

// A Mac whose model has read every setting and list once, as a window shown refreshes.
std::unique_ptr<Mac> readMac(const std::function<void(Preferences &)> &prefer = {}) {
    auto mac = std::make_unique<Mac>();
    AppModel &model = mac->makeModel();
    if (prefer) {
        Preferences preferences = model.preferences();
        prefer(preferences);
        model.setPreferences(std::move(preferences));
    }
    runToEnd(model.refresh(true));
    return mac;
}

QWidget *stage(std::unique_ptr<Mac> mac) { return new PanelStage(std::move(mac)); }

// A popup drawn open over the stage, its panel's top left at `where` in the stage's coordinates
// less the shadow's room.
void showOver(PanelStage *stage, QWidget *popup, const std::function<QPoint()> &where, const QMargins &room) {
    auto *picture = new PopupPicture(popup);
    picture->setParent(stage);
    picture->hide();
    beforeDrawing(stage, [stage, picture, where, room] {
        // Kept on the stage, as a menu is kept on the screen.
        QPoint origin = where() - QPoint(room.left(), room.top());
        origin.setX(std::min(origin.x(), stage->width() - picture->width()));
        picture->move(origin);
        picture->show();
        picture->raise();
    });
}

// The tile's choice menu drawn open under its face.
QWidget *menuOpen(const QString &actionID, const std::function<void(Preferences &)> &prefer = {}) {
    auto *panelStage = new PanelStage(readMac([&](Preferences &preferences) {
        preferences.favorites = {QStringLiteral("resolution"), QStringLiteral("headphones"), QStringLiteral("energy"), QStringLiteral("eject"),
                                 QStringLiteral("music"), QStringLiteral("dark")};
        if (prefer) prefer(preferences);
    }));
    ChoiceMenuButton *face = panelStage->panel()->tile(actionID)->operation()->choiceMenu();
    fillChoiceMenu(*face->menu(), panelStage->model(), face->choice());
    face->menu()->setMinimumWidth(face->width() + ApplicationStyle::menuShadowMargins().left() + ApplicationStyle::menuShadowMargins().right());
    showOver(panelStage, face->menu(), [panelStage, face] { return face->mapTo(panelStage, QPoint(0, face->height() + 2)); },
             ApplicationStyle::menuShadowMargins());
    return panelStage;
}

const SceneRegistration grid{QStringLiteral("panel-grid"), 448, [] { return stage(readMac()); }};

const SceneRegistration list{QStringLiteral("panel-list"), 448, [] {
    return stage(readMac([](Preferences &preferences) { preferences.layout = QStringLiteral("list"); }));
}};

const SceneRegistration searchAll{QStringLiteral("panel-search-all"), 448, [] {
    auto mac = readMac();
    mac->model->setPanelTab(QStringLiteral("全部"));
    mac->model->setPanelQuery(QStringLiteral("屏幕"));
    return stage(std::move(mac));
}};

// Every action, as the tab "全部" lists them before a search.
const SceneRegistration all{QStringLiteral("panel-all"), 448, [] {
    auto mac = readMac();
    mac->model->setPanelTab(QStringLiteral("全部"));
    return stage(std::move(mac));
}};

// Grid rows whose cards hold controls of different heights: menus beside switches and beside the
// Do Not Disturb button, whose hint asks for its companion shortcut.
const SceneRegistration mixedRows{QStringLiteral("panel-grid-menus"), 448, [] {
    return stage(readMac([](Preferences &preferences) {
        preferences.favorites = {QStringLiteral("headphones"), QStringLiteral("dark"), QStringLiteral("dnd"), QStringLiteral("music"),
                                 QStringLiteral("energy"), QStringLiteral("lock")};
    }));
}};

// A switch's write held by a tool that takes its time: that tile waits with its spinner.
const SceneRegistration actionBusy{QStringLiteral("panel-action-busy"), 448, [] {
    auto mac = readMac();
    platform::sim::ToolFault slow;
    slow.tool = QStringLiteral("osascript");
    slow.delayMilliseconds = 60000;
    mac->host->scriptToolFault(slow);
    AppModel &model = *mac->model;
    runModelTask(model, model.set(SettingKey::dark, true));
    spinUntil([&] { return model.busy().contains(QStringLiteral("dark")); });
    return stage(std::move(mac));
}};

const SceneRegistration noResults{QStringLiteral("panel-no-results"), 448, [] {
    auto mac = readMac();
    mac->model->setPanelQuery(QStringLiteral("蓝牙耳机"));
    return stage(std::move(mac));
}};

const SceneRegistration noFavourites{QStringLiteral("panel-no-favourites"), 448, [] {
    return stage(readMac([](Preferences &preferences) { preferences.favorites.clear(); }));
}};

const SceneRegistration sceneRunning{QStringLiteral("panel-scene-running"), 448, [] {
    auto mac = readMac([](Preferences &preferences) { preferences.scenes.insert(preferences.scenes.begin(), eveningScene()); });
    runToEnd(mac->model->beginSceneNow(eveningScene()));
    return stage(std::move(mac));
}};

// A scene whose name is longer than any row of the panel: one line, cut where each row ends.
const SceneRegistration longSceneName{QStringLiteral("panel-long-scene-name"), 448, [] {
    SceneDefinition scene = eveningScene();
    scene.name = QStringLiteral("晨间专注工作与学习模式").repeated(3) + QStringLiteral(" Morning Focus for the Whole Studio Team");
    auto mac = readMac([&](Preferences &preferences) { preferences.scenes.insert(preferences.scenes.begin(), scene); });
    runToEnd(mac->model->beginSceneNow(scene));
    return stage(std::move(mac));
}};

const SceneRegistration recovery{QStringLiteral("panel-recovery"), 448, [] {
    auto mac = std::make_unique<Mac>();
    {
        // A run left behind: its journal stays on disk when the model goes without ending it.
        AppModel &first = mac->makeModel();
        runToEnd(withoutResult(first.engine().begin(eveningScene(), 800000000)));
        mac->model.reset();
    }
    AppModel &model = mac->makeModel();
    runToEnd(model.refresh(true));
    return stage(std::move(mac));
}};

const SceneRegistration engineBusy{QStringLiteral("panel-engine-busy"), 448, [] {
    auto mac = readMac([](Preferences &preferences) { preferences.scenes.insert(preferences.scenes.begin(), eveningScene()); });
    // The write of dark mode takes its time: the scene is still starting when the picture is taken.
    platform::sim::ToolFault slow;
    slow.tool = QStringLiteral("osascript");
    slow.delayMilliseconds = 60000;
    mac->host->scriptToolFault(slow);
    AppModel &model = *mac->model;
    model.beginScene(eveningScene());
    spinUntil([&] { return model.engine().busy(); });
    return stage(std::move(mac));
}};

const SceneRegistration feedback{QStringLiteral("panel-feedback"), 448, [] {
    auto mac = readMac();
    mac->model->setBanner(QStringLiteral("部分项目未恢复，可重试或保留当前：\n深色模式：系统未能应用此设置，请稍后重试\n自动隐藏 Dock：自动化访问尚未允许。请在系统设置 → "
                                         "隐私与安全性 → 自动化中允许青禾小舟控制“系统事件”或所选应用。\n夜览：无法读取夜览状态\n原彩显示：无法读取原彩显示状态"));
    mac->model->notify(QStringLiteral("音频输出已切换到“MacBook Pro 扬声器”，蓝牙连接已建立，请在上方选择音频输出；下次打开面板时会自动读取新的设备列表，"
                                      "原有的输出设备会保留在列表中，可随时切换回去"));
    return stage(std::move(mac));
}};

const SceneRegistration audioMenu{QStringLiteral("panel-menu-audio"), 448, [] { return menuOpen(QStringLiteral("headphones")); }};
const SceneRegistration energyMenu{QStringLiteral("panel-menu-energy"), 448, [] { return menuOpen(QStringLiteral("energy")); }};
const SceneRegistration resolutionMenu{QStringLiteral("panel-menu-resolution"), 448, [] { return menuOpen(QStringLiteral("resolution")); }};
const SceneRegistration disksMenu{QStringLiteral("panel-menu-disks"), 448, [] { return menuOpen(QStringLiteral("eject")); }};
const SceneRegistration musicMenu{QStringLiteral("panel-menu-music"), 448, [] { return menuOpen(QStringLiteral("music")); }};

const SceneRegistration contextMenu{QStringLiteral("panel-context-menu"), 448, [] {
    auto *panelStage = new PanelStage(readMac());
    ActionControl *tile = panelStage->panel()->tiles().at(2);
    QMenu *menu = tile->contextMenu();
    showOver(panelStage, menu, [panelStage, tile] { return tile->mapTo(panelStage, QPoint(tile->width() / 2, tile->height() / 2)); },
             ApplicationStyle::menuShadowMargins());
    return panelStage;
}};

const SceneRegistration popover{QStringLiteral("panel-popover"), 448, [] {
    auto mac = std::make_unique<Mac>();
    // Night Shift cannot be read on this Mac.
    mac->host->scriptCallFault(platform::sim::CallFault{QStringLiteral("colour.status"), QStringLiteral("CBBlueLightClient"),
                                                        platform::sim::CallFaultKind::Fail, 0, 0, -1});
    AppModel &model = mac->makeModel();
    Preferences preferences = model.preferences();
    preferences.favorites = {QStringLiteral("night"), QStringLiteral("truetone"), QStringLiteral("dark"), QStringLiteral("awake")};
    model.setPreferences(std::move(preferences));
    runToEnd(model.refresh(true));
    auto *panelStage = new PanelStage(std::move(mac));
    UnavailableActionInfo *info = panelStage->panel()->tile(QStringLiteral("night"))->operation()->info();
    if (!info) return static_cast<QWidget *>(panelStage);
    Popover *bubble = info->popover();
    bubble->showAsPicture();
    showOver(panelStage, bubble, [panelStage, info, bubble] {
        const QPoint centre = info->mapTo(panelStage, QPoint(info->width() / 2, info->height() + 1));
        return centre - QPoint(bubble->width() / 2 - Popover::shadowMargins().left(), 0);
    }, QMargins(Popover::shadowMargins().left(), Popover::shadowMargins().top(), 0, 0));
    return static_cast<QWidget *>(panelStage);
}};

} // namespace

} // namespace screenshots
