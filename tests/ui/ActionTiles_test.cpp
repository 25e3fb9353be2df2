// The tiles and their pieces on a real model over a simulated Mac whose settings are kept in
// memory: what a tile shows for each kind of action and state of its setting, what its controls
// do, how the cards of a grid row line up, how a tile waits, the verbs and menu widths, the
// popover of a setting that cannot be switched, and the context menu.

#include "app/model/AppModel.h"
#include "support/PrintTo.h"
#include "support/ViewFixture.h"
#include "ui/components/IconButton.h"
#include "ui/components/LimitedText.h"
#include "ui/components/Popover.h"
#include "ui/components/Switch.h"
#include "ui/settings/FavoriteManagementItem.h"
#include "ui/tiles/ActionControl.h"
#include "ui/tiles/ChoiceMenuButton.h"
#include "ui/tiles/QuickActionLabel.h"
#include "ui/tiles/QuickActionOperation.h"
#include "ui/tiles/UnavailableActionInfo.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace vantermoor::ui;
using Form = QuickActionOperation::Form;

namespace {

// Looks up a catalogue action by id and dereferences the result without checking it, so every id
// passed here must be one the catalogue defines. The verbs test passes its ids, including one
// outside the catalogue, straight to verb instead.
const ActionDefinition &action(const char *id) { return *ActionDefinition::find(QString::fromLatin1(id)); }

// An action of the pending kind that the catalogue lacks. It gives the table its notOffered case,
// whose caption reads that the action is not open yet.
ActionDefinition pendingAction() {
    return ActionDefinition(QStringLiteral("later"), QStringLiteral("即将推出"), QStringLiteral("star"), QStringLiteral("快捷操作"),
                            QStringLiteral("还在路上。"), ActionDefinition::Kind::pending());
}

// The model, the memory Mac and the make/makeRead/readAll helpers come from ViewFixture. This
// fixture adds top-level windows that stay alive until the next case or teardown. Each tile is
// parented into its window through a layout, so destroying a window destroys its tiles.
class ActionTilesTest : public ViewFixture {
protected:
    // The tile shown in a window of its own, kept until the next case.
    ActionControl *showTile(const ActionDefinition &shown, bool compact) {
        // The window is held in the vector rather than returned, so it outlives this call and can
        // be dropped all at once by windows.clear().
        windows.push_back(std::make_unique<QWidget>());
        QWidget *window = windows.back().get();
        auto *column = new QVBoxLayout(window);
        auto *tile = new ActionControl(*model, shown, compact);
        column->addWidget(tile);
        // 372 is the width the grid gets between the content's paddings, which is the width of a
        // list row. 182 is one grid column: (372 − 8) / 2.
        window->resize(compact ? 372 : 182, 100);
        window->show();
        return tile;
    }
    QWidget *newWindow() {
        windows.push_back(std::make_unique<QWidget>());
        return windows.back().get();
    }
    // Grid cards side by side as the panel's grid lays a row out: two columns 8 apart in the
    // 372 pt between the content's paddings.
    QList<ActionControl *> showGridRow(std::initializer_list<const char *> ids) {
        QWidget *window = newWindow();
        auto *row = new QHBoxLayout(window);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        QList<ActionControl *> cards;
        for (const char *id : ids) {
            cards << new ActionControl(*model, action(id), false);
            row->addWidget(cards.back(), 1);
        }
        window->resize(372, 100);
        window->show();
        return cards;
    }

    // A write of the key held in flight: its id is busy until the memory Mac lets it go.
    void holdWrite(SettingKey key) {
        // Suspending the write before the model's set starts keeps it in flight. The key then
        // stays in model->busy() until memory->release() and a settle. Being an ASSERT inside a
        // helper, a failure here ends only this function, not the calling test.
        memory->suspend(MemoryGateway::Operation::write, key);
        runModelTask(*model, model->set(key, true));
        ASSERT_TRUE(model->busy().contains(key.rawValue()));
    }

    // Windows are cleared before the base teardown runs, so every tile holding a reference to the
    // model is destroyed first.
    void TearDown() override {
        windows.clear();
        ViewFixture::TearDown();
    }

