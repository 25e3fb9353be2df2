// The shortcut recorder driven by real clicks and key presses on the offscreen platform: what it
// records, what it refuses, how a recording ends, and the suspension of the global shortcuts
// around it.

#include "ui/controls/ShortcutRecorder.h"

#include "services/HotkeyManager.h"
#include "services/NotificationCenter.h"
#include "support/Async.h"
#include "support/PrintTo.h"
#include "support/Rendering.h"
#include "support/SimHostFixture.h"
#include "ui/style/FocusRing.h"
#include "ui/style/QuickStyle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const QString kPrompt = QStringLiteral("请按快捷键 · Esc 取消");
const Hotkey kOptionSpace{keycode::kSpace, hotkey::kOption, QStringLiteral("⌥ Space")};

class ShortcutRecorderTest : public SimHostFixture {
protected:
    void SetUp() override {
        SimHostFixture::SetUp();
        QObject::connect(&NotificationCenter::defaultCenter(), &NotificationCenter::posted, &window,
                         [this](const QString &name, const QVariant &object) {
                             if (name == notification::kShortcutRecordingChanged) posted.push_back(object.toBool());
                         });
        recorder = new ShortcutRecorder(host->keyboard(), host->systemSound(), kOptionSpace, [this](const Hotkey &hotkey) {
            recorded.push_back(hotkey);
            return accept;
        });
        elsewhere = new QLineEdit;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(recorder);
        layout->addWidget(elsewhere);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    RecorderButton *button() { return recorder->button(); }
    void click() { QTest::mouseClick(button(), Qt::LeftButton); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(button(), key, modifiers); }

    QWidget window;
    ShortcutRecorder *recorder = nullptr;
    QLineEdit *elsewhere = nullptr;
    bool accept = true;
    std::vector<Hotkey> recorded;
    std::vector<bool> posted;
};

TEST_F(ShortcutRecorderTest, RecordsACombinationWithControlOptionOrCommand) {
    EXPECT_EQ(button()->text(), QStringLiteral("⌥ Space"));
    click();
    EXPECT_EQ(button()->text(), kPrompt);
    EXPECT_TRUE(button()->hasFocus());
    EXPECT_THAT(posted, ElementsAre(true));

    // Qt's Meta is the Control key: ⌃ ⇧ ↑.
    press(Qt::Key_Up, Qt::MetaModifier | Qt::ShiftModifier);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0], (Hotkey{126, 4608, QStringLiteral("⌃ ⇧ ↑")}));
    EXPECT_EQ(button()->text(), QStringLiteral("⌃ ⇧ ↑"));
    EXPECT_FALSE(button()->hasFocus());
    EXPECT_THAT(posted, ElementsAre(true, false));
    EXPECT_EQ(host->beeps(), 0u);

    // Refused by the page: the title from before the click comes back.
    accept = false;
    click();
    press(Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(recorded.back().label, QStringLiteral("⌥ K"));
    EXPECT_EQ(button()->text(), QStringLiteral("⌃ ⇧ ↑"));
    EXPECT_THAT(posted, ElementsAre(true, false, true, false));
}

TEST_F(ShortcutRecorderTest, LabelsKeysByTheirNamesCharactersOrDisplayNames) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::uint32_t keyCode;
        std::uint32_t mask;
        const char *label;
    } cases[] = {
        {Qt::Key_Space, Qt::AltModifier, 49, 2048, "⌥ Space"},
        {Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier, 36, 2304, "⌥ ⌘ Return"},
        // Tab is recorded rather than moving the focus.
        {Qt::Key_Tab, Qt::MetaModifier, 48, 4096, "⌃ Tab"},
        {Qt::Key_Backspace, Qt::MetaModifier, 51, 4096, "⌃ Delete"},
        {Qt::Key_Left, Qt::ControlModifier | Qt::MetaModifier, 123, 4352, "⌃ ⌘ ←"},
        {Qt::Key_1, Qt::MetaModifier | Qt::AltModifier, 18, 6144, "⌃ ⌥ 1"},
        {Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier, 18, 768, "⇧ ⌘ 1"},
        {Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier, 38, 768, "⇧ ⌘ J"},
        {Qt::Key_Slash, Qt::AltModifier, 44, 2048, "⌥ /"},
        {Qt::Key_F5, Qt::ControlModifier, 96, 256, "⌘ F5"},
        {Qt::Key_PageUp, Qt::AltModifier, 116, 2048, "⌥ ⇞"},
    };
    for (const auto &c : cases) {
        click();
        press(c.key, c.modifiers);
        ASSERT_FALSE(recorded.empty()) << c.label;
        EXPECT_EQ(recorded.back(), (Hotkey{c.keyCode, c.mask, QString::fromUtf8(c.label)}));
        EXPECT_EQ(button()->text(), QString::fromUtf8(c.label));
        recorded.clear();
    }
    EXPECT_FALSE(elsewhere->hasFocus());
    EXPECT_EQ(host->beeps(), 0u);
}

