// Every button that picks one of several choices, reached as assistive tools reach it: its press and
// toggle actions choose exactly what a click chooses, and its check mark only ever shows the choice
// its owner holds. The panel's tabs, the appearance cards and layout chips, the library's category
// and layout chips, the keep-awake durations, and the rows of the resolution and energy sheets.

#include "app/model/AppModel.h"
#include "support/PrintTo.h"
#include "support/SheetFixture.h"
#include "ui/components/ChoiceChip.h"
#include "ui/panel/PanelActions.h"
#include "ui/panel/PanelView.h"
#include "ui/settings/ActionLibrarySection.h"
#include "ui/settings/ActionLibraryView.h"
#include "ui/settings/PreferencesView.h"
#include "ui/sheets/ActionDetailSheet.h"
#include "ui/sheets/AwakeDetailSheet.h"
#include "ui/sheets/ChoiceRow.h"
#include "ui/sheets/EnergySheet.h"
#include "ui/sheets/ResolutionSheet.h"

#include <QAccessible>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace vantermoor::ui;

namespace {

// One group of choices on show: its buttons, and the place in that list of the choice the owner
// holds now (-1 for none).
struct Choices {
    // Buttons in the same order that `chosen` counts in, so index 0 is the first button shown.
    QList<QAbstractButton *> buttons;
    // Finds the owner's value in a list laid out like `buttons`, so a value missing from that list
    // gives -1.
    std::function<int()> chosen;
    // What else a click on `buttons[index]` has led to, checked after the action.
    std::function<void(int index)> consequence;
};

// Turns a list of a concrete button type into plain QAbstractButton pointers, so every group can
// be held in the same Choices.
template <typename Button>
QList<QAbstractButton *> asButtons(const QList<Button *> &buttons) {
    QList<QAbstractButton *> list;
    for (Button *button : buttons) list << button;
    return list;
}

// QList::indexOf returns a qsizetype, -1 when the value is absent, and the cast keeps that -1 as
// the int "none".
int placeOf(const QStringList &values, const QString &value) { return static_cast<int>(values.indexOf(value)); }
int placeOf(const QList<int> &values, int value) { return static_cast<int>(values.indexOf(value)); }

// Declared ahead because SelectionCase holds a pointer to one of its member functions before the
// class is defined.
class SelectionControlsTest;

struct SelectionCase {
    const char *name;
    // Called on the running fixture, it shows the group's view and returns its Choices.
    Choices (SelectionControlsTest::*show)();
};

// Lets gtest print a case by its name rather than by the bytes of the struct.
void PrintTo(const SelectionCase &c, std::ostream *out) { *out << c.name; }

// Each parameter pairs one group with the accessible action name to use, so every group is tried
// with both press and toggle.
class SelectionControlsTest : public SheetFixture, public ::testing::WithParamInterface<std::tuple<SelectionCase, QString>> {
public:
    Choices panelTabs() {
        auto *panel = showInWindow(new PanelView(*model, standInRouteSheet));
        // Favourites sits at 0 and All at 1, the order in which the panel's tab is looked up.
        return {{panel->favoritesChip(), panel->allChip()}, [this] { return placeOf(QStringList{kFavoritesTab, kAllTab}, model->panelTab()); }, {}};
    }
    Choices appearanceCards() {
        auto *page = showInWindow(new PreferencesView(*model));
        // Cards sit in the order light, dark, system, and the consequence expects the name at the
        // clicked index to reach the saved file.
        return {asButtons(page->appearanceCards()),
                [this] { return placeOf(QStringList{QStringLiteral("light"), QStringLiteral("dark"), QStringLiteral("system")}, model->preferences().appearance); },
                [this](int index) { expectStored(QStringLiteral("appearance"), (QStringList{QStringLiteral("light"), QStringLiteral("dark"), QStringLiteral("system")}).at(index)); }};
    }
    Choices layoutChips() {
        auto *page = showInWindow(new PreferencesView(*model));
        // layoutPlace maps "list" to 1 and any other value to 0, matching the grid chip at 0 and
        // the list chip at 1.
        return {{page->gridChip(), page->listChip()}, [this] { return layoutPlace(); },
                [this](int index) { expectStored(QStringLiteral("layout"), index == 0 ? QStringLiteral("grid") : QStringLiteral("list")); }};
    }
    Choices libraryLayoutChips() {
        auto *page = showInWindow(new ActionLibraryView(*model));
        // The library's chips are checked against the same layout preference as the preferences
        // page.
        return {{page->gridChip(), page->listChip()}, [this] { return layoutPlace(); }, {}};
    }
    Choices categoryChips() {
        auto *page = showInWindow(new ActionLibraryView(*model));
        // The chips must follow the order of ActionDefinition::categories() for the index to line
        // up.
        return {asButtons(page->librarySection()->chips()), [this] { return placeOf(ActionDefinition::categories(), model->category()); }, {}};
    }
    Choices awakeDurations() {
        open(SheetRoute::detail(QStringLiteral("awake")));
        AwakeDetailSheet *sheet = shown<ActionDetailSheet>()->awakeSheet();
        // EXPECT rather than ASSERT, since an ASSERT cannot return from a function that returns
        // Choices.
        EXPECT_TRUE(settleAll());
        QList<int> minutes;
        // The minutes are read once, when the sheet is shown, and both lambdas capture that list
        // by value.
        for (DurationButton *button : sheet->durationButtons()) minutes << button->minutes();
        return {asButtons(sheet->durationButtons()), [sheet, minutes] { return placeOf(minutes, sheet->selectedMinutes()); },
                [this, sheet, minutes](int index) {
                    // The duration chosen is the one applied.
                    sheet->primaryButton()->click();
                    ASSERT_TRUE(settleAll());
                    ASSERT_EQ(model->states().at(SettingKey::awake), ReadState::value(SettingValue::toggle(true)));
                    // A duration of 0 minutes must leave no end time stored, and any other
                    // duration must store one.
                    EXPECT_EQ(model->preferences().awakeUntil.has_value(), minutes.at(index) != 0);
                }};
    }
    Choices resolutionRows() {
        open(SheetRoute::resolution());
        auto *sheet = shown<ResolutionSheet>();
        EXPECT_TRUE(settleAll());
        return {asButtons(sheet->modeRows()), [sheet] {
                    // With no display selected nothing is chosen, so the test's target becomes the
                    // first row.
                    const std::optional<DisplayInfo> display = sheet->selectedDisplay();
                    if (!display) return -1;
                    // The rows are taken to follow the order offeredModes gives for the selected
                    // display and the showsAll flag.
                    const std::vector<DisplayModeInfo> modes = ResolutionSheet::offeredModes(*display, sheet->showsAll());
                    for (std::size_t index = 0; index < modes.size(); ++index) {
                        // A row counts as chosen when its mode's id equals the sheet's mode id.
                        if (modes[index].id == sheet->modeID()) return static_cast<int>(index);
                    }
                    return -1;
                },
                {}};
    }
    Choices energyRows() {
        open(SheetRoute::energy());
        auto *sheet = shown<EnergySheet>();
        EXPECT_TRUE(settleAll());
        return {asButtons(sheet->modeRows()), [sheet] {
                    // Rows are matched by title against the current selection, and the first match
                    // wins.
                    for (qsizetype index = 0; index < sheet->modeRows().size(); ++index) {
                        if (sheet->modeRows().at(index)->title() == sheet->selection().title()) return static_cast<int>(index);
                    }
                    return -1;
                },
                {}};
    }

protected:
    void TearDown() override {
        // The page and the views built on *model go before SheetFixture's own teardown runs.
        page.reset();
        SheetFixture::TearDown();
    }

