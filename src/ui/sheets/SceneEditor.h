#pragma once

#include "app/model/SheetRoute.h"
#include "core/Catalog.h"
#include "core/Models.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

class CheckBox;
class ChoiceChip;
class InlineError;
class SearchInput;
class SelectionMenu;
class SettingsGroup;
class SheetActions;
class Slider;

// One item of the scene catalogue in the editor: a checkbox naming the item (13 pt medium) over
// what a scene does with it (11 pt, secondary, wrapping), and the item's target at the trailing
// end: the brightness slider with its percentage, the chips "开启" and "关闭" of a switch, or a
// caption for an action done while the scene runs. The target waits while the item is not ticked.
class SceneOptionRow : public QWidget {
    Q_OBJECT

public:
    explicit SceneOptionRow(const ActionDefinition &action, QWidget *parent = nullptr);

    const QString &id() const { return m_id; }
    CheckBox *checkBox() const { return m_box; }
    // The target control (the slider's row, the chips, the caption).
    QWidget *target() const { return m_target; }
    // Present for the brightness item only.
    Slider *slider() const { return m_slider; }
    QLabel *percentLabel() const { return m_percent; }
    // Present for a switch only.
    ChoiceChip *onChip() const { return m_on; }
    ChoiceChip *offChip() const { return m_off; }
    // The caption of another item.
    QLabel *caption() const { return m_caption; }

private:
    QString m_id;
    CheckBox *m_box;
    QWidget *m_target;
    Slider *m_slider = nullptr;
    QLabel *m_percent = nullptr;
    ChoiceChip *m_on = nullptr;
    ChoiceChip *m_off = nullptr;
    QLabel *m_caption = nullptr;
};

// The editor of a scene: its name, and the items it holds, picked from the whole scene catalogue
// (every built-in action, then the main display's brightness), each switch with its target and the
// brightness with its level. A search and a category filter narrow the catalogue; what is
// ticked stays ticked whether it shows or not. "保存场景" (also Return) builds the scene (its
// settings and its actions in catalogue order, ids outside the catalogue dropped, a new scene
// under an upper-case UUID of its own, the same for every save of this editor) and has the model
// validate and store it; the editor then closes and
// says so. A refused or failed save shows once in the editor's own error line and changes nothing
// else, so the user can correct it and save again.
class SceneEditor : public QWidget {
    Q_OBJECT

public:
    SceneEditor(AppModel &model, SheetRoute route, QWidget *parent = nullptr);

    static constexpr int catalogueHeight = 300;
    // "<p>%": the level in whole per cent, truncated (0.57 gives 56).
    static QString percent(double level);
    // The catalogue items that pass the filter, in catalogue order.
    static std::vector<ActionDefinition> matches(const QString &query, const QString &category);

    // The scene being edited; absent for a new scene.
    const std::optional<SceneDefinition> &existing() const { return m_existing; }
    QString name() const;
    const QSet<QString> &selected() const { return m_selected; }
    // The switch's target: on unless set off.
    bool target(SettingKey key) const;
    double brightness() const { return m_brightness; }
    QString query() const;
    const QString &category() const { return m_category; }
    QString error() const;
    bool canSave() const;
    // The scene a save hands to the model now.
    SceneDefinition definition() const;

    // As the row's checkbox, its chips, the slider, the category menu and "清除筛选".
    void setSelected(const QString &id, bool selected);
    void setTarget(SettingKey key, bool on);
    void setBrightness(double level);
    void setCategory(const QString &category);
    void clearFilter();
    void save();

    QLineEdit *nameField() const { return m_name; }
    SearchInput *searchInput() const { return m_search; }
    SelectionMenu *categoryMenu() const { return m_categoryMenu; }
    QLabel *countLabel() const { return m_count; }
    QWidget *catalogue() const { return m_catalogue; }
    QWidget *noMatches() const { return m_noMatches; }
    QPushButton *clearFilterButton() const { return m_clearFilter; }
    QList<SceneOptionRow *> rows() const { return m_rows; }
    SceneOptionRow *row(const QString &id) const;
    InlineError *inlineError() const { return m_error; }
    QPushButton *saveButton() const { return m_save; }
    SheetActions *actions() const { return m_actions; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *nameGroup();
    QWidget *filterBar();
    QWidget *makeCatalogue();
    void load(const SceneDefinition &scene);
    void showFilter();
    void updateState();

    AppModel &m_model;
    std::optional<SceneDefinition> m_existing;
    // The id of a new scene: an upper-case UUID.
    QString m_newID;
    QSet<QString> m_selected{QStringLiteral("awake"), QStringLiteral("desktop")};
    std::map<SettingKey, bool, RawValueOrder> m_targets;
    double m_brightness = 0.4;
    QString m_category = QStringLiteral("全部");
    bool m_saving = false;
    bool m_appeared = false;

    QLineEdit *m_name;
    SearchInput *m_search;
    SelectionMenu *m_categoryMenu;
    QLabel *m_count;
    QWidget *m_catalogue;
    QWidget *m_noMatches;
    QPushButton *m_clearFilter;
    SettingsGroup *m_group;
    QList<SceneOptionRow *> m_rows;
    InlineError *m_error;
    QPushButton *m_save;
    SheetActions *m_actions;
};

} // namespace vantermoor::ui
