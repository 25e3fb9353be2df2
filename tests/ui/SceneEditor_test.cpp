// The scene editor over the model: a new scene and an edited one, the catalogue's filter, the
// targets kept while their item is unticked, the brightness percentage and level, the scene a save
// builds (catalogue order, ids outside the catalogue dropped, an upper-case UUID), a save the model
// refuses, and one that could not be written, shown once in the editor and written by the next.

#include "core/JSONFile.h"
#include "support/PrintTo.h"
#include "support/SheetFixture.h"
#include "ui/components/CheckBox.h"
#include "ui/components/ChoiceChip.h"
#include "ui/components/InlineError.h"
#include "ui/components/SearchInput.h"
#include "ui/components/SelectionMenu.h"
#include "ui/components/SheetActions.h"
#include "ui/components/SheetHeading.h"
#include "ui/components/Slider.h"
#include "ui/sheets/SceneEditor.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QUuid>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace vantermoor::ui;

namespace {

// The error expected when a save is refused because no name is given or no catalogue item is
// chosen. The scene made only of ids outside the catalogue triggers it too.
const QString kIncomplete = QStringLiteral("请填写名称并至少选择一项功能");

class SceneEditorTest : public SheetFixture {
protected:
    // With no id the route opens a new scene; with an id it edits the stored scene of that id.
    // Returns the editor the opened sheet shows.
    SceneEditor *openEditor(std::optional<QString> id = std::nullopt) {
        open(SheetRoute::scene(std::move(id)));
        return shown<SceneEditor>();
    }
    // A scene of the model's list, stored in place of one of the same id or added.
    void store(const SceneDefinition &scene) {
        // The preferences are copied, changed and set back as a whole.
        Preferences preferences = model->preferences();
        auto &scenes = preferences.scenes;
        // Matching only by id means a replaced scene keeps its place in the list, which the
        // editing test relies on when it reads index 2.
        const auto found = std::find_if(scenes.begin(), scenes.end(), [&](const SceneDefinition &kept) { return kept.id == scene.id; });
        if (found == scenes.end()) {
            scenes.push_back(scene);
        } else {
            *found = scene;
        }
        model->setPreferences(std::move(preferences));
    }
    // Ids come in the order of rows(), so comparing whole lists also checks catalogue order.
    static QStringList visibleRows(const SceneEditor *editor) {
        QStringList ids;
        for (const SceneOptionRow *row : editor->rows()) {
            // isVisible needs the sheet to be shown; a row hidden by the filter is left out.
            if (row->isVisible()) ids << row->id();
        }
        return ids;
    }
    // A click toggles the box, so ticking an item that is already ticked unticks it.
    static void tick(const SceneEditor *editor, const QString &id) { editor->row(id)->checkBox()->click(); }
    QString sheetHeading() const { return sheet()->findChild<SheetHeading *>()->titleLabel()->text(); }
    // Reads the file on disk afresh, so it shows what a save actually wrote rather than what the
    // model holds.
    std::optional<Preferences> storedPreferences() { return JSONFile<Preferences>(dataFile(QStringLiteral("Preferences.json"))).load(); }
};

TEST_F(SceneEditorTest, ANewSceneStartsWithTwoSwitchesOnAndIsSavedUnderAnUpperCaseUUID) {
    SceneEditor *editor = openEditor();
    EXPECT_EQ(sheetHeading(), QStringLiteral("新建场景"));
    EXPECT_EQ(sheet()->width(), 620);
    EXPECT_EQ(editor->nameField()->text(), QString());
    EXPECT_TRUE(editor->nameField()->hasFocus());
    EXPECT_EQ(editor->nameField()->placeholderText(), QStringLiteral("例如：开始工作"));
    // A new scene starts with awake and desktop ticked, both set to on.
    EXPECT_EQ(editor->countLabel()->text(), QStringLiteral("已选择 2 项"));
    for (const char *id : {"awake", "desktop"}) {
        SCOPED_TRACE(id);
        const SceneOptionRow *row = editor->row(QString::fromLatin1(id));
        EXPECT_TRUE(row->checkBox()->isChecked());
        EXPECT_TRUE(row->onChip()->isSelected());
        EXPECT_FALSE(row->offChip()->isSelected());
        EXPECT_TRUE(row->target()->isEnabled());
    }
    const SceneOptionRow *brightness = editor->row(QStringLiteral("brightness"));
    // Brightness is not ticked, so its slider is disabled while still showing the 40% level.
    EXPECT_FALSE(brightness->target()->isEnabled());
    EXPECT_EQ(brightness->percentLabel()->text(), QStringLiteral("40%"));
    EXPECT_EQ(brightness->slider()->accessibleName(), QStringLiteral("场景目标亮度"));

    // Names and identifiers assistive tools and tests find them by.
    EXPECT_EQ(editor->catalogue()->objectName(), QStringLiteral("scene-full-catalog"));
    // The catalogue has 27 items; the filter tests count against this number.
    EXPECT_EQ(editor->rows().size(), 27);
    const SceneOptionRow *dark = editor->row(QStringLiteral("dark"));
    EXPECT_EQ(dark->objectName(), QStringLiteral("scene-option-dark"));
    EXPECT_EQ(dark->toolTip(), AppModel::definition(QStringLiteral("dark"))->detail);
    EXPECT_EQ(dark->checkBox()->accessibleName(), QStringLiteral("加入场景：深色模式"));
    EXPECT_EQ(dark->checkBox()->detail(), QStringLiteral("自动应用，结束场景时恢复"));
    EXPECT_EQ(dark->onChip()->accessibleName(), QStringLiteral("深色模式目标开启"));
    EXPECT_EQ(dark->offChip()->accessibleName(), QStringLiteral("深色模式目标关闭"));
    EXPECT_EQ(editor->row(QStringLiteral("windows"))->caption()->text(), QStringLiteral("自动执行"));
    EXPECT_EQ(editor->row(QStringLiteral("clipboard"))->caption()->text(), QStringLiteral("运行时操作"));

    // A name of nothing but white space is no name; nothing ticked is no scene.
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    editor->nameField()->setText(QStringLiteral(" \t "));
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    // Spaces around the name are allowed; the saved name is trimmed.
    editor->nameField()->setText(QStringLiteral("  开始工作 "));
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    tick(editor, QStringLiteral("awake"));
    tick(editor, QStringLiteral("desktop"));
    // Unticking awake and desktop leaves nothing chosen, which disables saving; ticking desktop
    // again leaves desktop as the only item.
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    tick(editor, QStringLiteral("desktop"));

    const std::size_t before = model->preferences().scenes.size();
    // Return triggers the save, just as the save button does.
    press(Qt::Key_Return);
    // Saves finish asynchronously, so the model's state is read only after they settle.
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(model->sheet(), std::nullopt);
    EXPECT_EQ(model->toast(), QStringLiteral("场景已保存"));
    ASSERT_EQ(model->preferences().scenes.size(), before + 1);
    const SceneDefinition &saved = model->preferences().scenes.back();
    // 36 characters is a UUID written without braces; it must be all upper case and must parse as
    // a UUID.
    EXPECT_EQ(saved.id.size(), 36);
    EXPECT_EQ(saved.id, saved.id.toUpper());
    EXPECT_FALSE(QUuid::fromString(saved.id).isNull());
    EXPECT_EQ(saved.name, QStringLiteral("开始工作"));
    // A new scene gets the bolt symbol, the default detail and 45 minutes.
    EXPECT_EQ(saved.symbol, QStringLiteral("bolt"));
    EXPECT_EQ(saved.detail, QStringLiteral("你的自定义场景"));
    EXPECT_EQ(saved.minutes, 45);
    // Only desktop remains, because awake was unticked before saving.
    EXPECT_EQ(saved.changes, (SettingChanges{{SettingKey::desktop, SettingValue::toggle(true)}}));
    EXPECT_EQ(saved.actions, QStringList());
    EXPECT_EQ(storedPreferences()->scenes, model->preferences().scenes);
}

TEST_F(SceneEditorTest, TheFilterNarrowsTheCatalogueInItsOrderAndClearingItBringsEverythingBack) {
    SceneEditor *editor = openEditor();
    struct Case {
        const char *query;
        QString category;
        QStringList shown;  // empty: every item
    };
    // In turn: a query of white space filters nothing; a query matches an item's detail and
    // ignores case; a category on its own narrows the catalogue; a query and a category narrow it
    // together.
    const Case cases[] = {
        {"   ", QStringLiteral("全部"), {}},
        {"系统外观", QStringLiteral("全部"), {QStringLiteral("dark")}},                    // in the detail
        {"XCODE", QStringLiteral("全部"), {QStringLiteral("xcode")}},                       // whatever the case
        {"", QStringLiteral("专注与电源"), {QStringLiteral("awake"), QStringLiteral("dnd"), QStringLiteral("lowpower"), QStringLiteral("energy")}},
        {"亮度", QStringLiteral("桌面与显示"), {QStringLiteral("brightness")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        // The query literals are UTF-8, so they are decoded with fromUtf8.
        editor->searchInput()->setText(QString::fromUtf8(c.query));
        editor->setCategory(c.category);
        const QStringList shown = visibleRows(editor);
        if (c.shown.isEmpty()) {
            EXPECT_EQ(shown.size(), 27);
        } else {
            EXPECT_EQ(shown, c.shown);
        }
        // The "no matches" notice stays hidden whenever at least one row shows.
        EXPECT_FALSE(editor->noMatches()->isVisible());
    }

    // Choosing the category through the menu also checks that the menu's shown value follows the
    // choice.
    editor->categoryMenu()->menu()->actions().last()->trigger();
    EXPECT_EQ(editor->category(), QStringLiteral("快捷操作"));
    EXPECT_EQ(editor->categoryMenu()->valueLabel(), QStringLiteral("快捷操作"));
    editor->searchInput()->setText(QStringLiteral("蓝牙"));
    // This query matches nothing in that category, so the notice shows and no rows are visible.
    EXPECT_TRUE(editor->noMatches()->isVisible());
    EXPECT_EQ(visibleRows(editor), QStringList());
    // One click clears both the query and the category.
    editor->clearFilterButton()->click();
    EXPECT_EQ(editor->query(), QString());
    EXPECT_EQ(editor->category(), QStringLiteral("全部"));
    EXPECT_EQ(visibleRows(editor).size(), 27);
    EXPECT_EQ(editor->countLabel()->text(), QStringLiteral("已选择 2 项")) << "the filter changes no tick";
}

TEST_F(SceneEditorTest, EditingKeepsTheScenesIdentityAndPlaceAndStoresItemsInCatalogueOrder) {
    SceneDefinition reading = SceneDefinition::defaults()[2];
    // The third default scene, with a brightness level added before it is stored.
    reading.changes.insert_or_assign(SettingKey::brightness, SettingValue::level(0.3));
    // The id is already in the list, so store replaces the scene in place.
    store(reading);
    SceneEditor *editor = openEditor(reading.id);
    EXPECT_EQ(sheetHeading(), QStringLiteral("编辑场景"));
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("夜间阅读"));
    // Dark and brightness are the two ticked items; dark is already ticked, because it is saved
    // below without being ticked here.
    EXPECT_EQ(editor->countLabel()->text(), QStringLiteral("已选择 2 项"));
    const SceneOptionRow *brightness = editor->row(QStringLiteral("brightness"));
    EXPECT_TRUE(brightness->target()->isEnabled());
    EXPECT_DOUBLE_EQ(brightness->slider()->value(), 0.3);
    EXPECT_EQ(brightness->percentLabel()->text(), QStringLiteral("30%"));

    // Ticked in another order than the catalogue's; Do Not Disturb is a setting, not an action.
    tick(editor, QStringLiteral("windows"));
    tick(editor, QStringLiteral("clipboard"));
    tick(editor, QStringLiteral("dnd"));
    // Dark stays ticked and its target is switched to off.
    editor->row(QStringLiteral("dark"))->offChip()->click();
    editor->saveButton()->click();
    ASSERT_TRUE(settleAll());
    ASSERT_EQ(model->sheet(), std::nullopt);
    const SceneDefinition &saved = model->preferences().scenes[2];
    EXPECT_EQ(saved.id, reading.id);
    EXPECT_EQ(saved.symbol, reading.symbol);
    EXPECT_EQ(saved.detail, reading.detail);
    EXPECT_EQ(saved.minutes, reading.minutes);
    // Windows was ticked before clipboard, yet the actions are saved in catalogue order.
    EXPECT_EQ(saved.actions, (QStringList{QStringLiteral("clipboard"), QStringLiteral("windows")}));
    EXPECT_EQ(saved.changes, (SettingChanges{{SettingKey::brightness, SettingValue::level(0.3)},
                                             {SettingKey::dark, SettingValue::toggle(false)},
                                             {SettingKey::dnd, SettingValue::toggle(true)}}));
    // Editing replaced the scene rather than adding one, so the list keeps its length.
    EXPECT_EQ(model->preferences().scenes.size(), SceneDefinition::defaults().size());
}

TEST_F(SceneEditorTest, ATargetStaysChosenWhileItsItemIsUnticked) {
    SceneEditor *editor = openEditor();
    const SceneOptionRow *awake = editor->row(QStringLiteral("awake"));
    // Off is chosen while the item is ticked, then the item is unticked, which disables its
    // target.
    awake->offChip()->click();
    tick(editor, QStringLiteral("awake"));
    EXPECT_FALSE(awake->target()->isEnabled());
    tick(editor, QStringLiteral("awake"));
    // Ticking it again brings back the off target that was chosen before.
    EXPECT_TRUE(awake->offChip()->isSelected());
    EXPECT_FALSE(awake->onChip()->isSelected());
    EXPECT_FALSE(editor->target(SettingKey::awake));
}

TEST_F(SceneEditorTest, ThePercentageTruncatesAndAnUntouchedLevelIsSavedAsItWasStored) {
    struct Case {
        double level;
        QString shown;
    };
    const Case cases[] = {
        {0.57, QStringLiteral("56%")},  // 0.57 × 100 lies just below 57
        {0.3, QStringLiteral("30%")},
        {1.0, QStringLiteral("100%")},
        {std::nan(""), QStringLiteral("0%")},
        {5.0, QStringLiteral("500%")},
        {1e300, QString::number(std::numeric_limits<int>::max()) + QStringLiteral("%")},
    };
    for (const Case &c : cases) EXPECT_EQ(SceneEditor::percent(c.level), c.shown) << c.level;

    // Arguments: id "s", name, symbol, an empty detail, 30 minutes, a brightness level of 0.57 and
    // no actions.
    SceneDefinition stored(QStringLiteral("s"), QStringLiteral("亮一点"), QStringLiteral("sun.max"), QString(), 30,
                           {{SettingKey::brightness, SettingValue::level(0.57)}}, {});
    store(stored);
    SceneEditor *editor = openEditor(stored.id);
    EXPECT_EQ(editor->row(QStringLiteral("brightness"))->percentLabel()->text(), QStringLiteral("56%"));
    editor->saveButton()->click();
    ASSERT_TRUE(settleAll());
    ASSERT_EQ(model->sheet(), std::nullopt);
    // A level the user did not touch is saved as stored, exactly 0.57, even though the slider
    // shows 56%.
    EXPECT_EQ(model->preferences().scenes.back().changes.at(SettingKey::brightness), SettingValue::level(0.57)) << "exactly, not the slider's step";

    // A level no scene may hold: shown without a plain conversion, refused on saving.
    stored.changes.insert_or_assign(SettingKey::brightness, SettingValue::level(std::nan("")));
    store(stored);
    model->setBanner(QString());
    editor = openEditor(stored.id);
    EXPECT_EQ(editor->row(QStringLiteral("brightness"))->percentLabel()->text(), QStringLiteral("0%"));
    editor->saveButton()->click();
    ASSERT_TRUE(settleAll());
    // The NaN level is refused on saving; the error shows in the editor and the sheet stays open
    // on the route "scene-" plus the scene's id.
    EXPECT_EQ(editor->error(), QStringLiteral("请设置有效的亮度"));
    EXPECT_EQ(sheetID(), QStringLiteral("scene-s"));
}

TEST_F(SceneEditorTest, ItemsOutsideTheCatalogueAreCountedButNotSaved) {
    const SceneDefinition stored(QStringLiteral("odd"), QStringLiteral("旧版场景"), QStringLiteral("bolt"), QString(), 45, {},
                                 {QStringLiteral("teleport"), QStringLiteral("levitate")});
    store(stored);
    SceneEditor *editor = openEditor(stored.id);
    // The two unknown actions are counted, so the save button is enabled.
    EXPECT_EQ(editor->countLabel()->text(), QStringLiteral("已选择 2 项"));
    ASSERT_TRUE(editor->saveButton()->isEnabled());
    editor->saveButton()->click();
    ASSERT_TRUE(settleAll());
    // Once ids outside the catalogue are dropped, nothing is left to save, so the save is refused
    // as incomplete.
    EXPECT_EQ(editor->error(), kIncomplete);
    EXPECT_TRUE(editor->inlineError()->isVisible());
    EXPECT_EQ(sheetID(), QStringLiteral("scene-odd"));
    EXPECT_EQ(model->toast(), QString());
    // The stored scene, its unknown actions included, is left unchanged.
    EXPECT_EQ(model->preferences().scenes.back(), stored) << "nothing changed";
}

TEST_F(SceneEditorTest, ASaveThatCouldNotBeWrittenIsShownOnceAndTheNextSaveWritesTheSameScene) {
    // A folder where "Preferences.json" belongs.
    const QString file = dataFile(QStringLiteral("Preferences.json"));
    // The file is replaced by a folder with content, so writing Preferences.json fails.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file + QStringLiteral("/inside")));
    const std::size_t before = model->preferences().scenes.size();

    SceneEditor *editor = openEditor();
    editor->nameField()->setText(QStringLiteral("开始工作"));
    tick(editor, QStringLiteral("dark"));
    editor->saveButton()->click();
    ASSERT_TRUE(settleAll());
    // The write error is shown in the editor with a fixed prefix; the streamed text shows the full
    // message when the check fails.
    EXPECT_TRUE(editor->error().startsWith(QStringLiteral("保存设置失败："))) << editor->error().toStdString();
    EXPECT_EQ(model->banner(), QString()) << "said once, in the editor";
    EXPECT_EQ(model->toast(), QString());
    EXPECT_EQ(sheetID(), QStringLiteral("scene-new"));
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("开始工作"));
    // Awake, desktop and the newly ticked dark make 3 items, still shown after the failed write.
    EXPECT_EQ(editor->countLabel()->text(), QStringLiteral("已选择 3 项"));
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    // The model keeps the new scene even though the file could not be written.
    ASSERT_EQ(model->preferences().scenes.size(), before + 1) << "kept in memory";

    // With the folder gone, the next save can write the file.
    ASSERT_TRUE(QDir(file).removeRecursively());
    editor->saveButton()->click();
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(model->sheet(), std::nullopt);
    EXPECT_EQ(model->toast(), QStringLiteral("场景已保存"));
    // The second save replaces the scene kept in memory instead of adding a second one, so the
    // count stays one above the start.
    EXPECT_EQ(model->preferences().scenes.size(), before + 1) << "the same scene, not a second one";
    ASSERT_TRUE(storedPreferences());
    EXPECT_EQ(storedPreferences()->scenes, model->preferences().scenes);
}

TEST_F(SceneEditorTest, ASaveIsAskedForOnceAndEndsAlsoAfterTheEditorWasCancelled) {
    const std::size_t before = model->preferences().scenes.size();
    // Saves stay pending until releaseSaves, so the test can act while one is running.
    holdSaves();
    SceneEditor *editor = openEditor();
    editor->nameField()->setText(QStringLiteral("开始工作"));
    editor->saveButton()->click();
    EXPECT_FALSE(editor->saveButton()->isEnabled()) << "while its save runs";
    // The button is disabled, so pressing Return must not start a second save.
    press(Qt::Key_Return);
    // The editor may still be cancelled; the save it asked for goes on.
    ASSERT_TRUE(editor->actions()->cancelButton()->isEnabled());
    editor->actions()->cancelButton()->click();
    deleteLeftWidgets();
    releaseSaves();
    ASSERT_TRUE(settleAll());
    // Exactly one scene is added, and its save closes the sheet even though the editor was
    // cancelled.
    EXPECT_EQ(model->preferences().scenes.size(), before + 1);
    EXPECT_EQ(model->toast(), QStringLiteral("场景已保存"));
    EXPECT_EQ(model->sheet(), std::nullopt);
}

TEST_F(SceneEditorTest, ALateSaveClosesOnlyTheEditorThatAskedForIt) {
    // Saved, cancelled, and a new scene started while the save is still on its way: both editors
    // show the same route.
    holdSaves();
    SceneEditor *first = openEditor();
    first->nameField()->setText(QStringLiteral("开始工作"));
    first->saveButton()->click();
    first->actions()->cancelButton()->click();
    deleteLeftWidgets();
    SceneEditor *second = openEditor();
    // The second editor opens on the same new-scene route while the first editor's save is still
    // held.
    ASSERT_TRUE(second);
    second->nameField()->setText(QStringLiteral("休息一下"));

    releaseSaves();
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(model->toast(), QStringLiteral("场景已保存"));
    // The finished save belongs to the first editor, so the second stays open with its own text.
    EXPECT_EQ(shown<SceneEditor>(), second) << "the newer editor stays";
    EXPECT_EQ(second->nameField()->text(), QStringLiteral("休息一下"));
}

} // namespace
