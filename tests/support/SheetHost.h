#pragma once

#include "ui/sheets/RouteSheet.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace vantermoor {
class AppModel;
}

namespace vantermoor::testing {

// A window standing for the one that presents the model's sheets (the panel or the settings
// window, by `host`): it shows a RouteSheet for the model's sheet while the model's sheet host is
// this one, replaces it by a new one when a route with another id comes (the old one hidden at
// once and deleted once the event is over), and hides when the sheet goes. Closing it is the close
// command: it closes the sheet, or only beeps while the sheet blocks closing. Its size is the
// sheet's, following it as the sheet grows and shrinks.
class SheetHost : public QWidget {
    Q_OBJECT

public:
    explicit SheetHost(AppModel &model, QString host = QStringLiteral("settings"), QWidget *parent = nullptr);

    // The sheet on show; null while none shows.
    ui::RouteSheet *sheet() const { return m_sheet; }
    // How many sheets it has made so far.
    int sheetsMade() const { return m_made; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void follow();

    AppModel &m_model;
    QString m_host;
    QPointer<ui::RouteSheet> m_sheet;
    int m_made = 0;
};

} // namespace vantermoor::testing
