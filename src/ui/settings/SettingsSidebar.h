#pragma once

#include "ui/settings/SettingsPages.h"

#include <QListView>
#include <QWidget>

#include <vector>

class QLabel;
class QStandardItemModel;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

class ApplicationIcon;

// The settings window's page list: a list of two sections with their fixed headers, "工作空间" and
// "偏好设置", one row per page (its symbol in an 18 pt box, its title, and on the "buttons" row the
// number of favourites). Rows are at least 32 pt high. The selected row is a rounded inset bar: the
// accent colour with white text while the list has the keyboard focus in the active window, a
// neutral grey otherwise. Arrow keys move between the rows, passing over the headers; assistive
// tools read each row by its title.
class SettingsPageList : public QListView {
    Q_OBJECT

public:
    SettingsPageList(const std::vector<SettingsPage> &workspace, const std::vector<SettingsPage> &settings, QWidget *parent = nullptr);

    static constexpr int rowMinimumHeight = 32;
    static constexpr int symbolBox = 18;

    // The data of a row.
    enum Role { idRole = Qt::UserRole + 1, symbolRole, headerRole, badgeRole };

    // Selects the page's row without telling anyone; an id without a row selects none.
    void showPage(const QString &id);
    // The page whose row is selected; empty when none is.
    QString selectedPage() const;
    // The row of a page (invalid when it has none), and the count shown on the "buttons" row.
    QModelIndex indexOf(const QString &id) const;
    void setBadge(const QString &id, int count);
    QString badge(const QString &id) const;
    // Whether the selection is drawn in the accent colour now.
    bool selectionEmphasized() const;

signals:
    // The user chose the page's row.
    void pageChosen(const QString &id);
    // The user's gesture left no row selected.
    void deselected();

protected:
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class Delegate;
    QStandardItemModel *m_rows;
    bool m_showing = false;
};

// The settings window's sidebar, exactly 210 pt wide on the sidebar material: the application's
// icon, its name and "Mac 快捷工具" at the top, the page list, and the version at the foot
// ("版本 " and the bundle's version, read again each time the sidebar shows).
class SettingsSidebar : public QWidget {
    Q_OBJECT

public:
    SettingsSidebar(AppModel &model, const std::vector<SettingsPage> &workspace, const std::vector<SettingsPage> &settings,
                    QWidget *parent = nullptr);

    static constexpr int sidebarWidth = 210;

    SettingsPageList *list() const { return m_list; }
    ApplicationIcon *icon() const { return m_icon; }
    QLabel *version() const { return m_version; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void followFavorites();

    AppModel &m_model;
    ApplicationIcon *m_icon;
    SettingsPageList *m_list;
    QLabel *m_version;
};

} // namespace vantermoor::ui
