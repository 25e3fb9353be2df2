/*
 * Supplies three pieces that sheets and the panel share. StandInFeedback shows the model's banner
 * and toast, each row hidden while its text is empty. StandInSheet lays out a fixed 520-wide sheet
 * with the route's id as heading, the feedback bar and a "完成" action. StandInSheetPresenter
 * follows the model's sheet and sheet host. When the host matches its own, it shows a window-modal
 * sheet dialog over its root's window; when the dialog is rejected, it clears the model's sheet.
 */
#include "shell/standin/StandInSheet.h"

#include "app/model/AppModel.h"
#include "shell/ViewFactories.h"
#include "ui/components/IconButton.h"
#include "ui/components/SheetActions.h"
#include "ui/components/SheetHeading.h"
#include "ui/components/Text.h"
#include "ui/style/QuickStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vantermoor::standin {

using namespace vantermoor::ui;

StandInFeedback::StandInFeedback(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_bannerRow = new QWidget(this);
    auto *banner = new QHBoxLayout(m_bannerRow);
    banner->setContentsMargins(10, 10, 10, 10);
    auto *bannerText = makeText(QString(), QuickStyle::font(12), Tone::primary, TextOption::wraps | TextOption::selectable);
    bannerText->setObjectName(QStringLiteral("banner"));
    auto *close = new IconButton(QStringLiteral("xmark"), QStringLiteral("关闭提示"));
    // Closing only clears the model's banner. The row hides through the bannerChanged signal and
    // refresh.
    QObject::connect(close, &QAbstractButton::clicked, this, [this] { m_model.setBanner(QString()); });
    banner->addWidget(bannerText, 1);
    banner->addWidget(close, 0, Qt::AlignTop);
    column->addWidget(m_bannerRow);

    m_toastRow = new QWidget(this);
    auto *toast = new QHBoxLayout(m_toastRow);
    toast->setContentsMargins(14, 10, 14, 10);
    auto *toastText = makeText(QString(), QuickStyle::font(12), Tone::primary, TextOption::wraps);
    toastText->setObjectName(QStringLiteral("toast"));
    toast->addWidget(toastText, 1);
    column->addWidget(m_toastRow);

    connect(&model, &AppModel::bannerChanged, this, &StandInFeedback::refresh);
    connect(&model, &AppModel::toastChanged, this, &StandInFeedback::refresh);
    refresh();
}

void StandInFeedback::refresh() {
    // The labels are found by the object names given in the constructor.
    m_bannerRow->findChild<QLabel *>(QStringLiteral("banner"))->setText(m_model.banner());
    m_toastRow->findChild<QLabel *>(QStringLiteral("toast"))->setText(m_model.toast());
    // Each row is hidden while its text is empty, so an empty banner and toast take no height.
    m_bannerRow->setVisible(!m_model.banner().isEmpty());
    m_toastRow->setVisible(!m_model.toast().isEmpty());
}

StandInSheet::StandInSheet(AppModel &model, const SheetRoute &route, QWidget *parent) : QWidget(parent) {
    setFixedWidth(520);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(new SheetHeading(route.id(), QStringLiteral("info.circle"), QStringLiteral("这个表单即将完成。")));
    column->addWidget(new StandInFeedback(model));
    column->addWidget(new SheetActions(model, QStringLiteral("完成")));
}

StandInSheetPresenter::StandInSheetPresenter(AppModel &model, QString host, QWidget &root)
    : QObject(&root), m_model(model), m_host(std::move(host)), m_root(root) {
    connect(&model, &AppModel::sheetChanged, this, &StandInSheetPresenter::follow);
    connect(&model, &AppModel::sheetHostChanged, this, &StandInSheetPresenter::follow);
}

void StandInSheetPresenter::dismiss() {
    if (!m_sheet) return;
    // m_sheet is cleared before the dialog is hidden. A signal raised by hiding then sees no
    // current sheet.
    QDialog *sheet = m_sheet;
    m_sheet = nullptr;
    m_shownID.clear();
    sheet->hide();
    // Later: the sheet may be closed from inside one of its own signals.
    sheet->deleteLater();
}

void StandInSheetPresenter::follow() {
    const auto &route = m_model.sheet();
    // No route, or a route meant for another host, removes any sheet this presenter shows. For
    // example, a "panel" presenter dismisses its sheet when the host becomes "settings".
    if (!route || m_model.sheetHost() != m_host) {
        dismiss();
        return;
    }
    // The same route id already shown keeps the open dialog. A different id replaces it.
    if (m_sheet && m_shownID == route->id()) return;
    dismiss();
    // Parented to the top-level window that holds the root, so the sheet attaches to the panel or
    // the settings window.
    auto *sheet = new QDialog(m_root.window(), Qt::Sheet);
    // WA_WindowPropagation lets the parent's palette and font reach the dialog.
    sheet->setAttribute(Qt::WA_WindowPropagation);
    sheet->setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeRouteSheet(m_model, *route));
    m_sheet = sheet;
    m_shownID = route->id();
    // Dismissed through the window: the model's sheet goes too.
    connect(sheet, &QDialog::rejected, this, [this, sheet] {
        // A rejection from a dialog that has since been replaced is ignored, so it cannot clear
        // the model's newer sheet.
        if (m_sheet != sheet) return;
        m_model.setSheet(std::nullopt);
    });
    sheet->show();
}

} // namespace vantermoor::standin
