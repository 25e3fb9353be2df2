// The shortcuts page with real clicks and key presses on the offscreen platform over the simulated
// Mac: its rows, the recording rule's conflicts and banners, clearing, the registration problems,
// and the global shortcuts registered (and never left suspended) around a recording.

#include "ui/settings/KeysView.h"

#include "services/HotkeyManager.h"
#include "support/PrintTo.h"
#include "support/SettingsPageFixture.h"
#include "ui/components/IconButton.h"
#include "ui/components/InfoNote.h"
#include "ui/controls/ShortcutRecorder.h"

#include <QAccessible>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <ostream>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace vantermoor::ui;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Hotkeys = std::map<QString, Hotkey>;

// Key of the panel's row in the hotkeys map, and the only key installShortcuts accepts without an
// AppModel definition.
const QString kPanel = QStringLiteral("panel");
// The panel's stored shortcut; once installed, registered() reports it as the pair (49, 2048).
const Hotkey kOptionSpace{49, 2048, QStringLiteral("⌥ Space")};
// ⌃ ⌥ D and ⌃ ⌥ A as the recorder labels them.
const Hotkey kControlOptionD{2, 6144, QStringLiteral("⌃ ⌥ D")};
// Shares its modifier value with kControlOptionD, so both come from the same Meta+Alt presses and
// differ only in key code.
const Hotkey kControlOptionA{0, 6144, QStringLiteral("⌃ ⌥ A")};
// The page lists the panel's row first and then one row per favourite in this order.
const QStringList kDefaultFavourites{QStringLiteral("awake"), QStringLiteral("desktop"), QStringLiteral("dark"),
                                     QStringLiteral("mic"),   QStringLiteral("dnd"),     QStringLiteral("hidden")};

QString accessibleValue(QWidget *widget) { return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Value); }

class KeysViewTest : public SettingsPageFixture {
protected:
    // The model with these shortcuts and favourites, and the page over it.
    KeysView *showKeys(const Hotkeys &hotkeys, const QStringList &favourites = kDefaultFavourites) {
        // make() builds a fresh model and simulated host; the preferences are set before showPage
        // so the page is built from them.
        make();
        Preferences preferences = model->preferences();
        preferences.hotkeys = hotkeys;
        preferences.favorites = favourites;
        model->setPreferences(preferences);
        return showPage<KeysView>();
    }

    // Clicking the button starts recording and the key click ends it with that combination.
    void record(KeysView *page, const QString &key, Qt::Key press, Qt::KeyboardModifiers modifiers) {
        RecorderButton *button = page->recorder(key)->button();
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(button, press, modifiers);
    }

    // What a row shows: its title, and its accessibility value.
    static void expectShows(KeysView *page, const QString &key, const std::optional<Hotkey> &stored) {
        SCOPED_TRACE(key.toStdString());
        RecorderButton *button = page->recorder(key)->button();
        // A row without a stored shortcut shows the placeholder title and another placeholder as
        // its accessibility value.
        EXPECT_EQ(button->text(), stored ? stored->label : QStringLiteral("点击录制"));
        EXPECT_EQ(accessibleValue(button), stored ? stored->label : QStringLiteral("未设置"));
        // The clear button is enabled exactly when the row has a stored shortcut.
        EXPECT_EQ(page->clearButton(key)->isEnabled(), stored.has_value());
    }

