#include "ui/sheets/RouteSheet.h"

#include "app/model/AppModel.h"
#include "ui/components/FeedbackBar.h"
#include "ui/sheets/ActionDetailSheet.h"
#include "ui/sheets/CacheCleanupSheet.h"
#include "ui/sheets/DNDSetupSheet.h"
#include "ui/sheets/DevicesSheet.h"
#include "ui/sheets/DisksSheet.h"
#include "ui/sheets/EnergySheet.h"
#include "ui/sheets/ResolutionSheet.h"
#include "ui/sheets/RoutePanels.h"
#include "ui/sheets/SceneEditor.h"
#include "ui/sheets/TrashSheet.h"
#include "ui/style/ButtonStyles.h"
#include "ui/style/QuickStyle.h"

#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantermoor::ui {

QWidget *RouteSheet::make(AppModel &model, const SheetRoute &route) { return new RouteSheet(model, route); }

int RouteSheet::widthFor(const SheetRoute &route) { return route.kind() == SheetRoute::Case::scene ? 620 : 520; }

QWidget *RouteSheet::makeContent(AppModel &model, const SheetRoute &route) {
    using Case = SheetRoute::Case;
    switch (route.kind()) {
    case Case::detail:
        return new ActionDetailSheet(model, route);
    case Case::replaceScene:
        return new ReplaceScenePanel(model, route);
    case Case::devices:
        return new DevicesSheet(model, route);
    case Case::disks:
        return new DisksSheet(model, route);
    case Case::confirmClipboard:
        return new ClipboardPanel(model, route);
    case Case::cleanPermission:
        return new PermissionPanel(model, route);
    case Case::help:
        return new HelpPanel(model, route);
    case Case::focusInstall:
        return new DNDSetupSheet(model, route);
    case Case::scene:
        return new SceneEditor(model, route);
    case Case::trash:
        return new TrashSheet(model, route);
    case Case::caches:
        return new CacheCleanupSheet(model, route);
    case Case::energy:
        return new EnergySheet(model, route);
    case Case::resolution:
        return new ResolutionSheet(model, route);
    }
    return nullptr;
}

RouteSheet::RouteSheet(AppModel &model, SheetRoute route, QWidget *parent)
    : RouteSheet(model, route, Framed{makeContent(model, route)}, parent) {}

RouteSheet *RouteSheet::framing(AppModel &model, const SheetRoute &route, QWidget *content) {
    return new RouteSheet(model, route, Framed{content}, nullptr);
}

RouteSheet::RouteSheet(AppModel &model, SheetRoute route, Framed content, QWidget *parent)
    : QWidget(parent), m_route(std::move(route)), m_content(content.content) {
    setFont(QuickStyle::font(13));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    if (m_content) column->addWidget(m_content);
    m_feedback = new FeedbackBar(model);
    column->addWidget(m_feedback);
    column->addStretch(1);
    // Without a line to show, the bar goes with the space above it.
    const auto showFeedback = [this, &model] { m_feedback->setVisible(!model.banner().isEmpty() || !model.toast().isEmpty()); };
    connect(&model, &AppModel::bannerChanged, this, showFeedback);
    connect(&model, &AppModel::toastChanged, this, showFeedback);
    showFeedback();

    setFixedWidth(widthFor(m_route));
    followContent();
}

RouteSheet::~RouteSheet() { delete m_content.data(); }

bool RouteSheet::event(QEvent *event) {
    // The layout has taken the content's new measures by now. Showing polishes the content first,
    // which may change its measures without a request of its own.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) followContent();
    return handled;
}

void RouteSheet::followContent() {
    RoundedActionButtonStyle::offerToButtons(this, false);
    // Return answers the default button of the sheet's bar alone, also when the sheet is a dialog
    // and a button of a row added since has the focus.
    for (QPushButton *button : findChildren<QPushButton *>()) button->setAutoDefault(false);
    QLayout *column = layout();
    // Wrapped text asks for its lines at this width; its minimum would be its lines at the
    // narrowest width.
    const int needed = column->hasHeightForWidth() ? column->totalHeightForWidth(width()) : column->totalSizeHint().height();
    if (needed != minimumHeight() || needed != maximumHeight()) setFixedHeight(needed);
}

void RouteSheet::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), QuickStyle::canvas(palette()));
}

} // namespace vantermoor::ui
