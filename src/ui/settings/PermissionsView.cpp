/*
 * Builds the permissions page and keeps its accessibility row in step with the system's trust. The
 * constructor reads the trust once, builds three rows whose buttons hand the model either a
 * privacy pane name or the devices sheet route, and adds the compatibility notes under them.
 * readTrust then reads the trust again and rewrites the row's detail each time the page is shown
 * and each time the application becomes active.
 */
#include "ui/settings/PermissionsView.h"

#include "app/model/AppModel.h"
#include "ui/components/InfoNote.h"
#include "ui/components/PageHeading.h"
#include "ui/components/SettingRow.h"
#include "ui/components/SettingsGroup.h"
#include "ui/settings/PageLayout.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantermoor::ui {

namespace {

// The row's detail text is the allowed or not-yet-allowed state joined to a fixed purpose, so the
// constructor and readTrust produce the same wording.
QString accessibilityDetail(bool allowed) {
    return (allowed ? QStringLiteral("已允许") : QStringLiteral("尚未允许")) + QStringLiteral(" · 用于屏幕清洁与键盘锁定");
}

} // namespace

PermissionsView::PermissionsView(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model) {
    // The trust is read before the row is made, because the row's first detail text is built from
    // m_allowed.
    m_allowed = m_model.host().accessibility().isTrusted();

    QVBoxLayout *column = pageColumn(this);
    column->addWidget(new PageHeading(QStringLiteral("权限与兼容"), QStringLiteral("仅在使用相关功能时请求访问，你可以随时调整。")));

    m_accessibilityButton = new QPushButton(QStringLiteral("系统设置…"));
    m_automationButton = new QPushButton(QStringLiteral("系统设置…"));
    m_devicesButton = new QPushButton(QStringLiteral("选择设备…"));
    m_accessibility = new SettingRow(QStringLiteral("辅助功能"), accessibilityDetail(m_allowed), m_accessibilityButton);
    connect(m_accessibilityButton, &QPushButton::clicked, this, [this] { m_model.privacy(QStringLiteral("Privacy_Accessibility")); });
    connect(m_automationButton, &QPushButton::clicked, this, [this] { m_model.privacy(QStringLiteral("Privacy_Automation")); });
    connect(m_devicesButton, &QPushButton::clicked, this, [this] { m_model.present(SheetRoute::devices()); });
    column->addWidget(new SettingsGroup({
        m_accessibility,
        new SettingRow(QStringLiteral("自动化"), QStringLiteral("深色模式、Dock 和音乐控制在首次操作时按需请求"), m_automationButton),
        new SettingRow(QStringLiteral("蓝牙"), QStringLiteral("读取或连接已配对设备时按需访问"), m_devicesButton),
    }));

    column->addWidget(pageSection(
        QStringLiteral("系统兼容性"),
        {new InfoNote(QStringLiteral("夜览、原彩与能耗模式按设备实际能力开放。场景亮度只控制支持的主显示器。分辨率预览在 15 秒内未确认会恢复原设置。"),
                      QStringLiteral("info.circle"), false),
         new InfoNote(QStringLiteral("麦克风静音控制当前输入设备，不能代替硬件断麦。屏幕清洁与键盘锁定可长按 Esc 三秒或点击退出。"),
                      QStringLiteral("hand.raised"), false)}));
    column->addStretch(1);

    // Coming back from System Settings makes the application active again.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) readTrust();
    });
}

void PermissionsView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    readTrust();
}

// m_allowed changes only here and in the constructor, so accessibilityAllowed reports the latest
// read, not a live query.
void PermissionsView::readTrust() {
    m_allowed = m_model.host().accessibility().isTrusted();
    m_accessibility->detailLabel()->setText(accessibilityDetail(m_allowed));
}

} // namespace vantermoor::ui