    // The hot-key manager wired to the model as the application's delegate wires it.
    void wireShortcuts() {
        manager = std::make_unique<HotkeyManager>(host->hotKeys());
        // Registration problems go into the model, which the page turns into warning notes.
        manager->errorsChanged = [this](const QStringList &messages) { model->setHotkeyErrors(messages); };
        // Shortcuts are reinstalled only when the stored hotkeys change, not on other edits such
        // as favourites.
        model->preferencesChanged = [this](const Preferences &before, const Preferences &after) {
            if (before.hotkeys != after.hotkeys) installShortcuts();
        };
        installShortcuts();
    }
    void installShortcuts() {
        Hotkeys eligible;
        // Keys without an AppModel definition are skipped, so a stored "retired" shortcut is never
        // registered.
        for (const auto &[key, hotkey] : model->preferences().hotkeys) {
            if (key == kPanel || AppModel::definition(key)) eligible[key] = hotkey;
        }
        // install's messages replace the model's hotkey errors; the callback passed to it does
        // nothing here.
        model->setHotkeyErrors(manager->install(eligible, [](const QString &) {}));
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> registered() const {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> combinations;
        // Pairs of key code and modifiers in the host's order; the recording test expects {0,
        // 6144} ahead of {49, 2048}.
        for (const auto &registration : host->hotKeyRegistrations()) combinations.emplace_back(registration.keyCode, registration.modifiers);
        return combinations;
    }

    // Null until wireShortcuts runs, so only tests that call it have one.
    std::unique_ptr<HotkeyManager> manager;
};

// MARK: The recording rule and clearing

struct KeysCase {
    const char *name;
    Hotkeys stored;
    QStringList favourites;
    QString row;
    // The combination recorded in the row; Qt::Key_unknown clicks the row's clear button instead.
    Qt::Key key;
    // Unused in the clearing case, where no key is pressed.
    Qt::KeyboardModifiers modifiers;
    // Banner the model must show afterwards; empty when the combination was accepted.
    QString banner;
    // The whole hotkey map expected afterwards; a refused combination leaves it unchanged.
    Hotkeys after;
};

// Lets gtest print a failing case by its name.
void PrintTo(const KeysCase &c, std::ostream *out) { *out << c.name; }

class KeysRule : public KeysViewTest, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(KeysRule, StoresFreeCombinationsAndNamesTheKeyThatHoldsATakenOne) {
    const KeysCase &c = GetParam();
    KeysView *page = showKeys(c.stored, c.favourites);
    // Held by QPointer so that if the row had been rebuilt its old recorder would be null and the
    // comparison after the action would fail.
    const QPointer<ShortcutRecorder> recorder = page->recorder(c.row);
    if (c.key == Qt::Key_unknown) {
        QTest::mouseClick(page->clearButton(c.row), Qt::LeftButton);
    } else {
        record(page, c.row, c.key, c.modifiers);
    }
    EXPECT_EQ(model->banner(), c.banner);
    EXPECT_EQ(model->preferences().hotkeys, c.after);
    // Every row shows what is stored now; the row acted on kept its recorder.
    EXPECT_EQ(page->recorder(c.row), recorder.data());
    // Every row, not only the one acted on, must match c.after; a key missing from it must show
    // the placeholder.
    for (const QString &key : page->keys()) {
        const auto stored = c.after.find(key);
        expectShows(page, key, stored == c.after.end() ? std::nullopt : std::optional(stored->second));
    }
}

const QString kTakenByPanel = QStringLiteral("已被“呼出快捷面板”占用，请换一个组合");
const QString kTakenByDark = QStringLiteral("已被“深色模式”占用，请换一个组合");
// Meta and Alt, which Qt on the Mac reports for the Control and Option keys.
const Qt::KeyboardModifiers kControlOption = Qt::MetaModifier | Qt::AltModifier;

// The cases show that a taken combination is refused with a banner naming its holder by action
// title or, without a definition, by raw key; the label is not compared, only key and modifiers; a
// stored shortcut counts even when its favourite is gone; a row may re-record its own combination;
// and with two holders std::map's order names "dark" before "desktop". Clearing removes the row's
// entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeysRule,
    ::testing::Values(
        KeysCase{"a free combination is stored for its row", {{kPanel, kOptionSpace}}, kDefaultFavourites, QStringLiteral("awake"), Qt::Key_A,
                 kControlOption, QString(), {{kPanel, kOptionSpace}, {QStringLiteral("awake"), kControlOptionA}}},
        KeysCase{"the panel's combination for 保持唤醒", {{kPanel, kOptionSpace}}, kDefaultFavourites, QStringLiteral("awake"), Qt::Key_Space,
                 Qt::AltModifier, kTakenByPanel, {{kPanel, kOptionSpace}}},
        KeysCase{"a favourite's combination for the panel", {{kPanel, kOptionSpace}, {QStringLiteral("dark"), kControlOptionD}}, kDefaultFavourites,
                 kPanel, Qt::Key_D, kControlOption, kTakenByDark, {{kPanel, kOptionSpace}, {QStringLiteral("dark"), kControlOptionD}}},
        KeysCase{"the same key and modifiers under another label",
                 {{kPanel, kOptionSpace}, {QStringLiteral("dark"), Hotkey{2, 6144, QStringLiteral("Control-Option-D")}}},
                 kDefaultFavourites,
                 QStringLiteral("awake"),
                 Qt::Key_D,
                 kControlOption,
                 kTakenByDark,
                 {{kPanel, kOptionSpace}, {QStringLiteral("dark"), Hotkey{2, 6144, QStringLiteral("Control-Option-D")}}}},
        KeysCase{"a row's own combination again", {{kPanel, kOptionSpace}}, kDefaultFavourites, kPanel, Qt::Key_Space, Qt::AltModifier, QString(),
                 {{kPanel, kOptionSpace}}},
        KeysCase{"a removed favourite's shortcut still counts", {{kPanel, kOptionSpace}, {QStringLiteral("dark"), kControlOptionD}},
                 {QStringLiteral("awake")}, kPanel, Qt::Key_D, kControlOption, kTakenByDark,
                 {{kPanel, kOptionSpace}, {QStringLiteral("dark"), kControlOptionD}}},
        KeysCase{"a key that names no action is named as it is", {{kPanel, kOptionSpace}, {QStringLiteral("retired"), kControlOptionD}},
                 kDefaultFavourites, QStringLiteral("awake"), Qt::Key_D, kControlOption, QStringLiteral("已被“retired”占用，请换一个组合"),
                 {{kPanel, kOptionSpace}, {QStringLiteral("retired"), kControlOptionD}}},
        KeysCase{"of two holders the first in key order is named",
                 {{kPanel, kOptionSpace}, {QStringLiteral("desktop"), kControlOptionD}, {QStringLiteral("dark"), kControlOptionD}},
                 kDefaultFavourites,
                 QStringLiteral("awake"),
                 Qt::Key_D,
                 kControlOption,
                 kTakenByDark,
                 {{kPanel, kOptionSpace}, {QStringLiteral("desktop"), kControlOptionD}, {QStringLiteral("dark"), kControlOptionD}}},
        KeysCase{"clearing the panel", {{kPanel, kOptionSpace}, {QStringLiteral("dark"), kControlOptionD}}, kDefaultFavourites, kPanel,
                 Qt::Key_unknown, {}, QString(), {{QStringLiteral("dark"), kControlOptionD}}}));

