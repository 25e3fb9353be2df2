#include "ui/settings/KeysView.h"

#include "app/model/AppModel.h"
#include "services/NotificationCenter.h"
#include "ui/components/IconButton.h"
#include "ui/components/InfoNote.h"
#include "ui/components/PageHeading.h"
#include "ui/components/SettingRow.h"
#include "ui/components/SettingsGroup.h"
#include "ui/controls/ShortcutRecorder.h"
#include "ui/settings/PageLayout.h"

#include <QHBoxLayout>
#include <QSet>
#include <QVBoxLayout>

namespace vantermoor::ui {

namespace {

const QString kPanel = QStringLiteral("panel");

} // namespace

KeysView::KeysView(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model) {
    QVBoxLayout *column = pageColumn(this);
    column->addWidget(new PageHeading(QStringLiteral("快捷键"), QStringLiteral("点按右侧按钮，录制你习惯的按键组合。")));

    m_rows[kPanel] = makeRow(kPanel);
    column->addWidget(pageSection(QStringLiteral("快捷面板"), {new SettingsGroup({m_rows[kPanel].row})}));

    m_favouritesGroup = new SettingsGroup();
    m_favouritesSection = pageSection(QStringLiteral("常用按钮"), {m_favouritesGroup});
    column->addWidget(m_favouritesSection);

    // The problems of the last registration, one warning each; the column is hidden while there
    // are none, so that it adds no space.
    m_notes = new QWidget();
    m_notesColumn = new QVBoxLayout(m_notes);
    m_notesColumn->setContentsMargins(0, 0, 0, 0);
    m_notesColumn->setSpacing(24);
    m_notes->hide();
    column->addWidget(m_notes);

    column->addWidget(new InfoNote(
        QStringLiteral("组合中需要包含 ⌃、⌥ 或 ⌘。按 Esc 取消录制；点按清除按钮移除快捷键。若组合被其他应用占用，会在这里提示。"),
        QStringLiteral("keyboard"), false));
    column->addStretch(1);

    followFavourites();
    preferencesAssigned();
    showErrors();
    connect(&m_model, &AppModel::preferencesAssigned, this, &KeysView::preferencesAssigned);
    connect(&m_model, &AppModel::hotkeyErrorsChanged, this, &KeysView::showErrors);
    // A recorder keeps its title while it records, so a shortcut cleared or changed meanwhile
    // would show the one from before the recording once it ends: show what is stored instead.
    connect(&NotificationCenter::defaultCenter(), &NotificationCenter::posted, this, [this](const QString &name, const QVariant &object) {
        if (name == notification::kShortcutRecordingChanged && !object.toBool()) {
            for (const auto &[key, row] : m_rows) showShortcut(key, row);
        }
    });
}

QString KeysView::name(const QString &key) {
    if (key == kPanel) return QStringLiteral("呼出快捷面板");
    const std::optional<ActionDefinition> action = AppModel::definition(key);
    return action ? action->name : key;
}

QString KeysView::shortName(const QString &key) { return key == kPanel ? QStringLiteral("面板") : name(key); }

KeysView::Row KeysView::makeRow(const QString &key) {
    Row row;
    auto *accessory = new QWidget();
    auto *controls = new QHBoxLayout(accessory);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);

    platform::Host &host = m_model.host();
    row.recorder = new ShortcutRecorder(host.keyboard(), host.systemSound(), std::nullopt, {});
    row.recorder->setFixedSize(175, 34);
    row.recorder->button()->setAccessibleName(shortName(key) + QStringLiteral("快捷键"));
    controls->addWidget(row.recorder, 0, Qt::AlignVCenter);

    row.clear = new IconButton(QStringLiteral("xmark.circle"), QStringLiteral("清除") + shortName(key) + QStringLiteral("快捷键"));
    connect(row.clear, &IconButton::clicked, this, [this, key] { clear(key); });
    controls->addWidget(row.clear, 0, Qt::AlignVCenter);

