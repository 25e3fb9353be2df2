/*
 * Builds four small route panels. Each stacks a heading, at most one more block and a SheetActions
 * bar carrying its own button. Every button handler captures the model and the bar's instance and
 * closes the sheet by that instance, so the handlers never reach back into the panel. The replace
 * panel hands the scene change to a coroutine run through runModelTask, guarded by a QPointer to
 * the model. The permission panel re-reads its title on every sheet change, and the help panel
 * only shows text.
 */
#include "ui/sheets/RoutePanels.h"

#include "app/model/AppModel.h"
#include "ui/components/InfoNote.h"
#include "ui/components/ModelTask.h"
#include "ui/components/SettingRow.h"
#include "ui/components/SettingsGroup.h"
#include "ui/components/SheetActions.h"
#include "ui/components/SheetHeading.h"
#include "ui/sheets/SheetSupport.h"
#include "ui/style/ButtonStyles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vantermoor::ui {

// MARK: Replacing the running scene

ReplaceScenePanel::ReplaceScenePanel(AppModel &model, SheetRoute route, QWidget *parent) : QWidget(parent) {
    QVBoxLayout *column = sheetColumn(this);
    column->addWidget(new SheetHeading(QStringLiteral("切换场景？"), QStringLiteral("arrow.triangle.2.circlepath"),
                                       QStringLiteral("先取消当前场景的后续操作、恢复可恢复的设置，再开始新场景。手动修改会保留；恢复失败时暂停切换。")));
    m_replace = new QPushButton(QStringLiteral("切换场景"));
    m_actions = new SheetActions(model, QStringLiteral("继续当前场景"), false, {}, {m_replace});
    m_actions->setDefaultButton(m_replace);
    column->addWidget(m_actions);

    // The lambda captures the route and the instance by value and does not capture the panel, so
    // it works even though the panel closes first.
    connect(m_replace, &QPushButton::clicked, this, [&model, route, instance = m_actions->instance()] {
        // The progress shows in the window behind, so the panel goes first; the task needs
        // nothing of it.
        const QString sceneID = route.payload().value_or(QString());
        model.closeSheet(instance);
        // The QPointer lets the coroutine detect a model destroyed while it awaits.
        runModelTask(model, replaceRunningScene(QPointer<AppModel>(&model), sceneID));
    });
}

QCoro::Task<> replaceRunningScene(QPointer<AppModel> model, QString sceneID) {
    co_await model->endScene();
    // Stops when the model is gone, or when a run is still active after endScene.
    if (!model || model->engine().active()) co_return;
    // The scene is looked up only after ending, so the task starts it as it is defined at that
    // moment.
    const std::vector<SceneDefinition> &scenes = model->preferences().scenes;
    const auto found = std::find_if(scenes.begin(), scenes.end(), [&](const SceneDefinition &scene) { return scene.id == sceneID; });
    if (found == scenes.end()) co_return;
    // A copy is moved into beginSceneNow, so no reference into preferences is held across that
    // await.
    SceneDefinition scene = *found;
    co_await model->beginSceneNow(std::move(scene));
}

// MARK: Clearing the clipboard

ClipboardPanel::ClipboardPanel(AppModel &model, SheetRoute, QWidget *parent) : QWidget(parent) {
    QVBoxLayout *column = sheetColumn(this);
    column->addWidget(new SheetHeading(QStringLiteral("清空剪贴板？"), QStringLiteral("clipboard"),
                                       QStringLiteral("这会移除当前剪贴板内容，无法通过本应用恢复。")));
    m_clear = new QPushButton(QStringLiteral("清空"));
    // Plain and red where the bar would draw its primary buttons prominent.
    RoundedActionButtonStyle::apply(m_clear, false);
    setDestructive(m_clear);
    m_actions = new SheetActions(model, QStringLiteral("取消"), false, {}, {m_clear});
    column->addWidget(m_actions);

    connect(m_clear, &QPushButton::clicked, this, [&model, instance = m_actions->instance()] {
        // Clears the clipboard first, then closes the sheet, then posts the confirmation notice.
        QGuiApplication::clipboard()->clear();
        model.closeSheet(instance);
        model.notify(QStringLiteral("剪贴板已清空"));
    });
}

// MARK: The accessibility permission

PermissionPanel::PermissionPanel(AppModel &model, SheetRoute, QWidget *parent) : QWidget(parent), m_model(model) {
    QVBoxLayout *column = sheetColumn(this);
    m_heading = new SheetHeading(QString(), QStringLiteral("hand.raised"), QStringLiteral("需要在系统设置的“辅助功能”中允许青禾小舟。"));
    column->addWidget(m_heading);
    column->addWidget(new InfoNote(QStringLiteral("锁定时仅拦截键盘，不记录按键。长按 Esc 三秒或点击退出可解除，三分钟后也会自动结束。"),
                                   QStringLiteral("info.circle"), false));
    m_open = new QPushButton(QStringLiteral("打开系统设置…"));
    m_actions = new SheetActions(model, QStringLiteral("取消"), false, {}, {m_open});
    column->addWidget(m_actions);
    updateTitle();
    // Asking again for the other of the two actions shows the same route again.
    connect(&model, &AppModel::sheetChanged, this, &PermissionPanel::updateTitle);

    connect(m_open, &QPushButton::clicked, this, [&model, instance = m_actions->instance()] {
        // The answer does not matter: the user starts the action again once trusted.
        model.host().accessibility().isTrustedPrompting();
        model.privacy(QStringLiteral("Privacy_Accessibility"));
        model.closeSheet(instance);
    });
}

void PermissionPanel::updateTitle() {
    // The title is recomputed from cleanerKeyboardOnly, so it follows whichever action the model
    // last asked about.
    m_heading->setTitle(m_model.cleanerKeyboardOnly() ? QStringLiteral("允许锁定键盘") : QStringLiteral("允许屏幕清洁"));
}

// MARK: Help

HelpPanel::HelpPanel(AppModel &model, SheetRoute, QWidget *parent) : QWidget(parent) {
    QVBoxLayout *column = sheetColumn(this);
    column->addWidget(new SheetHeading(QStringLiteral("使用帮助"), QStringLiteral("questionmark.circle"), QStringLiteral("常用操作，顺手一点。")));
    column->addWidget(new SettingsGroup({
        new SettingRow(QStringLiteral("开关与即时操作"), QStringLiteral("开关点击即切换；选项从下拉菜单选择；锁屏等操作点按执行。")),
        new SettingRow(QStringLiteral("管理常用按钮"), QStringLiteral("点功能库的星标加入常用，通过更多菜单或拖动调整顺序。")),
        new SettingRow(QStringLiteral("运行场景"), QStringLiteral("从完整功能库选择；开关自动应用并可恢复，其他项目在操作区点按或确认。")),
        new SettingRow(QStringLiteral("搜索与键盘"), QStringLiteral("⌘K 聚焦面板搜索；Esc 先清除搜索，再关闭面板。")),
    }));
    // The bar holds only the "完成" button.
    m_actions = new SheetActions(model, QStringLiteral("完成"));
    column->addWidget(m_actions);
}

} // namespace vantermoor::ui