// MARK: Rows

TEST_F(KeysViewTest, ShowsThePanelThenEachFavouriteAndFollowsTheFavouritesInPlace) {
    KeysView *page = showKeys({{kPanel, kOptionSpace}});
    // The panel's row comes first, then the favourites in stored order.
    EXPECT_EQ(page->keys(), QStringList{kPanel} + kDefaultFavourites);
    expectShows(page, kPanel, kOptionSpace);
    expectShows(page, QStringLiteral("awake"), std::nullopt);
    EXPECT_EQ(page->recorder(kPanel)->button()->accessibleName(), QStringLiteral("面板快捷键"));
    EXPECT_EQ(page->clearButton(kPanel)->label(), QStringLiteral("清除面板快捷键"));
    EXPECT_EQ(page->recorder(QStringLiteral("mic"))->button()->accessibleName(), QStringLiteral("麦克风静音快捷键"));
    EXPECT_EQ(page->clearButton(QStringLiteral("mic"))->label(), QStringLiteral("清除麦克风静音快捷键"));
    // Recorders have a fixed size of 175 × 34.
    EXPECT_EQ(page->recorder(kPanel)->size(), QSize(175, 34));

    // A favourite that goes takes its row along; one that comes gets a row at its place; a move
    // keeps every row's recorder.
    const QPointer<ShortcutRecorder> awake = page->recorder(QStringLiteral("awake"));
    const QPointer<ShortcutRecorder> dark = page->recorder(QStringLiteral("dark"));
    // Favouriting "dark" again drops it from the favourites, and its row's recorder is deleted.
    model->favorite(QStringLiteral("dark"));
    model->favorite(QStringLiteral("lock"));
    model->move(QStringLiteral("lock"), -5);
    // Runs the pending deferred deletions so the dropped row's widgets are really gone before the
    // checks.
    spinDeletions();
    EXPECT_TRUE(dark.isNull());
    EXPECT_EQ(page->recorder(QStringLiteral("awake")), awake.data());
    const QStringList expected{kPanel,
                               QStringLiteral("lock"),
                               QStringLiteral("desktop"),
                               QStringLiteral("mic"),
                               QStringLiteral("dnd"),
                               QStringLiteral("hidden"),
                               QStringLiteral("awake")};
    EXPECT_EQ(page->keys(), expected);
    // Each row must sit strictly lower than the one before, so the drawn order matches
    // page->keys().
    int above = -1;
    for (const QString &key : expected) {
        const int y = page->recorder(key)->mapTo(page, QPoint()).y();
        EXPECT_GT(y, above) << key.toStdString() << " is drawn in the favourites' order";
        above = y;
    }

    // Without favourites only the panel's group shows.
    Preferences none = model->preferences();
    none.favorites.clear();
    // Emptying the favourites leaves only the panel's row and hides the favourites section.
    model->setPreferences(none);
    spinDeletions();
    EXPECT_EQ(page->keys(), QStringList{kPanel});
    EXPECT_FALSE(page->favouritesSection()->isVisible());
}

TEST_F(KeysViewTest, APageBuiltWithoutFavouritesShowsTheirGroupOnlyOnceOneComes) {
    KeysView *page = showKeys({{kPanel, kOptionSpace}}, {});
    EXPECT_EQ(page->keys(), QStringList{kPanel});
    // isVisibleTo(page) judges visibility relative to the page, whatever state its window is in.
    EXPECT_FALSE(page->favouritesSection()->isVisibleTo(page)) << "no heading over an empty group";

    // The first favourite added after construction creates both its row and the section's heading.
    model->favorite(QStringLiteral("lock"));
    EXPECT_EQ(page->keys(), (QStringList{kPanel, QStringLiteral("lock")}));
    EXPECT_TRUE(page->favouritesSection()->isVisibleTo(page));
}

