/*
 * Builds the update section from the controller's published values and keeps it in step with them.
 * The constructor creates the controls, lays them out with the note, fills them once through
 * follow and then connects follow to four change signals. Because follow rewrites every control,
 * any one signal refreshes all of them.
 */
#include "ui/settings/UpdateSettingsView.h"

#include "app/AppUpdateController.h"
#include "ui/components/SettingRow.h"
#include "ui/components/SettingsGroup.h"
#include "ui/components/Switch.h"
#include "ui/components/Text.h"
#include "ui/settings/PageLayout.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantermoor::ui {

UpdateSettingsView::UpdateSettingsView(AppUpdateController &updater, QWidget *parent) : QWidget(parent), m_updater(updater) {
    m_check = new QPushButton(QStringLiteral("检查更新…"));
    m_check->setObjectName(QStringLiteral("checkForUpdates"));
    connect(m_check, &QPushButton::clicked, &m_updater, &AppUpdateController::checkForUpdates);
    m_status = new SettingRow(QStringLiteral("检查新版本"), m_updater.statusText(), m_check);

    m_automatic = new Switch(QStringLiteral("每天自动检查更新"));
    m_automatic->setObjectName(QStringLiteral("automaticallyCheckForUpdates"));
    // A click only asks for a value. The switch moves only when it is set from the controller, so
    // a request the controller does not take leaves the switch where it was.
    connect(m_automatic, &Switch::toggleRequested, this, [this](bool wanted) {
        m_updater.setAutomaticallyChecksForUpdates(wanted);
        // What the controller holds now, whether or not it announced a change.
        m_automatic->setOn(m_updater.automaticallyChecksForUpdates());
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(sectionTitle(QStringLiteral("软件更新")));
    column->addWidget(new SettingsGroup({
        m_status,
        new SettingRow(QStringLiteral("每天自动检查更新"), QStringLiteral("发现新版后提醒你，安装前由你确认。"), m_automatic),
    }));
    column->addWidget(makeText(QStringLiteral("检查更新会连接木桥官网，不会上传收藏、场景或快捷键。"), QuickStyle::font(11), Tone::secondary,
                               TextOption::wraps));

    // This is the first fill. Without it, the button and the switch would keep their default
    // states until the controller next changed.
    follow();
    for (const auto signal : {&AppUpdateController::availableChanged, &AppUpdateController::canCheckForUpdatesChanged,
                              &AppUpdateController::automaticallyChecksForUpdatesChanged, &AppUpdateController::statusTextChanged}) {
        connect(&m_updater, signal, this, &UpdateSettingsView::follow);
    }
}

void UpdateSettingsView::follow() {
    m_status->detailLabel()->setText(m_updater.statusText());
    m_check->setEnabled(m_updater.canCheckForUpdates());
    m_automatic->setOn(m_updater.automaticallyChecksForUpdates());
    // The switch is gated on the updater being available, not on canCheckForUpdates. So it stays
    // editable while a check cannot start.
    m_automatic->setEnabled(m_updater.available());
}

} // namespace vantermoor::ui