    std::vector<std::unique_ptr<QWidget>> windows;
};

// A table of states, each shown twice: as a grid card, where the status is a caption widget, and
// as a compact list row, where the same text becomes the label's second line. The tone is accent
// only when the setting reads on.
TEST_F(ActionTilesTest, ATileShowsItsActionsKindAndState) {
    struct Case {
        const char *name;
        ActionDefinition shown;
        // The hook runs on the fresh memory Mac before the model is made, so a set value or a read
        // failure is in place for its first read.
        std::function<void(MemoryGateway &)> prepare;  // before the first read
        bool read;
        Form form;
        // Choices carry no status text, so an empty expected caption also means the card has no
        // caption widget; the check at 140 relies on this.
        QString caption;  // empty: none (a choice)
        bool on;
        bool interactive;
    };
    // The key and value are captured by value, because the returned hook runs later, inside the
    // loop, after this lambda has returned.
    const auto set = [](SettingKey key, SettingValue value) { return [key, value](MemoryGateway &mac) { mac.set(key, value); }; };
    const auto failRead = [](SettingKey key) {
        return [key](MemoryGateway &mac) { mac.fail(MemoryGateway::Operation::read, key, QStringLiteral("无法读取")); };
    };
    const auto nothing = [](MemoryGateway &) {};
    const Case cases[] = {
        {"on", action("dark"), set(SettingKey::dark, SettingValue::toggle(true)), true, Form::toggle, QStringLiteral("已开启"), true, true},
        {"off", action("dark"), nothing, true, Form::toggle, QStringLiteral("已关闭"), false, true},
        {"unreadable", action("dark"), failRead(SettingKey::dark), true, Form::unavailableInfo, QStringLiteral("暂不可用"), false, false},
        {"a level", action("dark"), set(SettingKey::dark, SettingValue::level(0.5)), true, Form::unavailableInfo, QStringLiteral("暂不可用"), false, false},
        {"not read yet", action("dark"), nothing, false, Form::unavailableInfo, QStringLiteral("正在读取…"), false, false},
        {"Do Not Disturb not read yet", action("dnd"), nothing, false, Form::focusButton, QStringLiteral("正在读取…"), false, false},
        {"Do Not Disturb unreadable", action("dnd"), failRead(SettingKey::dnd), true, Form::focusButton, QStringLiteral("暂不可用"), false, false},
        {"a choice", action("headphones"), nothing, true, Form::choice, QString(), false, false},
        {"the music choice", action("music"), nothing, true, Form::music, QString(), false, false},
        {"immediate", action("lock"), nothing, true, Form::verb, QStringLiteral("点按执行"), false, false},
        {"reviewed", action("trash"), nothing, true, Form::verb, QStringLiteral("执行前确认"), false, false},
        {"pending", pendingAction(), nothing, true, Form::notOffered, QStringLiteral("暂未开放"), false, false},
    };
    // Each case starts from nothing in this order. Old tiles go first so none outlives its model,
    // then the model, then a new memory Mac that the fixture's settings also point at, then the
    // case's hook, and last the model is made.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        windows.clear();
        model.reset();
        memory = memoryMac();
        settings = memory;
        c.prepare(*memory);
        // When read is false the model is made without reading. That gives the reading caption
        // "正在读取…" that the two not-read-yet cases expect.
        c.read ? (void)makeRead() : (void)make();

        ActionControl *card = showTile(c.shown, false);
        EXPECT_EQ(card->operation()->form(), c.form);
        // A null caption is compared as an empty string, which matches the table's rule for
        // choices.
        EXPECT_EQ(card->caption() ? card->caption()->text() : QString(), c.caption);
        if (card->caption()) {
            EXPECT_EQ(card->caption()->tone(), c.on ? Tone::accent : Tone::secondary);
        }
        EXPECT_EQ(card->isSelected(), c.on);
        EXPECT_EQ(card->label()->content().active, c.on);
        EXPECT_EQ(card->label()->isInteractive(), c.interactive);
        // On a card the second line stays empty even when there is a status, so the text is never
        // shown twice.
        EXPECT_TRUE(card->label()->content().secondLine.isEmpty()) << "the card's caption is a line of its own";

        // The same action as a compact row. The row has no caption widget and puts the status text
        // and tone on the label instead.
        ActionControl *row = showTile(c.shown, true);
        EXPECT_EQ(row->caption(), nullptr);
        EXPECT_EQ(row->label()->content().secondLine, c.caption) << "a list row's status line; none for a choice";
        EXPECT_EQ(row->label()->content().secondTone, c.on ? Tone::accent : Tone::secondary);
        EXPECT_EQ(row->operation()->form(), c.form);
        // Both the row and the card must reach their minimum heights whatever form they take,
        // including the short verb and info forms.
        EXPECT_GE(row->height(), ActionControl::rowMinimumHeight);
        EXPECT_GE(card->height(), ActionControl::cardMinimumHeight);
    }
}