TEST_F(KeysViewTest, ListsTheRegistrationProblemsAsWarningsInOrder) {
    KeysView *page = showKeys({{kPanel, kOptionSpace}});
    EXPECT_THAT(page->warningNotes(), IsEmpty());
    model->setHotkeyErrors({QStringLiteral("呼出面板（⌥ Space）注册失败，可能已被其他应用占用"), QStringLiteral("“⌘ H”是应用菜单快捷键，请重新设置")});
    QStringList shown;
    for (InfoNote *note : page->warningNotes()) {
        EXPECT_TRUE(note->isWarning());
        shown << note->textLabel()->text();
    }
    // Notes appear in the order of the model's errors, one warning per message.
    EXPECT_EQ(shown, model->hotkeyErrors());
    model->setHotkeyErrors({});
    // An empty error list removes every note.
    EXPECT_THAT(page->warningNotes(), IsEmpty());
}

// MARK: The global shortcuts around a recording

TEST_F(KeysViewTest, ARecordedShortcutIsRegisteredWhenTheRecordingEnds) {
    KeysView *page = showKeys({{kPanel, kOptionSpace}});
    wireShortcuts();
    // Wiring installs the stored shortcuts at once, so the panel's is registered before any
    // recording.
    ASSERT_EQ(registered(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{49, 2048}}));

    // ⌃ Space belongs to the input sources: stored, refused by the system, named on the page.
    QTest::mouseClick(page->recorder(QStringLiteral("awake"))->button(), Qt::LeftButton);
    // Starting a recording suspends the manager and unregisters every global shortcut until it
    // ends.
    EXPECT_TRUE(manager->suspended());
    EXPECT_THAT(registered(), IsEmpty());
    QTest::keyClick(page->recorder(QStringLiteral("awake"))->button(), Qt::Key_Space, Qt::MetaModifier);
    // Ending the recording resumes the manager; the simulated host refuses ⌃ Space, so only the
    // panel's pair comes back and one warning names the row's key and combination.
    EXPECT_FALSE(manager->suspended());
    EXPECT_EQ(registered(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{49, 2048}}));
    ASSERT_EQ(page->warningNotes().size(), 1);
    EXPECT_EQ(page->warningNotes()[0]->textLabel()->text(), QStringLiteral("awake（⌃ Space）注册失败，可能已被其他应用占用"));

    record(page, QStringLiteral("desktop"), Qt::Key_A, kControlOption);
    // A free combination recorded on another row is registered alongside the panel's, and the
    // earlier warning stays because awake's combination still fails.
    EXPECT_EQ(registered(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 6144}, {49, 2048}}));
    EXPECT_EQ(page->warningNotes().size(), 1);
    EXPECT_EQ(page->recorder(QStringLiteral("desktop"))->button()->text(), kControlOptionA.label);
}

TEST_F(KeysViewTest, LeavingThePageWhileRecordingBringsTheShortcutsBack) {
    QPointer<KeysView> page = showKeys({{kPanel, kOptionSpace}});
    wireShortcuts();
    QTest::mouseClick(page->recorder(QStringLiteral("dark"))->button(), Qt::LeftButton);
    ASSERT_TRUE(manager->suspended());
    // The settings root replaces the page as another is chosen.
    page->deleteLater();
    spinDeletions();
    ASSERT_TRUE(page.isNull());
    // The page's destruction ended the suspension and reinstalled the panel's shortcut.
    EXPECT_FALSE(manager->suspended());
    EXPECT_EQ(registered(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{49, 2048}}));
}

TEST_F(KeysViewTest, AShortcutClearedWhileItsRowRecordsStaysClearedWhenTheRecordingEnds) {
    KeysView *page = showKeys({{kPanel, kOptionSpace}});
    RecorderButton *button = page->recorder(kPanel)->button();
    QTest::mouseClick(button, Qt::LeftButton);
    // The row is cleared while its recorder is still waiting for keys.
    QTest::mouseClick(page->clearButton(kPanel), Qt::LeftButton);
    // The recorder still shows its recording prompt after the clear.
    EXPECT_EQ(button->text(), QStringLiteral("请按快捷键 · Esc 取消"));
    // Escape cancels the recording; the row then shows nothing stored rather than the shortcut it
    // had when recording began.
    QTest::keyClick(button, Qt::Key_Escape);
    expectShows(page, kPanel, std::nullopt);
    EXPECT_TRUE(model->preferences().hotkeys.empty());
}

} // namespace
