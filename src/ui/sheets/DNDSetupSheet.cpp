/*
 * Builds the Do Not Disturb setup sheet and keeps its heading, note and buttons in step with the
 * model. updateState() reads the shortcut's installation state and the Do Not Disturb switch. It
 * runs at construction and again whenever the model signals a change to either. "一键安装" hands off
 * to openCompanionInstaller() and leaves the sheet open. "开启勿扰" closes the sheet first and then
 * writes the setting.
 */
#include "ui/sheets/DNDSetupSheet.h"

#include "app/model/AppModel.h"
#include "core/Error.h"
#include "ui/components/InfoNote.h"
#include "ui/components/ModelTask.h"
#include "ui/components/SheetActions.h"
#include "ui/components/SheetHeading.h"
#include "ui/sheets/SheetSupport.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace vantermoor::ui {

void openCompanionInstaller(AppModel &model) {
    try {
        model.gateway().focus().openInstaller();
    } catch (const std::exception &error) {
        model.setBanner(userDescription(error));
    }
}

DNDSetupSheet::DNDSetupSheet(AppModel &model, SheetRoute, QWidget *parent) : QWidget(parent), m_model(model) {
    QVBoxLayout *column = sheetColumn(this);
    m_heading = new SheetHeading(QString(), QStringLiteral("moon.zzz"));
    column->addWidget(m_heading);
    m_note = new InfoNote(QStringLiteral("点击“一键安装”，在系统窗口中选择“添加快捷指令”。安装后会自动识别，无需创建或选择指令。"),
                          QStringLiteral("info.circle"), false);
    column->addWidget(m_note);
    m_switchOn = new QPushButton(QStringLiteral("开启勿扰"));
    m_install = new QPushButton(QStringLiteral("一键安装"));
    m_actions = new SheetActions(model, QString(), false, {}, {m_switchOn, m_install});
    column->addWidget(m_actions);

    connect(m_install, &QPushButton::clicked, this, [&model] { openCompanionInstaller(model); });
    // The sheet instance is captured when the connection is made, so the close targets this sheet
    // even though the setting is written afterwards.
    connect(m_switchOn, &QPushButton::clicked, this, [&model, instance = m_actions->instance()] {
        model.closeSheet(instance);
        // A shortcut missing after all brings this sheet back.
        runModelTask(model, model.set(SettingKey::dnd, true));
    });

    updateState();
    connect(&model, &AppModel::focusInstallationChanged, this, &DNDSetupSheet::updateState);
    connect(&model, &AppModel::statesChanged, this, &DNDSetupSheet::updateState);
}

void DNDSetupSheet::updateState() {
    // A check still running or one that failed looks like a missing shortcut.
    const bool installed = m_model.focusInstallation().kind() == DNDInstallation::Kind::installed;
    // Only a value equal to true counts as on; an unread switch is treated like off and leaves
    // "开启勿扰" offered.
    const bool on = readSwitch(m_model, SettingKey::dnd) == true;

    m_heading->setTitle(installed ? QStringLiteral("勿扰快捷指令已安装") : QStringLiteral("安装勿扰快捷指令"));
    m_heading->setDetail(installed ? QStringLiteral("以后直接使用勿扰模式开关，无需再次安装。") : QStringLiteral("首次使用添加一次，以后直接开启或关闭。"));
    m_note->setVisible(!installed);
    m_actions->cancelButton()->setText(installed ? QStringLiteral("完成") : QStringLiteral("稍后"));
    // Installed and already on shows neither button, leaving only "完成".
    m_switchOn->setVisible(installed && !on);
    m_install->setVisible(!installed);
}

} // namespace vantermoor::ui
