#pragma once

#include "ui/components/SheetPresenter.h"
#include "ui/settings/SettingsPages.h"
#include "ui/sheets/RouteSheet.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QScrollArea;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

class FeedbackBar;
class OverlayScrollArea;
class SettingsSidebar;

// The whole content of the settings window (the window is the shell's): the sidebar, exactly
// 210 pt wide, listing the pages of `workspace` and `settings`; a hairline; and the detail area on
// the window background, where the page of `AppModel::page` scrolls above the feedback bar. It is at
// least 860 × 600 pt, draws its text in the 13 pt system font, offers every button that chose no
// style (on every page, rows and pages made later too) the plain rounded style, and carries the sheet
// presenter for the host "settings".
//
// The page view is made anew, scrolled to its top, only when the page id changes; a page the
// table does not know shows the button management page. The page sits in a block padded by 24 pt and
// at most 920 pt wide for "buttons" and "scenes", 740 pt for the others (the padding included),
// centred at the top of the area.
//
// Choosing a row sets the model's page, then clears the library's search and sets its category to
// "全部"; a gesture that would leave no row selected changes nothing and the page's row is selected
// again; a page without a row selects none. The window's title follows through the model's
// updateWindowTitle: with the page's title each time the root shows and after each page change.
class SettingsRoot : public QWidget {
    Q_OBJECT

public:
    SettingsRoot(AppModel &model, std::vector<SettingsPage> workspace, std::vector<SettingsPage> settings,
                 SheetFactory sheets = RouteSheet::make, QWidget *parent = nullptr);

    static constexpr int minimumWidth = 860;
    static constexpr int minimumHeight = 600;
    static constexpr int pagePadding = 24;

    // The title of the page shown: its row's title, "按钮管理" when no row has its id.
    QString title() const;
    // What choosing a page's row does (a row of the sidebar, or anyone acting for one).
    void choosePage(const QString &id);

    SettingsSidebar *sidebar() const { return m_sidebar; }
    OverlayScrollArea *scrollArea() const { return m_scroll; }
    // The page view shown.
    QWidget *page() const { return m_page; }
    FeedbackBar *feedbackBar() const { return m_feedback; }
    SheetPresenter &presenter() const { return *m_presenter; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    class PageLayout;

    void followPage();
    void reportTitle();

    AppModel &m_model;
    std::vector<SettingsPage> m_workspace;
    std::vector<SettingsPage> m_settings;
    SettingsSidebar *m_sidebar;
    OverlayScrollArea *m_scroll;
    QWidget *m_frame;
    PageLayout *m_pageLayout;
    QPointer<QWidget> m_page;
    QString m_pageID;
    FeedbackBar *m_feedback;
    SheetPresenter *m_presenter;
};

} // namespace vantermoor::ui
