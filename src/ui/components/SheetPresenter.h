#pragma once

#include "app/model/SheetRoute.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

// Makes the content of the sheet that shows a route.
using SheetFactory = std::function<QWidget *(AppModel &model, const SheetRoute &route)>;

// Places `sheet` (a window) as the Mac places a sheet: at the top of `window`, centred across it, and
// kept on the screen sideways.
void placeSheet(QWidget &sheet, const QWidget &window);

// The content a window's sheet shows until the route sheet exists: a heading naming the route, the
// feedback bar, and an action bar whose "完成" closes the sheet.
QWidget *standInRouteSheet(AppModel &model, const SheetRoute &route);

// Shows the model's sheet over one window: exactly while the model's sheet host is `host` ("panel"
// or "settings") and a route is set, the factory's content for that route as a window-modal sheet at
// the top centre of the window (a sheet wider than the window overhangs it on both sides, kept on
// the screen). Another showing (another route, or the route moved here from the other window)
// replaces the sheet; the sheet hides and comes back with its window, and stays in front of it when
// the window is brought forward.
//
// A sheet closed from outside (Escape, the window manager) closes its showing in the model (which
// clears sheetClosingBlocked), unless closing is blocked (an operation of the sheet in flight): then
// it stays and the Mac beeps. What the presenter hides itself (the host changed, the route
// replaced, the window hidden) writes nothing.
class SheetPresenter : public QObject {
    Q_OBJECT

public:
    SheetPresenter(AppModel &model, QWidget &window, QString host, SheetFactory factory);
    ~SheetPresenter() override;

    const QString &host() const { return m_host; }
    // The sheet made for the route shown now; null when none.
    QDialog *sheet() const { return m_sheet; }
    // The id of that route; empty when none.
    const QString &shownID() const { return m_shownID; }
    // Its showing in the model (AppModel::sheetInstance); 0 when none.
    quint64 shownInstance() const { return m_shownInstance; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class SheetWindow;

    void follow();
    void present();
    void dismiss();
    void place();
    // A close asked from outside the model; false when it is refused.
    bool closeFromOutside();

    AppModel &m_model;
    QPointer<QWidget> m_window;
    QString m_host;
    SheetFactory m_factory;
    QPointer<QDialog> m_sheet;
    QString m_shownID;
    quint64 m_shownInstance = 0;
};

} // namespace vantermoor::ui