    row.row = new SettingRow(name(key), QString(), accessory);
    showShortcut(key, row);
    return row;
}

void KeysView::showShortcut(const QString &key, const Row &row) {
    const auto &hotkeys = m_model.preferences().hotkeys;
    const auto stored = hotkeys.find(key);
    const std::optional<Hotkey> current = stored == hotkeys.end() ? std::nullopt : std::optional(stored->second);
    // Replacing the callback while it runs is safe: the recording calls a copy.
    row.recorder->setShortcut(current, [this, key](const Hotkey &hotkey) { return record(key, hotkey); });
    row.clear->setEnabled(current.has_value());
}

void KeysView::preferencesAssigned() {
    followFavourites();
    for (const auto &[key, row] : m_rows) showShortcut(key, row);
}

void KeysView::followFavourites() {
    QStringList keys;
    for (const ActionDefinition &action : m_model.favorites()) {
        if (!keys.contains(action.id)) keys << action.id;
    }
    // Decided on every call: a page built without favourites has no list that changed.
    m_favouritesSection->setVisible(!keys.isEmpty());
    if (keys == m_favouriteKeys) return;
    m_favouriteKeys = keys;

    // Rows of favourites that left go (hidden at once, deleted once the current event is done:
    // the change may come from inside one of this page's own controls).
    const QSet<QString> wanted(keys.begin(), keys.end());
    for (auto entry = m_rows.begin(); entry != m_rows.end();) {
        if (entry->first == kPanel || wanted.contains(entry->first)) {
            ++entry;
            continue;
        }
        entry->second.row->hide();
        entry->second.row->deleteLater();
        entry = m_rows.erase(entry);
    }
    for (qsizetype index = 0; index < keys.size(); ++index) {
        const auto found = m_rows.find(keys[index]);
        if (found == m_rows.end()) {
            const Row row = makeRow(keys[index]);
            m_rows[keys[index]] = row;
            m_favouritesGroup->insertRow(index, row.row);
        } else {
            m_favouritesGroup->moveRow(found->second.row, index);
        }
    }
}

void KeysView::showErrors() {
    const QStringList errors = m_model.hotkeyErrors();
    if (errors == m_shownErrors) return;
    m_shownErrors = errors;
    for (InfoNote *note : std::as_const(m_warningNotes)) {
        note->hide();
        note->deleteLater();
    }
    m_warningNotes.clear();
    for (const QString &message : errors) {
        auto *note = new InfoNote(message, QStringLiteral("info.circle"), true);
        m_notesColumn->addWidget(note);
        m_warningNotes << note;
    }
    m_notes->setVisible(!errors.isEmpty());
}

bool KeysView::record(const QString &key, const Hotkey &hotkey) {
    // Every stored shortcut counts, also one kept for an action that is no longer a favourite;
    // the map is walked in ascending key order, so the key named is always the same one.
    for (const auto &[other, stored] : m_model.preferences().hotkeys) {
        if (other == key || stored.keyCode != hotkey.keyCode || stored.modifiers != hotkey.modifiers) continue;
        m_model.setBanner(QStringLiteral("已被“") + name(other) + QStringLiteral("”占用，请换一个组合"));
        return false;
    }
    Preferences preferences = m_model.preferences();
    preferences.hotkeys[key] = hotkey;
    m_model.setPreferences(std::move(preferences));
    return true;
}

void KeysView::clear(const QString &key) {
    Preferences preferences = m_model.preferences();
    if (preferences.hotkeys.erase(key) == 0) return;
    m_model.setPreferences(std::move(preferences));
}

ShortcutRecorder *KeysView::recorder(const QString &key) const {
    const auto found = m_rows.find(key);
    return found == m_rows.end() ? nullptr : found->second.recorder;
}

IconButton *KeysView::clearButton(const QString &key) const {
    const auto found = m_rows.find(key);
    return found == m_rows.end() ? nullptr : found->second.clear;
}

QStringList KeysView::keys() const { return QStringList{kPanel} + m_favouriteKeys; }

} // namespace vantermoor::ui