TEST_F(ShortcutRecorderTest, RecordsThePhysicalKeyOfTheLayoutInUseAndNamesWhatItTypes) {
    // A Mac with a German keyboard, where Z and Y swap places: the key labelled Z is the one a US
    // layout calls Y (16), and the Mac's event says so.
    const NativeKeyboard mac;
    auto *german = new ShortcutRecorder(mac, host->systemSound(), std::nullopt, [this](const Hotkey &hotkey) {
        recorded.push_back(hotkey);
        return true;
    });
    window.layout()->addWidget(german);
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers, std::uint32_t virtualKey, const QString &text) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, 0, virtualKey, 0, text);
        QApplication::sendEvent(german->button(), &event);
    };

    QTest::mouseClick(german->button(), Qt::LeftButton);
    press(Qt::Key_Z, Qt::MetaModifier | Qt::AltModifier, 16, QStringLiteral("z"));
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0], (Hotkey{16, hotkey::kControl | hotkey::kOption, QStringLiteral("⌃ ⌥ Z")}));
    EXPECT_EQ(german->button()->text(), QStringLiteral("⌃ ⌥ Z"));

    // The menu's ⌘Z is on the key at the US layout's Z (6), labelled Y here; ⌘ with the key
    // labelled Z is free.
    QTest::mouseClick(german->button(), Qt::LeftButton);
    press(Qt::Key_Y, Qt::ControlModifier, 6, QStringLiteral("y"));
    EXPECT_EQ(german->button()->text(), QStringLiteral("请避开应用菜单快捷键"));
    EXPECT_EQ(host->beeps(), 1u);
    press(Qt::Key_Z, Qt::ControlModifier, 16, QStringLiteral("z"));
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[1], (Hotkey{16, hotkey::kCommand, QStringLiteral("⌘ Z")}));
}

