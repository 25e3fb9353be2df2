#pragma once

#include "core/Models.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <map>

class QVBoxLayout;

namespace vantermoor {

class AppModel;
class ShortcutRecorder;

namespace ui {

class IconButton;
class InfoNote;
class SettingRow;
class SettingsGroup;

// The settings page "keys": the global shortcut of the panel and of each favourite button, each
// recorded with a shortcut recorder and removed with its clear button, above the problems the
// last registration reported and a note on how recording works.
//
// The rows are kept by key and updated in place when the preferences change: a recorder is never
// replaced while a recording may be running in it (the new shortcut is assigned from inside its
// own recording). A favourite that goes takes its row with it; its shortcut stays stored and still
// counts when another combination is checked for conflicts.
class KeysView : public QWidget {
    Q_OBJECT

public:
    explicit KeysView(AppModel &model, QWidget *parent = nullptr);

    // The name of a shortcut's key in row titles and banners ("呼出快捷面板" for "panel", else the
    // built-in action's name, else the key itself), and the short name of accessibility labels and
    // the clear button ("面板" for "panel", else the same).
    static QString name(const QString &key);
    static QString shortName(const QString &key);

    // The recording rule: a combination (key code and modifiers) stored for another key is refused
    // with a banner naming that key; any other is stored for `key`. True when stored.
    bool record(const QString &key, const Hotkey &hotkey);

    // The controls of the row of `key`; null when the page shows no row for it.
    ShortcutRecorder *recorder(const QString &key) const;
    IconButton *clearButton(const QString &key) const;
    // The keys of the rows shown, the panel first, then the favourites in their order.
    QStringList keys() const;
    QWidget *favouritesSection() const { return m_favouritesSection; }
    const QList<InfoNote *> &warningNotes() const { return m_warningNotes; }

private:
    struct Row {
        SettingRow *row = nullptr;
        ShortcutRecorder *recorder = nullptr;
        IconButton *clear = nullptr;
    };

    Row makeRow(const QString &key);
    void preferencesAssigned();
    void showShortcut(const QString &key, const Row &row);
    void followFavourites();
    void showErrors();
    void clear(const QString &key);

    AppModel &m_model;
    std::map<QString, Row> m_rows;
    QStringList m_favouriteKeys;
    SettingsGroup *m_favouritesGroup;
    QWidget *m_favouritesSection;
    QWidget *m_notes;
    QVBoxLayout *m_notesColumn;
    QStringList m_shownErrors;
    QList<InfoNote *> m_warningNotes;
};

} // namespace ui

} // namespace vantermoor
