// The general and appearance page with real clicks on the offscreen platform over the simulated
// Mac: the appearance cards and layout chips show what is stored and store what is chosen, the
// login switch shows what the system answered, the music menu's label, the way to the shortcuts,
// and the quit request.

#include "ui/settings/PreferencesView.h"

#include "support/PrintTo.h"
#include "support/SettingsPageFixture.h"
#include "ui/components/ChoiceChip.h"
#include "ui/components/SelectionMenu.h"
#include "ui/components/Switch.h"
#include "ui/components/SymbolBadge.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

using namespace vantermoor;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;
using namespace vantermoor::ui;
using namespace std::chrono_literals;

namespace {

class PreferencesViewTest : public SettingsPageFixture {
protected:
    // Makes the model, applies the change to a copy of its preferences and stores it before the
    // page is built, so the page first appears over the changed preferences rather than reacting
    // to them later.
    PreferencesView *showWith(const std::function<void(Preferences &)> &change) {
        make();
        Preferences preferences = model->preferences();
        change(preferences);
        model->setPreferences(preferences);
        return showPage<PreferencesView>();
    }
};

// MARK: Appearance, layout and music

struct AppearanceCase {
    const char *stored;
    // Index into the page's three cards of the one expected selected; -1 means an unknown stored
    // value selects no card.
    int checkedCard;  // -1: none
};

// Lets each parameter print by its stored value, so a failure names the case.
void PrintTo(const AppearanceCase &c, std::ostream *out) { *out << c.stored; }

class AppearanceTable : public PreferencesViewTest, public ::testing::WithParamInterface<AppearanceCase> {};

// For each card, its own selection, its badge's active state and the accessibility checked state
// must all agree with the expected index.
TEST_P(AppearanceTable, TheCardOfTheStoredAppearanceIsSelected) {
    PreferencesView *page = showWith([](Preferences &p) { p.appearance = QString::fromLatin1(GetParam().stored); });
    const QList<AppearanceCard *> &cards = page->appearanceCards();
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards[0]->text(), QStringLiteral("浅色"));
    EXPECT_EQ(cards[1]->text(), QStringLiteral("深色"));
    EXPECT_EQ(cards[2]->text(), QStringLiteral("跟随系统"));
    for (int index = 0; index < cards.size(); ++index) {
        const bool selected = index == GetParam().checkedCard;
        EXPECT_EQ(cards[index]->isSelected(), selected) << index;
        EXPECT_EQ(cards[index]->findChild<SymbolBadge *>()->isActive(), selected) << index;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(cards[index])->state().checked, selected) << index;
    }
}

// The three known values select cards 0, 1 and 2 in that order; "sepia" checks that an
// unrecognised value leaves every card unselected.
INSTANTIATE_TEST_SUITE_P(Stored, AppearanceTable,
                         ::testing::Values(AppearanceCase{"light", 0}, AppearanceCase{"dark", 1}, AppearanceCase{"system", 2},
                                           AppearanceCase{"sepia", -1}));

TEST_F(PreferencesViewTest, ChoosingDarkStoresItAndTellsTheDelegateAtOnce) {
    PreferencesView *page = showWith([](Preferences &) {});
    QStringList told;
    // Records each delegate call as before→after; the page starts on "system", as the expected
    // string shows.
    model->preferencesChanged = [&](const Preferences &before, const Preferences &after) { told << before.appearance + QStringLiteral("→") + after.appearance; };
    QTest::mouseClick(page->appearanceCards()[1], Qt::LeftButton);
    EXPECT_EQ(model->preferences().appearance, QStringLiteral("dark"));
    // Exactly one call, made at the click itself, before the save has reached the file.
    EXPECT_EQ(told, QStringList{QStringLiteral("system→dark")});
    // The file is checked only after the write lands; the match relies on the indented JSON
    // spacing.
    ASSERT_TRUE(savesLanded());
    EXPECT_TRUE(readFile(dataFile(QStringLiteral("Preferences.json"))).contains("\"appearance\": \"dark\""));
    EXPECT_TRUE(page->appearanceCards()[1]->isSelected());
    EXPECT_FALSE(page->appearanceCards()[2]->isSelected());
}

TEST_F(PreferencesViewTest, TheLayoutChipsShowAndStoreTheLayout) {
    PreferencesView *page = showWith([](Preferences &p) { p.layout = QStringLiteral("list"); });
    EXPECT_TRUE(page->listChip()->isSelected());
    EXPECT_FALSE(page->gridChip()->isSelected());
    QTest::mouseClick(page->gridChip(), Qt::LeftButton);
    EXPECT_EQ(model->preferences().layout, QStringLiteral("grid"));
    EXPECT_TRUE(page->gridChip()->isSelected());
    EXPECT_FALSE(page->listChip()->isSelected());

    // Changed elsewhere (the panel, another page), the chips follow.
    Preferences list = model->preferences();
    list.layout = QStringLiteral("list");
    model->setPreferences(list);
    EXPECT_TRUE(page->listChip()->isSelected());
}

TEST_F(PreferencesViewTest, TheMusicMenuNamesTheStoredApplicationAndStoresTheChoice) {
    const struct {
        const char *stored;
        const char *label;
    } cases[] = {{"com.spotify.client", "Spotify"}, {"com.apple.Music", "Apple Music"}, {"org.example.player", "Apple Music"}};
    PreferencesView *page = showWith([](Preferences &) {});
    EXPECT_EQ(page->musicMenu()->title(), QStringLiteral("音乐应用"));
    EXPECT_EQ(page->musicMenu()->width(), 140);
    for (const auto &c : cases) {
        Preferences preferences = model->preferences();
        preferences.musicApp = QString::fromLatin1(c.stored);
        model->setPreferences(preferences);
        EXPECT_EQ(page->musicMenu()->valueLabel(), QString::fromUtf8(c.label)) << c.stored;
    }
    // Two entries; the second is the one that stores the Spotify bundle id.
    const QList<QAction *> entries = page->musicMenu()->menu()->actions();
    ASSERT_EQ(entries.size(), 2);
    entries[1]->trigger();
    EXPECT_EQ(model->preferences().musicApp, QStringLiteral("com.spotify.client"));
    EXPECT_EQ(page->musicMenu()->valueLabel(), QStringLiteral("Spotify"));
}