// A held write turns the tile into a spinner of the fixed progress size, with a processing status
// and a disabled label. Releasing the write and settling restores the switch and re-enables the
// label.
TEST_F(ActionTilesTest, ABusyActionShowsTheSpinnerAndWaits) {
    makeRead();
    ActionControl *tile = showTile(action("dark"), true);
    holdWrite(SettingKey::dark);
    EXPECT_EQ(tile->operation()->form(), Form::progress);
    EXPECT_EQ(tile->operation()->control()->size(), QuickActionOperation::progressFrame);
    EXPECT_EQ(tile->label()->content().secondLine, QStringLiteral("正在处理…"));
    EXPECT_FALSE(tile->label()->isEnabled());

    memory->release();
    ASSERT_TRUE(settleViews());
    EXPECT_EQ(tile->operation()->form(), Form::toggle);
    EXPECT_TRUE(tile->label()->isEnabled());
}

// Each pair puts two different forms side by side (choice, switch, music, focus button, verb) to
// check that headings and controls align across a row. dnd's read fails first so that it shows its
// focus button.
TEST_F(ActionTilesTest, TheCardsOfAGridRowLineUp) {
    // Do Not Disturb unreadable offers its button.
    memory->fail(MemoryGateway::Operation::read, SettingKey::dnd, QStringLiteral("快捷指令没有回应"));
    makeRead();
    const std::pair<const char *, const char *> rows[] = {
        {"headphones", "dark"}, {"dark", "music"}, {"dnd", "awake"}, {"lock", "energy"}, {"eject", "dnd"},
    };
    for (const auto &[left, right] : rows) {
        SCOPED_TRACE(std::string(left) + " beside " + right);
        const QList<ActionControl *> cards = showGridRow({left, right});
        QWidget *window = cards.front()->window();
        const auto top = [window](QWidget *widget) { return widget->mapTo(window, QPoint(0, 0)).y(); };
        // The vertical midpoint of a widget in window coordinates uses integer halving. The
        // control check at 190 therefore allows one pixel, so controls of unequal height still
        // count as centred.
        const auto middle = [window](QWidget *widget) { return widget->mapTo(window, QPoint(0, widget->height() / 2)).y(); };
        // The headings with their badges on one line, and the controls on one line below.
        EXPECT_EQ(top(cards[0]->label()), top(cards[1]->label()));
        EXPECT_EQ(cards[0]->label()->height(), cards[1]->label()->height());
        EXPECT_NEAR(middle(cards[0]->operation()->control()), middle(cards[1]->operation()->control()), 1);
        for (ActionControl *card : cards) {
            // 12 is the card's top inset; every label must start there whatever control sits below
            // it.
            EXPECT_EQ(card->label()->y(), 12) << card->action().id.toStdString() << ": laid out from the top";
            EXPECT_GE(card->height(), ActionControl::cardMinimumHeight);
        }
    }
}

// A menu face's left edge must line up both with the caption text of a switch card beside it and
// with its own card's label. The expected widths are the compact menuWidth values from the later
// table: 105 for music, 142 for the others shown here.
TEST_F(ActionTilesTest, AMenuFaceStartsAtTheTextColumnOfTheCaptions) {
    makeRead();
    for (const char *id : {"headphones", "music", "resolution"}) {
        SCOPED_TRACE(id);
        const QList<ActionControl *> cards = showGridRow({id, "dark"});
        ChoiceMenuButton *face = cards[0]->operation()->choiceMenu();
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->mapTo(cards[0], QPoint(0, 0)).x(), cards[1]->caption()->mapTo(cards[1], QPoint(0, 0)).x());
        EXPECT_EQ(face->mapTo(cards[0], QPoint(0, 0)).x(), cards[0]->label()->x());
        // The width is checked in the 182-wide card to show that the face is not stretched to fill
        // the column.
        EXPECT_EQ(face->width(), QString::fromLatin1(id) == QLatin1String("music") ? 105 : 142) << "the face keeps its width";
    }
}

