// The screen cleaner with its real windows on the offscreen platform and the simulated Mac's
// keyboard taps and screens: what it refuses, what it covers, what it swallows, and each way it
// ends. Time is a clock the test moves; the cleaner ticks every millisecond.

#include "services/ScreenCleaner.h"

#include "platform/KeyCodes.h"
#include "platform/sim/SimHost.h"
#include "support/Async.h"
#include "support/Failure.h"
#include "support/PrintTo.h"
#include "support/SimHostFixture.h"
#include "ui/cleaner/CleanerView.h"
#include "ui/cleaner/CleanerWindows.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

const WindowAttributes kCleanerAttributes{1000, 257, false};

// The cleaner's real windows, until the one numbered `failAt` (counted from 1 over the life of
// the factory) cannot be made. Notes the number of every window that goes, with the keyboard
// taps still switched on at that moment.
class FailingWindows final : public CleanerWindowFactory {
public:
    FailingWindows(CleanerWindowFactory &real, SimHost &host) : m_real(real), m_host(host) {}

    std::unique_ptr<CleanerWindow> showCleaningWindow(ScreenCleaner &cleaner, const QRect &screenFrame) override {
        count();
        return note(m_real.showCleaningWindow(cleaner, screenFrame));
    }
    std::unique_ptr<CleanerWindow> showKeyboardLockPanel(ScreenCleaner &cleaner, const QRect &screenFrame) override {
        count();
        return note(m_real.showKeyboardLockPanel(cleaner, screenFrame));
    }

    int failAt = 0;
    std::vector<std::pair<int, std::size_t>> gone;

private:
    class Noted final : public CleanerWindow {
    public:
        Noted(std::unique_ptr<CleanerWindow> window, FailingWindows &owner, int number)
            : m_window(std::move(window)), m_owner(owner), m_number(number) {}
        ~Noted() override { m_owner.gone.emplace_back(m_number, m_owner.m_host.enabledEventTaps()); }

    private:
        std::unique_ptr<CleanerWindow> m_window;
        FailingWindows &m_owner;
        int m_number;
    };

    void count() {
        if (++m_count == failAt) throw VantermoorError(QStringLiteral("无法显示清洁窗口"));
    }
    std::unique_ptr<CleanerWindow> note(std::unique_ptr<CleanerWindow> window) {
        return std::make_unique<Noted>(std::move(window), *this, m_count);
    }

    CleanerWindowFactory &m_real;
    SimHost &m_host;
    int m_count = 0;
};

class ScreenCleanerTest : public SimHostFixture {
protected:
    void SetUp() override {
        SimHostFixture::SetUp();
        host->setAccessibilityTrusted(true);
        windows = std::make_unique<CleanerWindows>(host->windows());
        cleaner = std::make_unique<ScreenCleaner>(host->accessibility(), host->eventTaps(), host->screens(), *windows,
                                                  CleanerTiming{[this] { return clock; }, std::chrono::milliseconds(1)});
        cleaner->activeChanged = [this](bool active) { told.push_back(active); };
    }
    void TearDown() override {
        cleaner.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SimHostFixture::TearDown();
    }

    // The cleaner's windows on screen now.
    std::vector<CleanerView *> shown() {
        std::vector<CleanerView *> views;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *view = qobject_cast<CleanerView *>(widget); view && view->isVisible()) views.push_back(view);
        }
        return views;
    }
    TapVerdict key(std::uint32_t type, std::int64_t keyCode = keycode::kEscape) { return host->sendKeyEvent(type, keyCode); }
    // Lets the cleaner see the handed-on events and tick at the clock's time.
    void settle() {
        spin();
        const double target = clock;
        spinUntil([&] { return !cleaner->active() || cleaner->now() == target; });
    }
    bool endsWithin() { return spinUntil([&] { return !cleaner->active(); }, std::chrono::milliseconds(2000)); }

    double clock = 5000.0;
    std::unique_ptr<CleanerWindows> windows;
    std::unique_ptr<ScreenCleaner> cleaner;
    std::vector<bool> told;
};

