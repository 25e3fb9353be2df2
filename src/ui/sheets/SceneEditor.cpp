/*
 * Builds the sheet that creates or edits one scene: a name field, a search and category filter
 * over a scrollable catalogue of option rows, a count of ticked items, an error line and a save
 * button. The editor's state is held in the ticked ids, the switch targets, the brightness level
 * and the category. Every control feeds a setter, and each setter ends in updateState, which
 * writes that state back onto every row and the save button. showFilter only decides which rows
 * show. save hands definition() to the model through runSheetOperation, and m_saving keeps a
 * second save from starting until the first has ended.
 */
#include "ui/sheets/SceneEditor.h"

#include "app/model/AppModel.h"
#include "core/Error.h"
#include "core/Numbers.h"
#include "ui/components/CheckBox.h"
#include "ui/components/ChoiceChip.h"
#include "ui/components/InlineError.h"
#include "ui/components/SearchInput.h"
#include "ui/components/SelectionMenu.h"
#include "ui/components/SettingRow.h"
#include "ui/components/SettingsGroup.h"
#include "ui/components/SheetActions.h"
#include "ui/components/SheetHeading.h"
#include "ui/components/Slider.h"
#include "ui/components/SymbolImage.h"
#include "ui/components/Text.h"
#include "ui/panel/PanelActions.h"
#include "ui/sheets/SheetOperation.h"
#include "ui/sheets/SheetSupport.h"
#include "ui/style/FocusRing.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Shapes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>

namespace vantermoor::ui {

namespace {

// The category value that lets every item through the filter; it equals the initial m_category.
const QString kAll = QStringLiteral("全部");
const QString kBrightness = QStringLiteral("brightness");

// The name's field: borderless text on a faint rounded box, 9 pt inside it.
class NameField : public QWidget {
public:
    // The line edit loses its frame, its focus rectangle and its own background, so that the
    // rounded box painted by paintEvent is the only background and the focus ring drawn by
    // FocusRing is the only ring.
    explicit NameField(QLineEdit *field) {
        auto *padding = new QHBoxLayout(this);
        padding->setContentsMargins(9, 9, 9, 9);
        field->setFrame(false);
        field->setFont(QuickStyle::font(13));
        field->setAttribute(Qt::WA_MacShowFocusRect, false);
        QPalette colours = field->palette();
        colours.setColor(QPalette::Base, Qt::transparent);
        field->setPalette(colours);
        field->setAutoFillBackground(false);
        padding->addWidget(field);
        // With an expanding policy the box grows with the row, but never past 350, which is also
        // the width its size hint asks for.
        setMaximumWidth(widest);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Reached with Tab, the whole box wears the ring.
        FocusRing::attach(field, [this, field] { return FocusShape{QRectF(rect()).translated(-field->pos()), radius}; });
    }

    // Shared by the painted box and the focus ring's shape, so the ring follows the box's corners.
    static constexpr qreal radius = 7;
    static constexpr int widest = 350;