// The model is made first, and the dnd read is failed before the forced refresh. The status then
// becomes the install hint, which must show in full both on a grid card and in the favourites
// grid.
TEST_F(ActionTilesTest, TheDoNotDisturbHintShowsWholeBesideItsButton) {
    make();
    // The companion shortcut is missing: the caption says what to do.
    memory->fail(MemoryGateway::Operation::read, SettingKey::dnd, QStringLiteral("快捷指令没有回应"));
    ASSERT_TRUE(await(model->refresh(true)));
    ASSERT_EQ(model->actionStatus(action("dnd")), QStringLiteral("首次使用需安装"));

    // In the panel's grid, at the width of its column.
    ActionControl *card = showGridRow({"dnd", "dark"}).front();
    ASSERT_EQ(card->operation()->form(), Form::focusButton);
    EXPECT_EQ(card->caption()->shownLines().join(QString()), QStringLiteral("首次使用需安装"));
    // The caption's right edge, in card coordinates, must not pass the left edge of the operation,
    // so the hint never runs under the button.
    EXPECT_LE(card->caption()->mapTo(card, QPoint(card->caption()->width(), 0)).x(), card->operation()->mapTo(card, QPoint(0, 0)).x());

    // In the favourites' grid, at its narrowest cell.
    QWidget *window = newWindow();
    auto *column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    auto *item = new FavoriteManagementItem(*model, action("dnd"), false);
    column->addWidget(item);
    // 240 is the narrowest cell this test gives the favourites item, and the item must keep
    // exactly gridHeight there.
    window->resize(240, FavoriteManagementItem::gridHeight);
    window->show();
    QuickActionLabel *label = item->findChild<QuickActionLabel *>();
    ASSERT_NE(label, nullptr);
    // shownSecondLine gives the lines as wrapped at the label's width. Joining them back must
    // reproduce the whole hint, which proves that nothing was elided.
    const QStringList shown = QuickActionHeading::shownSecondLine(label->content(), label->width());
    EXPECT_EQ(shown.join(QString()), QStringLiteral("首次使用需安装"));
    EXPECT_EQ(item->height(), FavoriteManagementItem::gridHeight);
    EXPECT_LE(QuickActionHeading::height(label->content(), label->width()), label->height()) << "within the item's height";
}

TEST_F(ActionTilesTest, AWaitingTileFadesAsAWhole) {
    makeRead();
    const QList<ActionControl *> cards = showGridRow({"dark", "dnd", "lock", "headphones"});
    // Four grid cards of different forms plus a compact dnd row. every() checks the label, the
    // caption where the tile has one, and the operation together.
    const QList<ActionControl *> tiles = QList<ActionControl *>(cards) << showTile(action("dnd"), true);
    const auto every = [&](bool enabled) {
        for (ActionControl *tile : tiles) {
            SCOPED_TRACE(tile->action().id.toStdString());
            EXPECT_EQ(tile->label()->isEnabled(), enabled) << "the name and badge";
            if (tile->caption()) {
                EXPECT_EQ(tile->caption()->isEnabled(), enabled) << "the caption";
            }
            EXPECT_EQ(tile->operation()->isEnabled(), enabled) << "the control";
        }
    };
    // Do Not Disturb unread: its name is no button, yet it waits with the rest.
    memory->fail(MemoryGateway::Operation::read, SettingKey::dnd, QStringLiteral("快捷指令没有回应"));
    readAll();
    ASSERT_EQ(cards[1]->operation()->form(), Form::focusButton);
    every(true);
    // Holding a scene start keeps the engine busy, which should disable every part of every tile,
    // including dnd's label even though it is no button.
    holdSceneStart(*memory, true);
    every(false);
    // The faded name still offers the details, through the tile beneath it.
    ActionControl *dnd = cards[1];
    const QPoint inside = dnd->label()->mapTo(dnd->window(), dnd->label()->rect().center());
    // The right click goes to the window at the label's centre, not to the disabled label itself.
    // Qt's own routing then picks the receiver, and the tile's context menu must still open.
    QTest::mouseClick(dnd->window()->windowHandle(), Qt::RightButton, {}, inside);
    EXPECT_TRUE(dnd->contextMenu()->isVisible());
    dnd->contextMenu()->close();
    releaseHeld();
    every(true);

    // A tile whose own write is in flight: its caption fades with its name.
    ActionControl *card = cards.front();
    // Separately from the engine wait, a tile's own pending write disables its caption along with
    // its label. After release and settle the caption is enabled again.
    holdWrite(SettingKey::dark);
    EXPECT_FALSE(card->label()->isEnabled());
    EXPECT_FALSE(card->caption()->isEnabled());
    memory->release();
    ASSERT_TRUE(settleViews());
    EXPECT_TRUE(card->caption()->isEnabled());
}