TEST_F(ScreenCleanerTest, RefusesWithoutAccessibilityTrustOrAKeyboardTap) {
    host->setAccessibilityTrusted(false);
    EXPECT_EQ(failure([&] { cleaner->begin(false); }), QStringLiteral("屏幕清洁需要允许辅助功能访问"));
    host->setAccessibilityTrusted(true);
    host->scriptCallFault({QStringLiteral("eventTaps.create"), QString(), CallFaultKind::Fail});
    EXPECT_EQ(failure([&] { cleaner->begin(true); }), QStringLiteral("无法建立键盘拦截，请检查辅助功能访问后重试"));

    EXPECT_FALSE(cleaner->active());
    EXPECT_THAT(shown(), IsEmpty());
    EXPECT_THAT(told, IsEmpty());
    EXPECT_EQ(host->enabledEventTaps(), 0u);
    EXPECT_EQ(key(eventtap::kKeyDown, 0), TapVerdict::Pass);
}

TEST_F(ScreenCleanerTest, CoversEveryScreenInBlackAndSwallowsEveryKey) {
    cleaner->begin(false);
    EXPECT_TRUE(cleaner->active());
    EXPECT_THAT(told, ElementsAre(true));

    // The default Mac has two screens; each gets a borderless black window over its whole frame.
    const auto views = shown();
    std::vector<QRect> frames;
    for (CleanerView *view : views) frames.push_back(view->geometry());
    EXPECT_THAT(frames, UnorderedElementsAre(QRect(0, 0, 1512, 982), QRect(1512, 0, 2560, 1440)));
    for (CleanerView *view : views) {
        EXPECT_TRUE(view->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(host->windowAttributes(*view->windowHandle()), kCleanerAttributes);
        EXPECT_EQ(view->exitButton()->text(), QStringLiteral("退出清洁"));
        EXPECT_EQ(view->grab().toImage().pixelColor(2, 2), QColor(Qt::black));
    }

    // Every key change is swallowed, Escape and modifiers included; mouse clicks are not tapped.
    EXPECT_EQ(host->enabledEventTaps(), 1u);
    for (const std::uint32_t type : {eventtap::kKeyDown, eventtap::kKeyUp, eventtap::kFlagsChanged}) {
        EXPECT_EQ(key(type, keycode::kA), TapVerdict::Swallow) << type;
        EXPECT_EQ(key(type, keycode::kEscape), TapVerdict::Swallow) << type;
    }

    // A second begin changes nothing, not even the kind of activation.
    cleaner->begin(true);
    EXPECT_FALSE(cleaner->keyboardOnly());
    EXPECT_EQ(shown().size(), 2u);
    EXPECT_EQ(host->enabledEventTaps(), 1u);
    EXPECT_THAT(told, ElementsAre(true));

    cleaner->end();
    EXPECT_THAT(shown(), IsEmpty());
    EXPECT_EQ(host->enabledEventTaps(), 0u);
    EXPECT_EQ(key(eventtap::kKeyDown, keycode::kA), TapVerdict::Pass);
    // Ending an idle cleaner still tells its owner.
    cleaner->end();
    EXPECT_THAT(told, ElementsAre(true, false, false));
}

TEST_F(ScreenCleanerTest, KeyboardLockShowsOneSmallPanelOnTheMainScreen) {
    cleaner->begin(true);
    const auto views = shown();
    ASSERT_EQ(views.size(), 1u);
    CleanerView *panel = views[0];
    EXPECT_TRUE(cleaner->keyboardOnly());
    EXPECT_EQ(panel->size(), QSize(400, 240));
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("键盘已锁定"));
    EXPECT_FALSE(panel->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(panel->frameGeometry().center(), QRect(0, 0, 1512, 982).center());
    EXPECT_EQ(host->windowAttributes(*panel->windowHandle()), (WindowAttributes{1000, 257, true}));
    EXPECT_EQ(panel->exitButton()->text(), QStringLiteral("解锁键盘"));
    EXPECT_EQ(key(eventtap::kKeyDown, keycode::kA), TapVerdict::Swallow);

    // Its button ends the lock.
    QTest::mouseClick(panel->exitButton(), Qt::LeftButton);
    EXPECT_FALSE(cleaner->active());
    EXPECT_THAT(shown(), IsEmpty());
    EXPECT_THAT(told, ElementsAre(true, false));
    // Keyboard lock and screen cleaning keep their kind while idle.
    EXPECT_TRUE(cleaner->keyboardOnly());
}

TEST_F(ScreenCleanerTest, EndsWhenEscapeIsHeldForThreeSeconds) {
    cleaner->begin(false);
    CleanerView *view = shown().at(0);
    QLabel *hint = nullptr;
    for (QLabel *label : view->findChildren<QLabel *>()) {
        if (label->text().startsWith(QStringLiteral("长按 Esc"))) hint = label;
    }
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());

    // Held for just under three seconds and released: the hold is forgotten. (The times are
    // exact binary fractions, so that the sums compare exactly.)
    key(eventtap::kKeyDown);
    settle();
    EXPECT_EQ(cleaner->heldSince(), 5000.0);
    EXPECT_FALSE(hint->isVisible()) << "the progress of the hold shows in its place";
    clock = 5002.875;
    settle();
    key(eventtap::kKeyUp);
    settle();
    EXPECT_EQ(cleaner->heldSince(), std::nullopt);
    EXPECT_TRUE(hint->isVisible());

    // The next press counts from zero; auto-repeat does not restart the count.
    clock = 5004.0;
    key(eventtap::kKeyDown);
    settle();
    for (const double repeat : {5005.0, 5006.0}) {
        clock = repeat;
        key(eventtap::kKeyDown);
        settle();
        EXPECT_EQ(cleaner->heldSince(), 5004.0) << repeat;
    }
    // Other keys change nothing.
    key(eventtap::kKeyUp, keycode::kA);
    key(eventtap::kFlagsChanged, keycode::kEscape);
    clock = 5006.9375;
    settle();
    EXPECT_TRUE(cleaner->active());
    clock = 5007.0;
    EXPECT_TRUE(endsWithin());
    EXPECT_EQ(cleaner->heldSince(), std::nullopt);
    EXPECT_THAT(told, ElementsAre(true, false));
    EXPECT_EQ(host->enabledEventTaps(), 0u);
}