// MARK: Launch at login

struct LoginCase {
    const char *name;
    // Runs on the simulated host after the page is shown and before the click, so the click meets
    // the scripted answer.
    std::function<void(PreferencesViewTest &, SimHost &)> arrange;
    bool on;
    // Expected start of the banner; empty means no banner at all.
    QString banner;
};

void PrintTo(const LoginCase &c, std::ostream *out) { *out << c.name; }

class LoginTable : public PreferencesViewTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginTable, TheSwitchShowsWhatTheSystemAnswered) {
    PreferencesView *page = showWith([](Preferences &) {});
    ASSERT_FALSE(page->loginSwitch()->isOn());
    GetParam().arrange(*this, *host);
    QTest::mouseClick(page->loginSwitch(), Qt::LeftButton);
    EXPECT_EQ(page->loginSwitch()->isOn(), GetParam().on);
    EXPECT_EQ(model->loginEnabled(), GetParam().on);
    // A prefix, because a refusal's banner goes on with the error's text.
    EXPECT_TRUE(model->banner().startsWith(GetParam().banner)) << model->banner().toStdString();
    // Needed as well because every string starts with an empty prefix, so the line above alone
    // cannot prove there is no banner.
    EXPECT_EQ(model->banner().isEmpty(), GetParam().banner.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LoginTable,
    ::testing::Values(LoginCase{"registered", [](PreferencesViewTest &, SimHost &) {}, true, QString()},
                      LoginCase{"waiting for approval",
                                [](PreferencesViewTest &, SimHost &mac) {
                                    // Registration is accepted but left waiting for the user's
                                    // approval, so the switch must stay off.
                                    mac.store().update([](QJsonObject &state) {
                                        setValueAt(state, {QStringLiteral("loginItem"), QStringLiteral("requiresApproval")}, true);
                                    });
                                },
                                false, QStringLiteral("请在系统设置 → 通用 → 登录项中允许青禾小舟启动")},
                      LoginCase{"refused",
                                [](PreferencesViewTest &, SimHost &mac) {
                                    // Makes the host's login item registration call fail.
                                    mac.scriptCallFault(CallFault{QStringLiteral("loginItem.register"), QString(), CallFaultKind::Fail});
                                },
                                false, QStringLiteral("开机启动设置失败：")}));

// MARK: The way to the shortcuts, and quitting

TEST_F(PreferencesViewTest, SettingsGoesToTheShortcutsPageKeepingTheLibrarySearchAndTheReplacedPageGoesSafely) {
    // Guarded pointer, so the test can see the page deleted without touching freed memory.
    QPointer<PreferencesView> page = showWith([](Preferences &) {});
    model->setPage(QStringLiteral("settings"));
    model->setQuery(QStringLiteral("蓝牙"));
    model->setCategory(QStringLiteral("音频与设备"));
    bool shownSettings = false;
    model->showSettings = [&] { shownSettings = true; };
    // As the settings root does: the page goes once the page changed, from inside its own click.
    QObject::connect(model.get(), &AppModel::pageChanged, page, [&] { page->deleteLater(); });
    // The click must finish while its own page is already marked for deletion.
    QTest::mouseClick(page->keysButton(), Qt::LeftButton);
    EXPECT_EQ(model->page(), QStringLiteral("keys"));
    EXPECT_EQ(model->query(), QStringLiteral("蓝牙"));
    EXPECT_EQ(model->category(), QStringLiteral("音频与设备"));
    EXPECT_FALSE(shownSettings);
    // Runs the deferred deletions that deleteLater scheduled.
    spinDeletions();
    EXPECT_TRUE(page.isNull());
}

TEST_F(PreferencesViewTest, QuitSendsTheApplicationsQuitRequest) {
    PreferencesView *page = showWith([](Preferences &) {});
    EXPECT_EQ(page->quitButton()->text(), QStringLiteral("退出青禾小舟"));
    EXPECT_EQ(page->quitButton()->toolTip(), QStringLiteral("退出青禾小舟（⌘Q）"));

    // The application answers a quit request only while its event loop runs, as the shell's does.
    struct QuitCatcher : QObject {
        int requests = 0;
        bool eventFilter(QObject *watched, QEvent *event) override {
            // Lets every other event and object through untouched.
            if (watched != qApp || event->type() != QEvent::Quit) return false;
            ++requests;
            QCoreApplication::exit(0);
            return true;
        }
    } catcher;
    // Installed before exec so the first Quit event is already caught.
    qApp->installEventFilter(&catcher);
    // Queued, so the click happens only once exec is running and a quit request can be answered.
    QTimer::singleShot(0, page, [page] { QTest::mouseClick(page->quitButton(), Qt::LeftButton); });
    // Only a failure waits for this.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Ends exec with 1 if no quit ever arrives, so the check below fails instead of the test
    // hanging.
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(30s);
    // Returns 0 only through the catcher.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // Removed before the catcher, a local object, goes out of scope.
    qApp->removeEventFilter(&catcher);
    // Exactly one request, so one click sends the quit request only once.
    EXPECT_EQ(catcher.requests, 1);
}

} // namespace
