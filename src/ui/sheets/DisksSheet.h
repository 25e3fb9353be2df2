#pragma once

#include "app/model/SheetRoute.h"
#include "services/SystemGateway.h"

#include <QList>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <vector>

class QPushButton;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

class CheckBox;
class SettingsGroup;
class SheetActions;
class SheetPoll;

// The removable volumes the model lists, each with a checkbox named by the volume verbatim;
// "推出所选磁盘" ejects the ticked ones that are still listed and clears every tick at once. The
// list is read again when the sheet shows and every 2 seconds while it shows, and each read drops
// the ticks of volumes no longer listed. While the eject runs nothing can be done and the sheet
// cannot be closed.
class DisksSheet : public QWidget {
    Q_OBJECT

public:
    DisksSheet(AppModel &model, SheetRoute route, QWidget *parent = nullptr);

    static constexpr int pollMilliseconds = 2000;

    // The ticked volumes.
    const QSet<QUrl> &selected() const { return m_selected; }
    bool isEjecting() const;

    QList<CheckBox *> volumeRows() const { return m_rows; }
    SettingsGroup *volumeGroup() const { return m_group; }
    QWidget *emptyState() const { return m_empty; }
    QPushButton *ejectButton() const { return m_eject; }
    SheetActions *actions() const { return m_actions; }
    SheetPoll *poll() const { return m_poll; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *emptyCard();
    void refresh();
    void eject();
    void showVolumes();
    void rebuildRows();
    void showSelection();

    AppModel &m_model;
    QSet<QUrl> m_selected;
    std::vector<VolumeInfo> m_shown;

    SettingsGroup *m_group;
    QList<CheckBox *> m_rows;
    QWidget *m_empty;
    QPushButton *m_eject;
    SheetActions *m_actions;
    SheetPoll *m_poll;
};

} // namespace vantermoor::ui