TEST_F(ActionTilesTest, AMenuFaceLosesItsWashOnceItsMenuCloses) {
    makeRead();
    ActionControl *tile = showTile(action("headphones"), false);
    ChoiceMenuButton *face = tile->operation()->choiceMenu();
    // The window must be exposed before synthetic moves register. The move to (1, 1) first puts
    // the pointer inside the window, so the move onto the face arrives as an enter.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tile->window()));
    QTest::mouseMove(tile->window(), QPoint(1, 1));
    QTest::mouseMove(face, face->rect().center());
    ASSERT_TRUE(spinUntil([face] { return face->state().hovered; }));
    QTest::mousePress(face, Qt::LeftButton, {}, face->rect().center());
    ASSERT_TRUE(face->menu()->isVisible());

    // The pointer leaves while the menu is open, and the menu closes elsewhere: outside the
    // window, where no event tells the face (the face kept its hover, as a Mac leaves it).
    QCursor::setPos(face->mapToGlobal(QPoint(0, 0)) + QPoint(-200, 300));
    // The cursor is moved 200 left and 300 down, out of the window, while the face is forced to
    // keep WA_UnderMouse. Closing the menu must still clear hovered and pressed, so the face has
    // to decide from where the cursor really is.
    face->setAttribute(Qt::WA_UnderMouse, true);
    face->menu()->close();
    EXPECT_FALSE(face->state().hovered);
    EXPECT_FALSE(face->state().pressed);

    // Closed with the pointer still on the face, the wash stays.
    QTest::mouseMove(face, face->rect().center());
    QCursor::setPos(face->mapToGlobal(face->rect().center()));
    QTest::mousePress(face, Qt::LeftButton, {}, face->rect().center());
    ASSERT_TRUE(face->menu()->isVisible());
    face->menu()->close();
    EXPECT_TRUE(face->state().hovered);
}

// The switch follows only the model's read-back. A write the system ignores leaves it off and
// raises a banner. The label's accessible name offers the opposite of the current state: "开启…"
// while off, "关闭…" once on.
TEST_F(ActionTilesTest, TheSwitchShowsOnlyWhatTheModelReadsBack) {
    makeRead();
    ActionControl *tile = showTile(action("dark"), true);
    Switch *toggle = tile->operation()->switchControl();
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->accessibleName(), QStringLiteral("深色模式"));
    EXPECT_EQ(tile->label()->accessibleName(), QStringLiteral("开启深色模式"));

    // The system keeps the setting as it was: the switch stays.
    memory->ignoreWrites(SettingKey::dark, 1);
    QTest::mouseClick(toggle, Qt::LeftButton);
    // This is checked straight after the click, before any settle, so it shows that the switch
    // does not flip on its own.
    EXPECT_FALSE(toggle->isOn()) << "a click only asks";
    ASSERT_TRUE(settleViews());
    EXPECT_FALSE(tile->operation()->switchControl()->isOn());
    EXPECT_EQ(model->banner(), QStringLiteral("系统未能应用此设置，请稍后重试"));

    // Written and read back on: now it moves, and the tile lights up.
    QTest::mouseClick(tile->operation()->switchControl(), Qt::LeftButton);
    ASSERT_TRUE(settleViews());
    EXPECT_TRUE(tile->operation()->switchControl()->isOn());
    EXPECT_TRUE(tile->isSelected());
    EXPECT_EQ(tile->label()->accessibleName(), QStringLiteral("关闭深色模式"));

    // The name area switches through the model's toggle.
    QTest::mouseClick(tile->label(), Qt::LeftButton);
    ASSERT_TRUE(settleViews());
    EXPECT_FALSE(tile->operation()->switchControl()->isOn());
    // The log holds three writes, on, on and off. The dropped write is logged like the others, and
    // the label click sends the third.
    EXPECT_EQ(memory->logOf(QStringLiteral("write dark")),
              (QStringList{QStringLiteral("write dark on"), QStringLiteral("write dark on"), QStringLiteral("write dark off")}));
}

