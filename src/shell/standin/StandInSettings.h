#pragma once

#include "shell/ViewFactories.h"

#include <QWidget>

#include <vector>

class QLabel;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {
class PageHeading;
class SheetPresenter;
}

namespace vantermoor::standin {


// The settings window's content until its finished view lands: a sidebar of the two page groups,
// and the page's heading with the feedback bar; it carries the sheet presenter for "settings". It follows the model's page and reports the
// page's title through updateWindowTitle when shown and on every page change.
class StandInSettings final : public QWidget {
    Q_OBJECT

public:
    StandInSettings(AppModel &model, std::vector<SettingsPage> workspace, std::vector<SettingsPage> settings, QWidget *parent = nullptr);

    ui::SheetPresenter &presenter() const { return *m_presenter; }
    // The title of the model's page ("按钮管理" for an id in neither list).
    QString pageTitle() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void pageChanged();

    AppModel &m_model;
    std::vector<SettingsPage> m_pages;
    ui::SheetPresenter *m_presenter;
    QWidget *m_detail;
    QWidget *m_heading = nullptr;
};

} // namespace vantermoor::standin