    template <typename View>
    View *showInWindow(View *view) {
        // Assigning a new page deletes any earlier one, and addWidget makes the view its child.
        page = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(page.get());
        column->addWidget(view);
        // A fixed size gives every group the same layout on each run.
        page->resize(788, 700);
        page->show();
        return view;
    }
    int layoutPlace() const { return model->preferences().layout == QLatin1String("list") ? 1 : 0; }
    // The value is saved in "Preferences.json" (the save runs in the background).
    void expectStored(const QString &key, const QString &value) const {
        // The file is read afresh on each call; a missing key reads as an empty string.
        const auto stored = [&] { return QJsonDocument::fromJson(readFile(dataFile(QStringLiteral("Preferences.json")))).object().value(key).toString(); };
        // The save is polled for, not read once, and on failure the last value read is printed.
        EXPECT_TRUE(spinUntil([&] { return stored() == value; })) << key.toStdString() << ": " << stored().toStdString();
    }

    std::unique_ptr<QWidget> page;
};

TEST_P(SelectionControlsTest, TheAccessibleActionChoosesAsAClickAndTheCheckMarksShowTheChoice) {
    const auto &[kind, action] = GetParam();
    // Calls the group's member function on this fixture to build and show the group.
    const Choices choices = (this->*kind.show)();
    // At least two buttons guarantee that a choice other than the held one exists.
    ASSERT_GE(choices.buttons.size(), 2);
    const int before = choices.chosen();
    // The first choice not held now.
    const int target = before == 0 ? 1 : 0;
    QAbstractButton *button = choices.buttons.at(target);

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    // Press must be offered even in the runs that perform the toggle action.
    EXPECT_TRUE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // The target starts unchecked, so the check mark tested below comes from the action.
    EXPECT_FALSE(accessible->state().checked);
    accessible->actionInterface()->doAction(action);

    EXPECT_EQ(choices.chosen(), target) << "the action chooses as a click does";
    // Exactly one check mark, on the target and on no other button.
    for (qsizetype index = 0; index < choices.buttons.size(); ++index) {
        EXPECT_EQ(QAccessible::queryAccessibleInterface(choices.buttons.at(index))->state().checked, index == target) << "button " << index;
    }
    if (choices.consequence) choices.consequence(target);

    // The chosen one again: still chosen, its check mark kept.
    accessible->actionInterface()->doAction(action);
    // A second action on the held choice must not clear it, as a radio button behaves.
    EXPECT_EQ(choices.chosen(), target);
    EXPECT_TRUE(accessible->state().checked);
}

// Eight groups times two action names give sixteen test instances.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, SelectionControlsTest,
    ::testing::Combine(::testing::Values(SelectionCase{"panel tabs", &SelectionControlsTest::panelTabs},
                                         SelectionCase{"appearance cards", &SelectionControlsTest::appearanceCards},
                                         SelectionCase{"layout chips", &SelectionControlsTest::layoutChips},
                                         SelectionCase{"library layout chips", &SelectionControlsTest::libraryLayoutChips},
                                         SelectionCase{"category chips", &SelectionControlsTest::categoryChips},
                                         SelectionCase{"keep-awake durations", &SelectionControlsTest::awakeDurations},
                                         SelectionCase{"resolution rows", &SelectionControlsTest::resolutionRows},
                                         SelectionCase{"energy rows", &SelectionControlsTest::energyRows}),
                       ::testing::Values(QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction())),
    [](const auto &info) {
        QString name = QString::fromLatin1(std::get<0>(info.param).name) + QLatin1Char('_') + std::get<1>(info.param);
        // gtest allows only letters, digits and underscores in names, so "keep-awake durations"
        // becomes "keep_awake_durations".
        name.replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char('-'), QLatin1Char('_'));
        return name.toStdString();
    });

} // namespace