// dnd offers a button until its state can be read. The tooltip moves from the install hint to the
// failure message, and a click writes on. The successful read-back then swaps the button for a
// switch.
TEST_F(ActionTilesTest, DoNotDisturbExplainsWhyItOffersAButton) {
    make();
    ActionControl *tile = showTile(action("dnd"), true);
    EXPECT_EQ(tile->operation()->button()->text(), QStringLiteral("开启勿扰"));
    EXPECT_EQ(tile->operation()->button()->toolTip(), QStringLiteral("首次使用需安装配套快捷指令"));
    // A failure given a count of one and spent by readAll. The read that follows the click then
    // succeeds, which lets the form change to toggle.
    memory->fail(MemoryGateway::Operation::read, SettingKey::dnd, QStringLiteral("快捷指令没有回应"), 1);
    readAll();
    EXPECT_EQ(tile->operation()->button()->toolTip(), QStringLiteral("快捷指令没有回应"));

    // It asks to switch Do Not Disturb on; the read-back brings the switch.
    QTest::mouseClick(tile->operation()->button(), Qt::LeftButton);
    ASSERT_TRUE(settleViews());
    EXPECT_EQ(memory->logOf(QStringLiteral("write dnd")), QStringList{QStringLiteral("write dnd on")});
    ASSERT_EQ(tile->operation()->form(), Form::toggle);
    EXPECT_TRUE(tile->operation()->switchControl()->isOn());
}

// Every form, in its compact operation and in a bare label, must be disabled while a scene start
// keeps the engine busy, and enabled again once the scene is released.
TEST_F(ActionTilesTest, EveryFormWaitsWhileTheEngineWorks) {
    makeRead();
    QWidget *window = newWindow();
    auto *column = new QVBoxLayout(window);
    QList<QuickActionOperation *> operations;
    for (const char *id : {"dark", "dnd", "headphones", "music", "lock"}) {
        operations << new QuickActionOperation(*model, action(id), true);
        column->addWidget(operations.back());
    }
    auto *label = new QuickActionLabel(*model, action("dark"), false, true, 8);
    column->addWidget(label);
    window->show();
    for (QuickActionOperation *operation : operations) EXPECT_TRUE(operation->isEnabled());

    // A scene starting, its engine busy applying it.
    holdSceneStart(*memory, true);
    ASSERT_TRUE(model->engine().busy());
    for (QuickActionOperation *operation : operations) EXPECT_FALSE(operation->isEnabled()) << operation->action().id.toStdString();
    EXPECT_FALSE(label->isEnabled());
    releaseHeld();
    for (QuickActionOperation *operation : operations) EXPECT_TRUE(operation->isEnabled());
}

TEST_F(ActionTilesTest, VerbsAndMenuWidths) {
    // Each id maps to a full verb and a brief one used when compact. An id the table does not know
    // gets the "查看…" fallback in both forms.
    const std::tuple<const char *, const char *, const char *> verbs[] = {
        {"clean", "开始清洁", "开始"}, {"keyboard", "锁定键盘", "锁定"}, {"windows", "隐藏其他", "隐藏"}, {"lock", "锁定", "锁定"},
        {"saver", "启动", "启动"},     {"sleep", "熄屏", "熄屏"},        {"clipboard", "清空…", "清空…"}, {"trash", "清空…", "清空…"},
        {"xcode", "选择清理…", "选择清理…"}, {"something-else", "查看…", "查看…"},
    };
    for (const auto &[id, full, brief] : verbs) {
        EXPECT_EQ(QuickActionOperation::verb(QString::fromLatin1(id), false), QString::fromUtf8(full)) << id;
        EXPECT_EQ(QuickActionOperation::verb(QString::fromLatin1(id), true), QString::fromUtf8(brief)) << id;
    }

    // With no given width, menuWidth depends on the choice and compactness alone: music 105 or
    // 142, audio 142 or 180. A given width changes the result: compact music gets 166 for 200 and
    // 60 for 80, while disks passes 200 through.
    const std::tuple<ActionChoice, bool, std::optional<qreal>, qreal> widths[] = {
        {ActionChoice::music, true, std::nullopt, 105}, {ActionChoice::music, false, std::nullopt, 142},
        {ActionChoice::audio, true, std::nullopt, 142}, {ActionChoice::audio, false, std::nullopt, 180},
        {ActionChoice::music, true, 200, 166},          {ActionChoice::music, true, 80, 60},
        {ActionChoice::disks, true, 200, 200},
    };
    for (const auto &[choice, compact, given, expected] : widths) {
        EXPECT_EQ(QuickActionOperation::menuWidth(choice, compact, given), expected) << rawValue(choice).toStdString();
    }

    // As the tiles lay them out.
    make();
    QWidget *window = newWindow();
    auto *column = new QVBoxLayout(window);
    auto *music = new QuickActionOperation(*model, action("music"), true);
    auto *audio = new QuickActionOperation(*model, action("headphones"), true);
    auto *lock = new QuickActionOperation(*model, action("lock"), true);
    for (QWidget *each : {static_cast<QWidget *>(music), static_cast<QWidget *>(audio), static_cast<QWidget *>(lock)}) column->addWidget(each);
    window->show();
    EXPECT_EQ(music->choiceMenu()->width(), 105);
    EXPECT_EQ(music->playPause()->accessibleName(), QStringLiteral("播放或暂停Apple Music"));
    EXPECT_EQ(audio->choiceMenu()->width(), 142);
    EXPECT_EQ(audio->choiceMenu()->accessibleName(), QStringLiteral("音频输出选择"));
    // The tooltip prefixes the output label to the model's current status for the action, so it
    // changes with that status.
    EXPECT_EQ(audio->choiceMenu()->toolTip(), QStringLiteral("音频输出：") + model->actionStatus(action("headphones")));
    // Even a short verb such as "锁定" gets at least verbMinimumWidth.
    EXPECT_GE(lock->button()->width(), QuickActionOperation::verbMinimumWidth);
    EXPECT_EQ(lock->button()->text(), QStringLiteral("锁定"));
}

