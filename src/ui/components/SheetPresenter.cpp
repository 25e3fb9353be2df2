#include "ui/components/SheetPresenter.h"

#include "app/model/AppModel.h"
#include "ui/components/FeedbackBar.h"
#include "ui/components/SheetActions.h"
#include "ui/components/SheetHeading.h"
#include "ui/components/SheetSurface.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace vantermoor::ui {

QWidget *standInRouteSheet(AppModel &model, const SheetRoute &route) {
    auto *sheet = new QWidget();
    sheet->setFixedWidth(520);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(new SheetHeading(route.id(), QStringLiteral("info.circle")));
    column->addWidget(new FeedbackBar(model));
    column->addWidget(new SheetActions(model, QStringLiteral("完成")));
    return sheet;
}

// The sheet's window. Closing it from outside (Escape, the window manager) asks the presenter,
// which refuses while closing is blocked.
class SheetPresenter::SheetWindow : public QDialog {
public:
    SheetWindow(SheetPresenter &presenter, QWidget *window) : QDialog(window, Qt::Sheet | Qt::FramelessWindowHint), m_presenter(&presenter) {
        setWindowModality(Qt::WindowModal);
        // A sheet is part of its window and floats at its level: the panel floats above ordinary
        // windows, and a sheet of its own must not open beneath it.
        // (The host may raise the level on the window's platform window rather than on the widget.)
        const QWindow *handle = window ? window->windowHandle() : nullptr;
        if ((window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) || (handle && handle->flags().testFlag(Qt::WindowStaysOnTopHint))) {
            setWindowFlag(Qt::WindowStaysOnTopHint, true);
        }
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSizeConstraint(QLayout::SetFixedSize);
    }

    // Escape, and the window manager's close (which QDialog turns into a reject).
    void reject() override {
        if (m_presenter && !m_presenter->closeFromOutside()) return;
        QDialog::reject();
    }

private:
    QPointer<SheetPresenter> m_presenter;
};

SheetPresenter::SheetPresenter(AppModel &model, QWidget &window, QString host, SheetFactory factory)
    : QObject(&window), m_model(model), m_window(&window), m_host(std::move(host)), m_factory(std::move(factory)) {
    // Route, window and showing change in one step, announced once: the presenter never sees a
    // route on its way to another window.
    connect(&model, &AppModel::sheetChanged, this, &SheetPresenter::follow);
    window.installEventFilter(this);
    follow();
}

SheetPresenter::~SheetPresenter() {
    if (m_sheet) {
        m_sheet->hide();
        m_sheet->deleteLater();
    }
}

void SheetPresenter::follow() {
    const SheetShowing &showing = m_model.sheetShowing();
    const bool shownHere = showing.route && showing.host == m_host;
    if (shownHere && m_sheet && m_shownInstance == showing.instance) return;
    // The keyboard stays with this window: a new sheet takes it from the window or from the sheet
    // it replaces, and the window takes it back from a sheet that closes.
    QWidget *active = QApplication::activeWindow();
    const bool keyboardHere = active && m_window && (active == m_window->window() || active == m_sheet);
    dismiss();
    if (shownHere) present();
    if (!keyboardHere) return;
    if (m_sheet && m_sheet->isVisible()) {
        m_sheet->activateWindow();
    } else if (m_window && m_window->window()->isVisible()) {
        m_window->window()->activateWindow();
    }
}

void SheetPresenter::present() {
    const SheetRoute route = *m_model.sheet();
    auto *sheet = new SheetWindow(*this, m_window ? m_window->window() : nullptr);
    // Made while the model shows this showing, so that what the content reads of it is its own.
    sheet->layout()->addWidget(new SheetSurface(m_factory ? m_factory(m_model, route) : standInRouteSheet(m_model, route)));
    m_sheet = sheet;
    m_shownID = route.id();
    m_shownInstance = m_model.sheetInstance();
    // Shown with its window: a sheet made while the window is hidden waits for it.
    if (m_window && m_window->window()->isVisible()) {
        place();
        sheet->show();
    }
}

void SheetPresenter::dismiss() {
    if (!m_sheet) return;
    QDialog *sheet = m_sheet;
    m_sheet = nullptr;
    m_shownID.clear();
    m_shownInstance = 0;
    // Hidden, not closed: a hide of the presenter's own writes nothing. Deleted later, since the
    // sheet may be closed from inside one of its own signals.
    sheet->hide();
    sheet->deleteLater();
}

void placeSheet(QWidget &sheet, const QWidget &window) {
    sheet.adjustSize();
    const QRect frame = window.geometry();
    const QSize size = sheet.size();
    int x = frame.left() + (frame.width() - size.width()) / 2;
    if (QScreen *screen = window.screen()) {
        const QRect available = screen->availableGeometry();
        x = std::clamp(x, available.left(), std::max(available.left(), available.right() + 1 - size.width()));
    }
    sheet.move(x, frame.top());
}

void SheetPresenter::place() {
    if (!m_sheet || !m_window) return;
    placeSheet(*m_sheet, *m_window->window());
}

bool SheetPresenter::closeFromOutside() {
    if (m_model.sheetClosingBlocked()) {
        // An operation of the sheet is in flight: the sheet stays.
        m_model.host().systemSound().beep();
        return false;
    }
    // Only the showing this presenter shows; closing it also ends its block.
    m_model.closeSheet(m_shownInstance);
    return true;
}

bool SheetPresenter::eventFilter(QObject *watched, QEvent *event) {
    if (!m_window) return QObject::eventFilter(watched, event);
    QWidget *top = m_window->window();
    if (watched == m_window && event->type() == QEvent::Show && top != m_window) {
        // The window the content sits in: the sheet follows where it moves.
        top->removeEventFilter(this);
        top->installEventFilter(this);
    }
    if ((watched == m_window || watched == top) && m_sheet) {
        switch (event->type()) {
        case QEvent::Hide:
            m_sheet->hide();
            break;
        case QEvent::Show:
            place();
            m_sheet->show();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (watched == top && m_sheet->isVisible()) place();
            break;
        // A sheet is part of its window: the window brought forward brings its sheet with it, in
        // front of it, and the window made key gives the keyboard to its sheet (the window itself
        // takes no input while the sheet shows).
        case QEvent::ZOrderChange:
            if (watched == top && m_sheet->isVisible()) m_sheet->raise();
            break;
        case QEvent::WindowActivate:
            if (watched == top && m_sheet->isVisible()) m_sheet->activateWindow();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vantermoor::ui