TEST_F(ScreenCleanerTest, EndsAfterThreeMinutesOrWhenTheSystemSwitchesTheTapOff) {
    cleaner->begin(false);
    clock = 5179.875;
    settle();
    EXPECT_TRUE(cleaner->active());
    clock = 5180.0;
    EXPECT_TRUE(endsWithin());
    EXPECT_THAT(shown(), IsEmpty());

    // The system switches the tap off (a slow tap, or the user's secure input): the cleaner ends
    // once the main thread gets to it, and the tap is never switched on again.
    for (const std::uint32_t reason : {eventtap::kTapDisabledByTimeout, eventtap::kTapDisabledByUserInput}) {
        cleaner->begin(true);
        host->disableEventTaps(reason);
        EXPECT_EQ(key(eventtap::kKeyDown, keycode::kA), TapVerdict::Pass);
        EXPECT_TRUE(endsWithin()) << reason;
        EXPECT_THAT(shown(), IsEmpty());
    }
    EXPECT_THAT(told, ElementsAre(true, false, true, false, true, false));
}

TEST_F(ScreenCleanerTest, AFailedBeginFreesWhatItTookInReverseOrderAndPassesTheFailureOn) {
    FailingWindows failing(*windows, *host);
    ScreenCleaner cleaner(host->accessibility(), host->eventTaps(), host->screens(), failing,
                          CleanerTiming{[this] { return clock; }, std::chrono::milliseconds(1)});
    cleaner.activeChanged = [this](bool active) { told.push_back(active); };
    // The last activation was a keyboard lock; a failed begin keeps what it showed.
    cleaner.begin(true);
    cleaner.end();
    told.clear();
    const auto expectIdle = [&](const char *when) {
        EXPECT_FALSE(cleaner.active()) << when;
        EXPECT_TRUE(cleaner.keyboardOnly()) << when;
        EXPECT_THAT(shown(), IsEmpty()) << when;
        EXPECT_EQ(host->enabledEventTaps(), 0u) << when;
        EXPECT_EQ(key(eventtap::kKeyDown, keycode::kA), TapVerdict::Pass) << when;
        // Nothing of the failed activation ticks or ends later.
        clock += 200;
        spin();
        EXPECT_THAT(told, IsEmpty()) << when;
    };

    // The second screen's window cannot be made: the first window goes, then the keyboard tap.
    failing.failAt = 3;
    EXPECT_EQ(failure([&] { cleaner.begin(false); }), QStringLiteral("无法显示清洁窗口"));
    EXPECT_THAT(failing.gone, ElementsAre(std::pair(1, 0u), std::pair(2, 1u)));
    expectIdle("a window failed");

    // The screens cannot be read (a damaged display entry): no window was made, the tap is freed.
    const QJsonArray displays = arrayAt(host->store().read(), {QStringLiteral("displays"), QStringLiteral("list")});
    host->store().update([&](QJsonObject &state) {
        QJsonArray damaged = displays;
        QJsonObject entry = damaged.at(0).toObject();
        entry.insert(QStringLiteral("online"), QStringLiteral("yes"));
        damaged.replace(0, entry);
        setValueAt(state, {QStringLiteral("displays"), QStringLiteral("list")}, damaged);
    });
    EXPECT_THAT(failure([&] { cleaner.begin(false); }).toStdString(), ::testing::HasSubstr("online"));
    expectIdle("the screens could not be read");

    // Mended, the next begin covers both screens.
    host->store().update([&](QJsonObject &state) { setValueAt(state, {QStringLiteral("displays"), QStringLiteral("list")}, displays); });
    cleaner.begin(false);
    EXPECT_EQ(shown().size(), 2u);
    EXPECT_THAT(told, ElementsAre(true));
    cleaner.end();
}