// While its menu is open, a read and a device refresh must leave the same face object in place,
// keep the menu open and leave the title unchanged.
TEST_F(ActionTilesTest, ARefreshKeepsAnOpenMenuOpen) {
    makeRead();
    ActionControl *tile = showTile(action("headphones"), false);
    ChoiceMenuButton *face = tile->operation()->choiceMenu();
    const QString status = face->title();
    QTest::mousePress(face, Qt::LeftButton);
    ASSERT_TRUE(face->menu()->isVisible());
    // The menu's entries exist right after the press, so they are built when it opens.
    EXPECT_FALSE(face->menu()->actions().isEmpty()) << "made as it opened";

    readAll();
    model->refreshDevices();
    EXPECT_EQ(tile->operation()->choiceMenu(), face);
    EXPECT_TRUE(face->menu()->isVisible());
    EXPECT_EQ(face->title(), status);
    face->menu()->close();
}

TEST_F(ActionTilesTest, TheInfoButtonExplainsAndLeadsToThePermissionsPage) {
    // Three readings of night: a failed read shows its message, a level reading shows the ready
    // text, and no reading shows the reading text. The empty hook in the third entry selects
    // make() without a read.
    const std::pair<std::function<void(MemoryGateway &)>, QString> reasons[] = {
        {[](MemoryGateway &mac) { mac.fail(MemoryGateway::Operation::read, SettingKey::night, QStringLiteral("无法读取夜览状态")); },
         QStringLiteral("无法读取夜览状态")},
        {[](MemoryGateway &mac) { mac.set(SettingKey::night, SettingValue::level(1)); }, QStringLiteral("已就绪")},
        {{}, QStringLiteral("正在读取状态…")},
    };
    for (const auto &[prepare, reason] : reasons) {
        SCOPED_TRACE(reason.toStdString());
        windows.clear();
        model.reset();
        memory = memoryMac();
        settings = memory;
        // An empty std::function tests false, so only the first two reasons read the model before
        // the tile is shown.
        if (prepare) {
            prepare(*memory);
            makeRead();
        } else {
            make();
        }
        ActionControl *tile = showTile(action("night"), false);
        UnavailableActionInfo *info = tile->operation()->info();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->toolTip(), reason);
        EXPECT_EQ(info->reasonLabel()->text(), reason);
        EXPECT_EQ(info->accessibleName(), QStringLiteral("夜览不可用的原因"));
    }

    // Pressing it opens the popover, pressing again closes it.
    ActionControl *tile = showTile(action("night"), false);
    UnavailableActionInfo *info = tile->operation()->info();
    QTest::mouseClick(info, Qt::LeftButton);
    ASSERT_TRUE(info->isShowing());
    // The open popover's reason follows the model's reading.
    memory->fail(MemoryGateway::Operation::read, SettingKey::night, QStringLiteral("无法读取夜览状态"));
    readAll();
    // The refresh must keep the same info widget, or the open popover would belong to a widget no
    // longer shown.
    ASSERT_EQ(tile->operation()->info(), info);
    EXPECT_EQ(info->reasonLabel()->text(), QStringLiteral("无法读取夜览状态"));
    info->click();
    EXPECT_FALSE(info->isShowing());

    // Its button closes it before the settings window comes forward on the permissions page.
    std::optional<bool> showingWhenNavigated;
    // Recording isShowing at the moment of navigation proves that the popover closed before the
    // settings window was asked to come forward.
    model->showSettings = [&] { showingWhenNavigated = info->isShowing(); };
    info->click();
    ASSERT_TRUE(info->isShowing());
    QTest::mouseClick(info->permissionsButton(), Qt::LeftButton);
    EXPECT_EQ(showingWhenNavigated, std::optional(false));
    EXPECT_EQ(model->page(), QStringLiteral("permissions"));
    // The hook captures locals by reference, so it is cleared before they go out of scope.
    model->showSettings = nullptr;
}