TEST_F(ShortcutRecorderTest, BeepsAtKeysWithoutAModifierAndAtMenuShortcutsAndKeepsRecording) {
    click();
    // A modifier going down alone is no key press yet.
    press(Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(host->beeps(), 0u);
    press(Qt::Key_A);
    press(Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(host->beeps(), 2u);
    EXPECT_EQ(button()->text(), kPrompt);

    // ⌘Q belongs to the application's menu.
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(host->beeps(), 3u);
    EXPECT_EQ(button()->text(), QStringLiteral("请避开应用菜单快捷键"));
    EXPECT_TRUE(recorded.empty());
    EXPECT_THAT(posted, ElementsAre(true));

    // Still recording: the next combination is taken.
    press(Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].label, QStringLiteral("⌥ ⌘ Q"));
    EXPECT_THAT(posted, ElementsAre(true, false));
}

TEST_F(ShortcutRecorderTest, EscapeOrAClickElsewhereEndsTheRecordingOnceWithTheEarlierTitle) {
    // Escape, even after a menu shortcut replaced the title.
    click();
    press(Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(button()->text(), QStringLiteral("请避开应用菜单快捷键"));
    press(Qt::Key_Escape);
    EXPECT_EQ(button()->text(), QStringLiteral("⌥ Space"));
    EXPECT_FALSE(button()->hasFocus());
    EXPECT_THAT(posted, ElementsAre(true, false));

    // A second click while recording changes nothing; a click elsewhere ends it.
    click();
    click();
    QTest::mouseClick(elsewhere, Qt::LeftButton);
    EXPECT_TRUE(elsewhere->hasFocus());
    EXPECT_EQ(button()->text(), QStringLiteral("⌥ Space"));
    EXPECT_THAT(posted, ElementsAre(true, false, true, false));
    press(Qt::Key_K, Qt::AltModifier);
    EXPECT_TRUE(recorded.empty());

    // Going away in the middle of a recording ends it too.
    click();
    delete recorder;
    spin();
    EXPECT_THAT(posted, ElementsAre(true, false, true, false, true, false));
}

TEST_F(ShortcutRecorderTest, AWindowHiddenOrClosedMidRecordingEndsItAndTheShortcutsComeBack) {
    HotkeyManager manager(host->hotKeys());
    manager.install({{QStringLiteral("panel"), kOptionSpace}}, [](const QString &) {});
    for (const bool closing : {false, true}) {
        click();
        ASSERT_EQ(host->registeredHotKeys(), 0u);
        if (closing) {
            window.close();
        } else {
            window.hide();
        }
        spin();
        EXPECT_EQ(host->registeredHotKeys(), 1u) << closing;
        EXPECT_EQ(button()->text(), QStringLiteral("⌥ Space")) << closing;
        EXPECT_FALSE(manager.suspended()) << closing;
        // Shown again, the control is at rest and a key press records nothing.
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        press(Qt::Key_K, Qt::AltModifier);
        EXPECT_TRUE(recorded.empty()) << closing;
    }
    EXPECT_THAT(posted, ElementsAre(true, false, true, false));
}

// A settings page or window holding a recorder: notes when its own part is gone, so that what
// reaches it afterwards, while its base classes are still being destroyed, shows.
class Owner final : public QWidget {
public:
    explicit Owner(bool &destroying, QWidget *parent = nullptr) : QWidget(parent), m_destroying(destroying) {}
    ~Owner() override { m_destroying = true; }

private:
    bool &m_destroying;
};

TEST_F(ShortcutRecorderTest, ARecorderDestroyedMidRecordingEndsItOnceItsOwnerIsGone) {
    HotkeyManager manager(host->hotKeys());
    manager.install({{QStringLiteral("panel"), kOptionSpace}}, [](const QString &) {});
    bool destroying = false;
    std::vector<bool> reachedWhileDestroying;
    QObject::connect(&NotificationCenter::defaultCenter(), &NotificationCenter::posted, &window,
                     [&](const QString &, const QVariant &) { reachedWhileDestroying.push_back(destroying); });
    manager.errorsChanged = [&](const QStringList &) { reachedWhileDestroying.push_back(destroying); };

    // The page inside a window, and a window of its own.
    for (const bool ownWindow : {false, true}) {
        destroying = false;
        reachedWhileDestroying.clear();
        auto *owner = new Owner(destroying, ownWindow ? nullptr : &window);
        auto *inside = new ShortcutRecorder(host->keyboard(), host->systemSound(), kOptionSpace, nullptr, owner);
        if (ownWindow) {
            owner->show();
            owner->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(owner));
        } else {
            window.layout()->addWidget(owner);
            owner->show();
        }
        QTest::mouseClick(inside->button(), Qt::LeftButton);
        ASSERT_EQ(host->registeredHotKeys(), 0u);
        reachedWhileDestroying.clear();

        delete owner;
        EXPECT_THAT(reachedWhileDestroying, IsEmpty()) << ownWindow;
        spin();
        // The end of the recording, then the registration it brings back, after the destruction.
        EXPECT_THAT(reachedWhileDestroying, ElementsAre(true, true)) << ownWindow;
        EXPECT_EQ(host->registeredHotKeys(), 1u) << ownWindow;
    }

    // Another recording that begins before that end is posted posts it first: the shortcuts
    // stay suspended for the new one.
    auto *gone = new ShortcutRecorder(host->keyboard(), host->systemSound(), kOptionSpace, nullptr);
    window.layout()->addWidget(gone);
    QTest::mouseClick(gone->button(), Qt::LeftButton);
    posted.clear();
    delete gone;
    click();
    spin();
    EXPECT_THAT(posted, ElementsAre(false, true));
    EXPECT_TRUE(manager.suspended());
    EXPECT_EQ(host->registeredHotKeys(), 0u);
}

TEST_F(ShortcutRecorderTest, TheKeyboardsFocusDrawsTheRingAroundTheRecorder) {
    const QPalette palette = recorder->palette();
    // The colour 1.5 pt left of the recorder, at its middle: inside the band when it shows.
    const auto besideRecorder = [&] {
        const QImage image = test::renderWidget(&window, 2.0, ui::QuickStyle::canvas(palette));
        const QRect place = recorder->geometry();
        return test::pixelAt(image, int((place.left() - 1.5) * 2), int(place.center().y() * 2));
    };
    elsewhere->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(elsewhere, Qt::Key_Backtab);
    ASSERT_TRUE(button()->hasFocus());
    EXPECT_TRUE(ui::FocusRing::isShown(button()));
    EXPECT_TRUE(test::near(besideRecorder(), test::blend(ui::FocusRing::color(palette), ui::QuickStyle::canvas(palette)), 3));

    // A click starts a recording and keeps the focus there, without a ring.
    QTest::keyClick(button(), Qt::Key_Tab);
    EXPECT_FALSE(ui::FocusRing::isShown(button()));
    click();
    EXPECT_TRUE(button()->hasFocus());
    EXPECT_FALSE(ui::FocusRing::isShown(button()));
    EXPECT_TRUE(test::near(besideRecorder(), ui::QuickStyle::canvas(palette), 1));
    press(Qt::Key_Escape);
}

TEST_F(ShortcutRecorderTest, ShowsTheStoredShortcutExceptWhileRecording) {
    recorder->setShortcut(std::nullopt, nullptr);
    EXPECT_EQ(button()->text(), QStringLiteral("点击录制"));
    recorder->setShortcut(Hotkey{keycode::kK, hotkey::kCommand | hotkey::kOption, QStringLiteral("⌥ ⌘ K")}, nullptr);
    EXPECT_EQ(button()->text(), QStringLiteral("⌥ ⌘ K"));

    click();
    recorder->setShortcut(kOptionSpace, [this](const Hotkey &hotkey) {
        recorded.push_back(hotkey);
        return false;
    });
    EXPECT_EQ(button()->text(), kPrompt);
    // The callback given last is the one called; without one the combination is refused.
    press(Qt::Key_D, Qt::MetaModifier);
    EXPECT_EQ(recorded.size(), 1u);
    EXPECT_EQ(button()->text(), QStringLiteral("⌥ ⌘ K"));
    recorder->setShortcut(kOptionSpace, nullptr);
    click();
    press(Qt::Key_D, Qt::MetaModifier);
    EXPECT_EQ(button()->text(), QStringLiteral("⌥ Space"));
}

TEST_F(ShortcutRecorderTest, TheGlobalShortcutsPauseWhileRecordingAndComeBackWithTheNewOne) {
    HotkeyManager manager(host->hotKeys());
    QStringList ran;
    const auto run = [&ran](const QString &key) { ran.append(key); };
    std::map<QString, Hotkey> keys{{QStringLiteral("panel"), kOptionSpace}, {QStringLiteral("dark"), Hotkey{keycode::kK, hotkey::kOption, QStringLiteral("⌥ K")}}};
    manager.install(keys, run);
    QList<QStringList> reported;
    manager.errorsChanged = [&](const QStringList &messages) { reported.append(messages); };
    ASSERT_EQ(host->registeredHotKeys(), 2u);

    // The page stores the recorded shortcut at once: the manager is still suspended then, so the
    // installation only keeps it, and the end of the recording registers it.
    QStringList duringRecording{QStringLiteral("not called")};
    recorder->setShortcut(kOptionSpace, [&](const Hotkey &hotkey) {
        keys[QStringLiteral("panel")] = hotkey;
        duringRecording = manager.install(keys, run);
        return true;
    });
    click();
    EXPECT_EQ(host->registeredHotKeys(), 0u);
    // The panel's global shortcut, pressed now, reaches the recorder instead.
    EXPECT_EQ(host->pressHotKey(keycode::kSpace, hotkey::kOption), std::nullopt);
    press(Qt::Key_Space, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_THAT(duringRecording, IsEmpty());
    EXPECT_EQ(host->registeredHotKeys(), 2u);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_THAT(reported[0], IsEmpty());

    EXPECT_EQ(host->pressHotKey(keycode::kSpace, hotkey::kOption | hotkey::kShift), kSuccess);
    spin();
    EXPECT_THAT(ran, ElementsAre(QStringLiteral("panel")));
}

} // namespace