TEST_F(ScreenCleanerTest, WithoutAScreenASecondBeginStartsNothingAndEndFreesTheKeyboard) {
    // Every display offline: there is no screen to cover.
    host->store().update([](QJsonObject &state) {
        QJsonArray list = arrayAt(state, {QStringLiteral("displays"), QStringLiteral("list")});
        for (qsizetype i = 0; i < list.size(); ++i) {
            QJsonObject display = list.at(i).toObject();
            display.insert(QStringLiteral("online"), false);
            list.replace(i, display);
        }
        setValueAt(state, {QStringLiteral("displays"), QStringLiteral("list")}, list);
    });
    ASSERT_THAT(host->screens().frames(), IsEmpty());

    cleaner->begin(false);
    cleaner->begin(false);
    EXPECT_TRUE(cleaner->active());
    EXPECT_THAT(shown(), IsEmpty());
    EXPECT_EQ(host->enabledEventTaps(), 1u);
    EXPECT_THAT(told, ElementsAre(true));

    cleaner->end();
    EXPECT_EQ(host->enabledEventTaps(), 0u);
    EXPECT_EQ(key(eventtap::kKeyDown, keycode::kA), TapVerdict::Pass);
    // Nothing of the activation is left to end it again later.
    clock += 200;
    spin();
    EXPECT_THAT(told, ElementsAre(true, false));
}

TEST_F(ScreenCleanerTest, WorkHandedOnToACleanerThatIsGoneDoesNothing) {
    cleaner->begin(false);
    key(eventtap::kKeyDown);
    host->disableEventTaps(eventtap::kTapDisabledByTimeout);
    cleaner.reset();
    spin();
    EXPECT_EQ(host->enabledEventTaps(), 0u);
    EXPECT_EQ(key(eventtap::kKeyDown, keycode::kA), TapVerdict::Pass);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_THAT(shown(), IsEmpty());
    EXPECT_THAT(told, ElementsAre(true));
}

} // namespace