TEST_F(ActionTilesTest, TheOpenInfoPopoverRefitsAReasonThatChanges) {
    make();
    ActionControl *tile = showTile(action("night"), false);
    UnavailableActionInfo *info = tile->operation()->info();
    ASSERT_NE(info, nullptr);
    QTest::mouseClick(info, Qt::LeftButton);
    ASSERT_TRUE(info->isShowing());
    QLabel *label = info->reasonLabel();
    // The height of the one-line reading reason, the baseline for both the long reason and the
    // shrink back.
    const int oneLine = label->height();
    const auto fits = [&] {
        // Posted layout requests are delivered before spinning, so the popover has refitted to the
        // new text by the time heights are compared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        spin();
        // The label must be as tall as its text needs at its width, and its bottom-right corner
        // must lie inside the popover.
        return label->height() >= label->heightForWidth(label->width()) && info->popover()->rect().contains(label->mapTo(info->popover(), label->rect().bottomRight()));
    };

    // A reason of several lines arrives while the popover is open.
    const QString longReason = QStringLiteral("无法读取夜览状态：系统设置没有回应，稍后会再试一次；如果一直这样，请在权限与兼容页面检查青禾小舟的权限。");
    memory->fail(MemoryGateway::Operation::read, SettingKey::night, longReason);
    readAll();
    ASSERT_EQ(label->text(), longReason);
    // A guard that the long reason really wraps to at least three lines at this width; otherwise
    // the refit would not be tested.
    ASSERT_GE(label->heightForWidth(label->width()), 3 * oneLine) << "the case needs a reason of three lines";
    EXPECT_TRUE(fits()) << label->height() << " for " << label->heightForWidth(label->width());
    EXPECT_TRUE(info->isShowing());

    // And back to one line: the popover shrinks with it.
    memory->clearRules();
    memory->set(SettingKey::night, SettingValue::level(1));
    readAll();
    ASSERT_EQ(label->text(), QStringLiteral("已就绪"));
    ASSERT_TRUE(fits());
    EXPECT_EQ(label->height(), oneLine);
}

// The width 120 is asked every time, so any height kept for that width must be recomputed when the
// text or the font changes, in both directions.
TEST_F(ActionTilesTest, TextHeightsFollowTheTextAndTheFontAtAWidthAskedBefore) {
    LimitedText text(QStringLiteral("短"), QuickStyle::caption(), Tone::secondary, 3);
    const int oneLine = text.heightForWidth(120);
    text.setText(QStringLiteral("一段要折成好几行才能放下的说明文字，在这个宽度上至少要两行"));
    const int lines = text.heightForWidth(120);
    EXPECT_GT(lines, oneLine);
    text.setFont(QuickStyle::font(20));
    EXPECT_GT(text.heightForWidth(120), lines);
    text.setText(QStringLiteral("短"));
    EXPECT_LT(text.heightForWidth(120), lines);
}

// Every kind of tile (switch, verb, choice) has a context menu with a single details entry.
TEST_F(ActionTilesTest, TheContextMenuOffersTheDetails) {
    make();
    for (const char *id : {"dark", "lock", "headphones"}) {
        ActionControl *tile = showTile(action(id), false);
        QMenu *menu = tile->contextMenu();
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("说明与更多设置…"));
    }
    // The sheet is cleared first, so the route checked after the trigger can only have come from
    // the menu entry.
    model->setSheet(std::nullopt);
    showTile(action("dark"), true)->contextMenu()->actions().front()->trigger();
    EXPECT_EQ(model->sheet(), SheetRoute::detail(QStringLiteral("dark")));
}

} // namespace
