#pragma once

// Stand-ins for the sheet presenter and the route sheet, and the feedback bar they and the other
// stand-ins show: small, working, and replaced by the finished views (see ViewFactories.h).

#include "app/model/SheetRoute.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace vantermoor {
class AppModel;
}

namespace vantermoor::standin {

// The model's banner (with its close button "关闭提示") and toast, each shown only while set.
class StandInFeedback final : public QWidget {
    Q_OBJECT

public:
    explicit StandInFeedback(AppModel &model, QWidget *parent = nullptr);

private:
    void refresh();

    AppModel &m_model;
    QWidget *m_bannerRow;
    QWidget *m_toastRow;
};

// The heading with the route's id, the feedback bar and the action bar whose "完成" closes it.
class StandInSheet final : public QWidget {
    Q_OBJECT

public:
    StandInSheet(AppModel &model, const SheetRoute &route, QWidget *parent = nullptr);
};

// Shows the model's sheet as a window-modal sheet of `root`'s window while the model's sheet
// host is `host`; a sheet dismissed through the window (Escape, its close button) clears the
// model's sheet.
class StandInSheetPresenter final : public QObject {
    Q_OBJECT

public:
    StandInSheetPresenter(AppModel &model, QString host, QWidget &root);

    // The sheet shown now; null when none.
    QDialog *sheet() const { return m_sheet; }

private:
    void follow();
    void dismiss();

    AppModel &m_model;
    QString m_host;
    QWidget &m_root;
    QPointer<QDialog> m_sheet;
    QString m_shownID;
};

} // namespace vantermoor::standin
