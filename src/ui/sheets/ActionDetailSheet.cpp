/*
 * Builds the sheet for one catalogue action, picking its body by the action's id and kind, and
 * keeps the switch form in step with the model. A route becomes an id and then a definition.
 * Keep-awake hands the whole body to its own sheet, any other known action goes through build, and
 * an unknown id hides the widget. For a switch, stateBlock makes the state row and connects
 * updateState to the model's state, busy, scene and engine signals. showEvent asks for one refresh
 * on the first showing.
 */
#include "ui/sheets/ActionDetailSheet.h"

#include "app/model/AppModel.h"
#include "ui/components/FavoriteSheetButton.h"
#include "ui/components/InfoNote.h"
#include "ui/components/ModelTask.h"
#include "ui/components/SettingRow.h"
#include "ui/components/SettingsGroup.h"
#include "ui/components/SheetActions.h"
#include "ui/components/SheetHeading.h"
#include "ui/components/Switch.h"
#include "ui/components/SymbolImage.h"
#include "ui/sheets/AwakeDetailSheet.h"
#include "ui/sheets/DNDSetupSheet.h"
#include "ui/sheets/SheetSupport.h"
#include "ui/tiles/UnavailableActionInfo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantermoor::ui {

namespace {

// The durations the keep-awake sheet offers, in minutes; 0 lasts until switched off.
const QList<int> kAwakeDurations{15, 30, 45, 60, 120, 0};

QString routeActionID(const SheetRoute &route) { return route.payload().value_or(QString()); }

} // namespace

ActionDetailSheet::ActionDetailSheet(AppModel &model, SheetRoute route, QWidget *parent)
    : ActionDetailSheet(model, AppModel::definition(routeActionID(route)), parent) {}

ActionDetailSheet::ActionDetailSheet(AppModel &model, std::optional<ActionDefinition> action, QWidget *parent)
    : QWidget(parent), m_model(model), m_action(std::move(action)) {
    QVBoxLayout *column = sheetColumn(this);
    // Keep-awake is matched by id before its kind is looked at, so it never gets the generic
    // switch block. m_actions stays null on this path, which is how showEvent tells it apart.
    if (m_action && m_action->id == QLatin1String("awake")) {
        m_awake = new AwakeDetailSheet(model, kAwakeDurations);
        column->addWidget(m_awake);
    } else if (m_action) {
        build(*m_action);
    } else {
        // Nothing at all: the route sheet shows its feedback bar alone.
        hide();
    }
}

void ActionDetailSheet::build(const ActionDefinition &action) {
    // This is the layout sheetColumn installed in the constructor, so build must run after it.
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->addWidget(new SheetHeading(action.name, action.symbol, action.detail));

    QList<QWidget *> leading;
    QList<QWidget *> primary;
    // Only a runnable action fills the primary list. A switch acts through its own control, and a
    // pending action gets neither a run button nor, below, a favourite button.
    switch (action.kind.kind()) {
    case ActionDefinition::Kind::Case::pending:
        m_pendingNote = new InfoNote(QStringLiteral("这项功能尚未开放，将在验证设备能力和系统支持后提供。"), QStringLiteral("info.circle"), false);
        column->addWidget(m_pendingNote);
        break;
    case ActionDefinition::Kind::Case::action: {
        column->addWidget(new SettingsGroup({new StatusSettingRow(QStringLiteral("准备就绪"), QStringLiteral("点击右下方按钮执行此操作"), false,
                                                                  new SymbolImage(QStringLiteral("arrow.down.right"), 13, Tone::secondary))}));
        m_run = new QPushButton(action.name);
        primary << m_run;
        // The lambda captures the model pointer, the instance taken now and this copy of the id,
        // and nothing else from the sheet.
        const QString id = action.id;
        // The showing this sheet is made for.
        connect(m_run, &QPushButton::clicked, this, [model = &m_model, instance = m_model.sheetInstance(), id] {
            // Whatever the action opens shows once this sheet has gone.
            model->closeSheet(instance);
            model->run(id);
        });
        break;
    }
    case ActionDefinition::Kind::Case::toggle:
        column->addWidget(stateBlock(*action.kind.key()));
        break;
    }
    if (action.kind.kind() != ActionDefinition::Kind::Case::pending) {
        m_favorite = new FavoriteSheetButton(m_model, action.id);
        leading << m_favorite;
    }
    // Only actions built here have it, so its presence marks a sheet that showEvent refreshes.
    m_actions = new SheetActions(m_model, QStringLiteral("完成"), false, leading, primary);
    column->addWidget(m_actions);
}

