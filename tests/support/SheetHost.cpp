#include "support/SheetHost.h"

#include "app/model/AppModel.h"
#include "ui/sheets/RouteSheet.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace vantermoor::testing {

SheetHost::SheetHost(AppModel &model, QString host, QWidget *parent) : QWidget(parent), m_model(model), m_host(std::move(host)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window is exactly as large as the sheet.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(&model, &AppModel::sheetChanged, this, &SheetHost::follow);
    connect(&model, &AppModel::sheetHostChanged, this, &SheetHost::follow);
    follow();
}

void SheetHost::follow() {
    const std::optional<SheetRoute> route = m_model.sheetHost() == m_host ? m_model.sheet() : std::nullopt;
    if (m_sheet && route && m_sheet->route().id() == route->id()) return;
    if (m_sheet) {
        // Possibly inside a signal of the old sheet: it goes once that is over.
        m_sheet->hide();
        m_sheet->deleteLater();
        m_sheet = nullptr;
    }
    if (!route) {
        hide();
        return;
    }
    m_sheet = new ui::RouteSheet(m_model, *route);
    ++m_made;
    layout()->addWidget(m_sheet);
    show();
}

void SheetHost::closeEvent(QCloseEvent *event) {
    // The window stays; only the sheet in it closes, unless an operation of it is in flight.
    event->ignore();
    if (!m_sheet) return;
    if (m_model.sheetClosingBlocked()) {
        m_model.host().systemSound().beep();
        return;
    }
    m_model.setSheet(std::nullopt);
}

} // namespace vantermoor::testing
