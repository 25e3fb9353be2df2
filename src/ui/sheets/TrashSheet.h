#pragma once

#include "app/model/SheetRoute.h"
#include "services/CleanupService.h"

#include <QWidget>

class QPushButton;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

class CheckBox;
class ProgressIndicator;
class SheetActions;

// The reviewed emptying of the Trash: a look at the Trash first ("查看废纸篓…" opens the user's
// Trash folder), an explicit tick, then "永久清空", which has the Finder empty the Trash for good
// through the command runner. While the Finder works only "查看废纸篓…" answers: the tick, the
// button and every way of closing the sheet wait. Success closes the sheet and says so; a failure
// (automation not allowed, the script failing, the time-out) goes to the banner with the runner's
// sentence, the sheet staying open with the tick kept, for another try or a cancel.
class TrashSheet : public QWidget {
    Q_OBJECT

public:
    // `timeout`: how long the Finder may take, in seconds.
    TrashSheet(AppModel &model, SheetRoute route, double timeout = CleanupService::kEmptyTrashTimeout, QWidget *parent = nullptr);

    bool isConfirmed() const;
    bool isWorking() const { return m_working; }

    QPushButton *showTrashButton() const { return m_show; }
    CheckBox *confirmBox() const { return m_confirm; }
    QPushButton *emptyButton() const { return m_empty; }
    ProgressIndicator *spinner() const { return m_spinner; }
    SheetActions *actions() const { return m_actions; }

private:
    void showTrash();
    void empty();
    void updateState();

    AppModel &m_model;
    double m_timeout;
    bool m_working = false;

    QPushButton *m_show;
    CheckBox *m_confirm;
    QPushButton *m_empty;
    ProgressIndicator *m_spinner;
    SheetActions *m_actions;
};

} // namespace vantermoor::ui