QWidget *ActionDetailSheet::stateBlock(SettingKey key) {
    // The switch while the setting reads on or off, the symbol otherwise.
    auto *accessory = new QWidget();
    auto *row = new QHBoxLayout(accessory);
    row->setContentsMargins(0, 0, 0, 0);
    // The switch and the symbol share one accessory; updateState shows exactly one of them.
    m_switch = new Switch(m_action->name);
    m_stateSymbol = new SymbolImage(QStringLiteral("info.circle"), 13, Tone::secondary);
    row->addWidget(m_switch);
    row->addWidget(m_stateSymbol);
    m_stateRow = new StatusSettingRow(QString(), QString(), false, accessory);
    // The handler never sets the switch itself. The switch moves only when updateState reads the
    // setting again after a model signal.
    connect(m_switch, &Switch::toggleRequested, this, [this, key](bool wanted) { runModelTask(m_model, m_model.set(key, wanted)); });

    auto *group = new SettingsGroup({m_stateRow});
    // Only Do Not Disturb gets the companion row. Its button title follows the installation state
    // through focusInstallationChanged.
    if (key == SettingKey::dnd) {
        m_install = new QPushButton();
        connect(m_install, &QPushButton::clicked, this, [this] { openCompanionInstaller(m_model); });
        m_companionRow = new SettingRow(QStringLiteral("配套快捷指令"), QStringLiteral("安装后可以直接使用勿扰开关"), m_install);
        group->addRow(m_companionRow);
        updateInstallTitle();
        connect(&m_model, &AppModel::focusInstallationChanged, this, &ActionDetailSheet::updateInstallTitle);
    }

    // This first call needs m_stateRow and m_switch to exist, so it comes after they are created
    // and before the signals are connected.
    updateState();
    for (auto change : {&AppModel::statesChanged, &AppModel::busyChanged, &AppModel::sceneStartingChanged, &AppModel::engineChanged}) {
        connect(&m_model, change, this, &ActionDetailSheet::updateState);
    }
    return group;
}

void ActionDetailSheet::updateState() {
    // An empty result means the state could not be read, not that it is off. With false, the row
    // reads off, is inactive and shows the switch. With no value, the switch is hidden and the
    // symbol and the reason show instead.
    const std::optional<bool> on = readSwitch(m_model, *m_action->kind.key());
    QString title = QStringLiteral("暂时无法读取状态");
    QString detail;
    if (on) {
        title = *on ? QStringLiteral("当前已开启") : QStringLiteral("当前已关闭");
        detail = *on ? QStringLiteral("此功能正在生效") : QStringLiteral("打开右侧开关即可启用");
        // Only a real reading moves the switch; otherwise it keeps its last position while hidden.
        m_switch->setOn(*on);
    } else {
        detail = UnavailableActionInfo::reason(m_model, *m_action);
    }
    m_stateRow->titleLabel()->setText(title);
    m_stateRow->detailLabel()->setText(detail);
    m_stateRow->setActive(on.value_or(false));
    m_switch->setVisible(on.has_value());
    m_stateSymbol->setVisible(!on);
    // The conditions under which the model would refuse the write.
    m_switch->setEnabled(!m_model.engine().busy() && !m_model.sceneStarting() && !m_model.busy().contains(m_action->id));
}

void ActionDetailSheet::updateInstallTitle() {
    // Any state other than missing offers a reinstall.
    const bool missing = m_model.focusInstallation().kind() == DNDInstallation::Kind::missing;
    m_install->setText(missing ? QStringLiteral("安装…") : QStringLiteral("重新安装…"));
}

void ActionDetailSheet::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Keep-awake reads on its own; an unknown id shows nothing and reads nothing.
    if (m_appeared || !m_actions) return;
    // Set before the refresh, so showing the sheet again later does not read again.
    m_appeared = true;
    // The rows follow the states as the reads arrive.
    runModelTask(m_model, m_model.refresh(false));
}

} // namespace vantermoor::ui