    // As wide as it may be: the row gives the title what is left.
    QSize sizeHint() const override { return QSize(widest, QWidget::sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // Only a 2.5 % tint of the palette's primary colour, so the box reads as faint on either
        // appearance.
        fillRounded(painter, rect(), radius, QuickStyle::withOpacity(QuickStyle::primary(palette()), 0.025));
    }
};

} // namespace

// MARK: Catalogue row

SceneOptionRow::SceneOptionRow(const ActionDefinition &action, QWidget *parent) : QWidget(parent), m_id(action.id) {
    setObjectName(QStringLiteral("scene-option-") + action.id);
    setToolTip(action.detail);
    setMinimumHeight(60);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(14);

    // Given stretch 1, the checkbox's name and wrapping detail take whatever width the target
    // leaves.
    m_box = new CheckBox(action.name);
    m_box->setLabelFont(QuickStyle::font(13, QFont::Medium));
    m_box->setDetail(action.sceneInstruction());
    m_box->setAccessibleName(QStringLiteral("加入场景：") + action.name);
    row->addWidget(m_box, 1, Qt::AlignVCenter);

    // The target is chosen from the action's interaction. A toggle keyed to brightness gets the
    // slider and percentage. Any other toggle gets the on/off chips. Everything else gets a
    // caption.
    const ActionInteraction interaction = action.interaction();
    if (interaction.kind() == ActionInteraction::Case::toggle && interaction.key() == SettingKey::brightness) {
        m_target = new QWidget();
        m_target->setFixedWidth(160);
        auto *level = new QHBoxLayout(m_target);
        level->setContentsMargins(0, 0, 0, 0);
        level->setSpacing(8);
        m_slider = new Slider(0.05, 1.0);
        m_slider->setAccessibleName(QStringLiteral("场景目标亮度"));
        level->addWidget(m_slider, 1);
        // The system font's digits are of equal width, so the figure stays put as it changes.
        m_percent = makeText(QString(), QuickStyle::font(12));
        m_percent->setFixedWidth(36);
        level->addWidget(m_percent);
    } else if (interaction.kind() == ActionInteraction::Case::toggle) {
        m_target = new QWidget();
        auto *chips = new QHBoxLayout(m_target);
        chips->setContentsMargins(0, 0, 0, 0);
        chips->setSpacing(5);
        m_on = new ChoiceChip(QStringLiteral("开启"), QString(), true);
        m_on->setAccessibleName(action.name + QStringLiteral("目标开启"));
        m_off = new ChoiceChip(QStringLiteral("关闭"), QString(), false);
        m_off->setAccessibleName(action.name + QStringLiteral("目标关闭"));
        chips->addWidget(m_on);
        chips->addWidget(m_off);
    } else {
        // Only the action with id "windows" is labelled as run automatically, matching the
        // editor's note that hiding other windows runs on its own; every other action is labelled
        // as done while the scene runs.
        m_caption = makeText(action.id == QLatin1String("windows") ? QStringLiteral("自动执行") : QStringLiteral("运行时操作"), QuickStyle::font(11),
                             Tone::secondary);
        m_target = m_caption;
    }
    // Stretch 0 keeps the target at its own width at the trailing end.
    row->addWidget(m_target, 0, Qt::AlignVCenter);
}

// MARK: Editor

SceneEditor::SceneEditor(AppModel &model, SheetRoute route, QWidget *parent) : QWidget(parent), m_model(model) {
    // The route's payload names the scene to edit. An id that no stored scene has leaves
    // m_existing empty, and the editor then behaves as for a new scene.
    if (const std::optional<QString> id = route.payload()) {
        const std::vector<SceneDefinition> &scenes = model.preferences().scenes;
        const auto found = std::find_if(scenes.begin(), scenes.end(), [&](const SceneDefinition &scene) { return scene.id == *id; });
        // A copy taken when the editor opens: later changes to the stored scene are not seen here.
        if (found != scenes.end()) m_existing = *found;
    }
    // Made once: a save that failed to reach the file keeps the scene in the model, and saving
    // again must replace it, not add a second one.
    if (!m_existing) m_newID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();

    QVBoxLayout *column = sheetColumn(this, 12);
    column->addWidget(new SheetHeading(m_existing ? QStringLiteral("编辑场景") : QStringLiteral("新建场景"), QStringLiteral("bolt"),
                                       QStringLiteral("从完整功能库选择，不受常用按钮限制。")));
    // nameGroup creates m_name, so it must run before the textChanged connection below.
    column->addWidget(nameGroup());
    column->addWidget(filterBar());

    auto *counts = new QHBoxLayout();
    counts->addWidget(makeText(QStringLiteral("功能库 %1 项 · 另有亮度调节").arg(ActionDefinition::builtIn().size()), QuickStyle::font(11), Tone::secondary));
    counts->addStretch(1);
    // The system font's digits are of equal width.
    m_count = makeText(QString(), QuickStyle::font(11), Tone::secondary);
    counts->addWidget(m_count);
    column->addLayout(counts);

    column->addWidget(makeCatalogue());
    column->addWidget(makeText(QStringLiteral("开关及亮度会自动应用并恢复；隐藏其他窗口也会自动执行，但不自动恢复。需要选择或确认的功能仍在场景操作区完成。"),
                               QuickStyle::font(12), Tone::secondary, TextOption::wraps));
    m_error = new InlineError();
    column->addWidget(m_error);

    m_save = new QPushButton(QStringLiteral("保存场景"));
    m_actions = new SheetActions(model, QStringLiteral("取消"), false, {}, {m_save});
    // With the save button as default, Return saves.
    m_actions->setDefaultButton(m_save);
    column->addWidget(m_actions);
    connect(m_save, &QPushButton::clicked, this, &SceneEditor::save);
    // Every edit of the name rechecks canSave, since a blank or whitespace-only name keeps the
    // button disabled.
    connect(m_name, &QLineEdit::textChanged, this, &SceneEditor::updateState);

    // load runs before showFilter, so showFilter's closing updateState already shows the loaded
    // ticks. A new scene keeps the default ticks, awake and desktop.
    if (m_existing) load(*m_existing);
    showFilter();
}

QWidget *SceneEditor::nameGroup() {
    m_name = new QLineEdit();
    m_name->setPlaceholderText(QStringLiteral("例如：开始工作"));
    m_name->setAccessibleName(QStringLiteral("场景名称"));
    return new SettingsGroup({new SettingRow(QStringLiteral("场景名称"), QString(), new NameField(m_name))});
}

QWidget *SceneEditor::filterBar() {
    auto *bar = new QWidget();
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_search = new SearchInput(QStringLiteral("搜索场景功能"));
    row->addWidget(m_search, 1);
    m_categoryMenu = new SelectionMenu(QStringLiteral("场景功能分类"), m_category);
    for (const QString &category : ActionDefinition::categories()) m_categoryMenu->addOption(category, category);
    m_categoryMenu->setSelection(m_category);
    m_categoryMenu->setFixedWidth(142);
    row->addWidget(m_categoryMenu);
    connect(m_search, &SearchInput::textChanged, this, &SceneEditor::showFilter);
    connect(m_categoryMenu, &SelectionMenu::selectionChanged, this, [this](const QVariant &value) { setCategory(value.toString()); });
    return bar;
}

// The placeholder and the row group share one scroll content; showFilter shows exactly one of
// them.
QWidget *SceneEditor::makeCatalogue() {
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_noMatches = new QWidget();
    auto *empty = new QVBoxLayout(m_noMatches);
    empty->setContentsMargins(24, 24, 24, 24);
    empty->setSpacing(10);
    empty->addWidget(new SymbolImage(QStringLiteral("magnifyingglass"), 17, Tone::secondary), 0, Qt::AlignHCenter);
    QLabel *nothing = makeText(QStringLiteral("没有找到相关功能"), QuickStyle::font(13), Tone::secondary);
    nothing->setAlignment(Qt::AlignCenter);
    empty->addWidget(nothing);
    m_clearFilter = new QPushButton(QStringLiteral("清除筛选"));
    connect(m_clearFilter, &QPushButton::clicked, this, &SceneEditor::clearFilter);
    empty->addWidget(m_clearFilter, 0, Qt::AlignHCenter);
    column->addWidget(m_noMatches);

    m_group = new SettingsGroup();
    for (const ActionDefinition &action : SceneCatalog::all()) {
        auto *row = new SceneOptionRow(action);
        const QString id = action.id;
        // The id is copied into the lambda, so each checkbox keeps reporting its own item after
        // the loop has moved on.
        connect(row->checkBox(), &CheckBox::toggled, this, [this, id](bool ticked) { setSelected(id, ticked); });
        if (row->slider()) connect(row->slider(), &Slider::valueEdited, this, &SceneEditor::setBrightness);
        // Only rows that made chips are wired here. The brightness row has a key but no chips, so
        // onChip() is null and it is skipped.
        if (const std::optional<SettingKey> key = action.interaction().key(); key && row->onChip()) {
            connect(row->onChip(), &QAbstractButton::clicked, this, [this, key = *key] { setTarget(key, true); });
            connect(row->offChip(), &QAbstractButton::clicked, this, [this, key = *key] { setTarget(key, false); });
        }
        m_group->addRow(row);
        m_rows << row;
    }
    column->addWidget(m_group);
    column->addStretch(1);

    auto *scroll = new SheetScroll(catalogueHeight, true);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
    roundCorners(scroll, 10);
    m_catalogue = scroll;
    m_catalogue->setObjectName(QStringLiteral("scene-full-catalog"));
    return scroll;
}

// Each setting change ticks the item whose id is the key's raw value. A boolean value becomes that
// switch's target; any other value, such as a brightness level, leaves the switch at its default.
// Example: changes holding brightness at level 0.7 tick the brightness item and set m_brightness
// to 0.7; a scene without a brightness level falls back to 0.4.
void SceneEditor::load(const SceneDefinition &scene) {
    m_name->setText(scene.name);
    // Clearing first drops the default ticks, so only what the scene holds is ticked.
    m_selected.clear();
    for (const auto &[key, value] : scene.changes) {
        m_selected.insert(key.rawValue());
        if (const std::optional<bool> on = value.boolValue()) {
            m_targets.insert_or_assign(key, *on);
        } else {
            m_targets.erase(key);
        }
    }
    for (const QString &id : scene.actions) m_selected.insert(id);
    const auto level = scene.changes.find(SettingKey::brightness);
    m_brightness = level != scene.changes.end() && level->second.number() ? *level->second.number() : 0.4;
}

// Truncating rather than rounding means floating-point error can show one less: 0.57 * 100 lands
// just under 57.
QString SceneEditor::percent(double level) { return QString::number(saturatingInteger<int>(level * 100)) + QStringLiteral("%"); }

// The query is trimmed, so a query of only spaces with category kAll keeps the whole catalogue in
// catalogue order.
std::vector<ActionDefinition> SceneEditor::matches(const QString &query, const QString &category) {
    const QString needle = query.trimmed();
    std::vector<ActionDefinition> kept;
    for (const ActionDefinition &action : SceneCatalog::all()) {
        if (category != kAll && category != action.category) continue;
        if (needle.isEmpty() || matchesSearch(action, needle)) kept.push_back(action);
    }
    return kept;
}

QString SceneEditor::name() const { return m_name->text(); }

bool SceneEditor::target(SettingKey key) const {
    const auto found = m_targets.find(key);
    // A switch never set has the target on.
    return found == m_targets.end() || found->second;
}

QString SceneEditor::query() const { return m_search->text(); }

QString SceneEditor::error() const { return m_error->message(); }

SceneOptionRow *SceneEditor::row(const QString &id) const {
    const auto found = std::find_if(m_rows.begin(), m_rows.end(), [&](const SceneOptionRow *row) { return row->id() == id; });
    return found == m_rows.end() ? nullptr : *found;
}

// A save needs a non-blank name and at least one ticked id, and must not be already running.
bool SceneEditor::canSave() const { return !m_saving && !name().trimmed().isEmpty() && !m_selected.isEmpty(); }

void SceneEditor::setSelected(const QString &id, bool selected) {
    if (selected) {
        m_selected.insert(id);
    } else {
        // The target stays, for the item ticked again.
        m_selected.remove(id);
    }
    // Ticking again restores the switch's earlier target, because m_targets was never cleared.
    updateState();
}

void SceneEditor::setTarget(SettingKey key, bool on) {
    m_targets.insert_or_assign(key, on);
    updateState();
}

void SceneEditor::setBrightness(double level) {
    m_brightness = level;
    updateState();
}

void SceneEditor::setCategory(const QString &category) {
    m_category = category;
    showFilter();
}

void SceneEditor::clearFilter() {
    m_search->setText(QString());
    setCategory(kAll);
}

// The menu's selection and label are set again here because setCategory is also reached from
// clearFilter, not only from the menu.
void SceneEditor::showFilter() {
    QSet<QString> shown;
    for (const ActionDefinition &action : matches(query(), m_category)) shown.insert(action.id);
    for (SceneOptionRow *row : std::as_const(m_rows)) row->setVisible(shown.contains(row->id()));
    // With no rows left, the placeholder with its "清除筛选" button replaces the group.
    m_noMatches->setVisible(shown.isEmpty());
    m_group->setVisible(!shown.isEmpty());
    m_categoryMenu->setSelection(m_category);
    m_categoryMenu->setValueLabel(m_category);
    updateState();
}

// This is the single place that writes state onto widgets. setCheckedSilently keeps it from
// re-entering setSelected through toggled. A row's target is enabled only while the row is ticked.
void SceneEditor::updateState() {
    m_count->setText(QStringLiteral("已选择 %1 项").arg(m_selected.size()));
    for (SceneOptionRow *row : std::as_const(m_rows)) {
        const bool ticked = m_selected.contains(row->id());
        row->checkBox()->setCheckedSilently(ticked);
        row->target()->setEnabled(ticked);
        if (row->slider()) {
            row->slider()->setValue(m_brightness);
            row->percentLabel()->setText(percent(m_brightness));
        }
        if (row->onChip()) {
            // Dereferenced without a check: only toggle rows with a key made chips, and such a
            // row's id is that key's raw value.
            const SettingKey key = *SettingKey::fromRawValue(row->id());
            row->onChip()->setSelected(target(key));
            row->offChip()->setSelected(!target(key));
        }
    }
    m_save->setEnabled(canSave());
}

// The scene is built by walking the catalogue, not m_selected. That fixes its order and drops
// ticked ids that no catalogue item has.
SceneDefinition SceneEditor::definition() const {
    SettingChanges changes;
    QStringList actions;
    for (const ActionDefinition &action : SceneCatalog::all()) {
        if (!m_selected.contains(action.id)) continue;
        const ActionInteraction interaction = action.interaction();
        if (interaction.kind() == ActionInteraction::Case::toggle && interaction.key() == SettingKey::brightness) {
            changes.insert_or_assign(SettingKey::brightness, SettingValue::level(m_brightness));
        } else if (interaction.kind() == ActionInteraction::Case::toggle) {
            changes.insert_or_assign(*interaction.key(), SettingValue::toggle(target(*interaction.key())));
        } else {
            actions << action.id;
        }
    }
    // An edited scene keeps its id, symbol, detail and minutes, and takes only the new name and
    // contents.
    if (m_existing) {
        return SceneDefinition(m_existing->id, name().trimmed(), m_existing->symbol, m_existing->detail, m_existing->minutes, std::move(changes),
                               std::move(actions));
    }
    // A new scene gets the bolt symbol, a default detail and 45 minutes, under the id made once in
    // the constructor.
    return SceneDefinition(m_newID, name().trimmed(), QStringLiteral("bolt"),
                           QStringLiteral("你的自定义场景"), 45, std::move(changes), std::move(actions));
}

void SceneEditor::save() {
    if (!canSave()) return;
    // Setting m_saving and refreshing disables the save button until outcome.ended clears it.
    m_saving = true;
    updateState();
    // The editor may still be cancelled while its save runs; the save goes on, and closes only this
    // editor, not one opened since for the same route.
    SheetOutcome<std::monostate> outcome;
    // Captures the showing's instance, not this: succeeded also runs after the editor has gone.
    outcome.succeeded = [instance = m_actions->instance()](AppModel &model, const std::monostate &) {
        model.closeSheet(instance);
        model.notify(QStringLiteral("场景已保存"));
    };
    // Everything stays as typed, for a correction and another save.
    outcome.failed = [this](const QString &failure) { m_error->setMessage(failure); };
    outcome.ended = [this] {
        m_saving = false;
        updateState();
    };
    // saveScene is called now, with the definition as it stands. SheetWork{} takes no busy id and
    // does not block closing, so the editor can be cancelled mid-save, and a failure after it has
    // gone still reaches the banner.
    runSheetOperation(m_model, *this, m_actions, SheetWork{}, m_model.saveScene(definition()), std::move(outcome));
}

void SceneEditor::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Only the first showing moves focus to the name; later showings leave focus where it is.
    if (m_appeared) return;
    m_appeared = true;
    m_name->setFocus(Qt::OtherFocusReason);
}

} // namespace vantermoor::ui
