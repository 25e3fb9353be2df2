// The shared look: button styles, surfaces, badges, headings, rows, notes, inputs, chips, menus and
// the sheet components in their states, and every symbol of the icon table. The sheet components
// act through the model of the simulated Mac.

#include "Scenes.h"
#include "SimulatedMac.h"

#include "ui/components/ChoiceChip.h"
#include "ui/components/FavoriteSheetButton.h"
#include "ui/components/IconButton.h"
#include "ui/components/InfoNote.h"
#include "ui/components/InlineError.h"
#include "ui/components/PageHeading.h"
#include "ui/components/SearchInput.h"
#include "ui/components/SectionHeading.h"
#include "ui/components/SelectionMenu.h"
#include "ui/components/SettingRow.h"
#include "ui/components/SettingsGroup.h"
#include "ui/components/SheetActions.h"
#include "ui/components/SheetHeading.h"
#include "ui/components/Surface.h"
#include "ui/components/SymbolBadge.h"
#include "ui/components/SymbolImage.h"
#include "ui/components/Text.h"
#include "ui/style/ButtonStyles.h"
#include "ui/style/Symbols.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace vantermoor::ui;

namespace screenshots {

namespace {

// Builds a push button in the rounded style, then applies the destructive flag and the control
// size. The gallery the caller adds it to takes it over.
QPushButton *rounded(const QString &title, bool prominent, bool destructive = false, ControlSize size = ControlSize::regular) {
    auto *button = new QPushButton(title);
    RoundedActionButtonStyle::apply(button, prominent);
    setDestructive(button, destructive);
    setControlSize(button, size);
    return button;
}

// Calls `make` four times because a widget can show only one state. The order (normal, hovered,
// pressed, disabled) matches `stateColumns`.
QList<QWidget *> inStates(const std::function<QAbstractButton *()> &make) {
    return {make(), hovered(make()), pressed(make()), disabled(make())};
}

// Column titles shared by every four-state table in this file.
const QStringList stateColumns = {QStringLiteral("normal"), QStringLiteral("hovered"), QStringLiteral("pressed"), QStringLiteral("disabled")};

// Registers a scene by name with a width and a factory that builds a new gallery each time it is
// called.
const SceneRegistration roundedButtons{QStringLiteral("buttons-rounded"), 560, [] {
    auto *gallery = new Gallery();
    gallery->addTable(QStringLiteral("RoundedActionButtonStyle"), stateColumns,
                      {
                          {QStringLiteral("plain"), inStates([] { return rounded(QStringLiteral("取消"), false); })},
                          {QStringLiteral("prominent"), inStates([] { return rounded(QStringLiteral("保存场景"), true); })},
                          {QStringLiteral("destructive"), inStates([] { return rounded(QStringLiteral("删除场景"), false, true); })},
                          {QStringLiteral("destructive prominent"), inStates([] { return rounded(QStringLiteral("清空废纸篓"), true, true); })},
                      });
    // Each row repeats one title across the four `ControlSize` values, so only the size changes
    // from column to column.
    gallery->addTable(QStringLiteral("Control sizes"), {QStringLiteral("mini 26"), QStringLiteral("small 30"), QStringLiteral("regular 34"), QStringLiteral("large 34")},
                      {
                          {QStringLiteral("plain"),
                           {rounded(QStringLiteral("下一项"), false, false, ControlSize::mini), rounded(QStringLiteral("下一项"), false, false, ControlSize::small),
                            rounded(QStringLiteral("下一项"), false, false, ControlSize::regular), rounded(QStringLiteral("下一项"), false, false, ControlSize::large)}},
                          {QStringLiteral("prominent"),
                           {rounded(QStringLiteral("推出"), true, false, ControlSize::mini), rounded(QStringLiteral("推出"), true, false, ControlSize::small),
                            rounded(QStringLiteral("推出"), true, false, ControlSize::regular), rounded(QStringLiteral("推出"), true, false, ControlSize::large)}},
                      });
    // Icons are set after the style is applied, to show symbols on plain, prominent and small
    // rounded buttons.
    auto *withIcon = rounded(QStringLiteral("新建场景…"), true);
    withIcon->setIcon(symbolIcon(QStringLiteral("plus")));
    auto *quit = rounded(QStringLiteral("退出青禾小舟"), false);
    quit->setIcon(symbolIcon(QStringLiteral("power")));
    auto *start = rounded(QStringLiteral("开始"), false, false, ControlSize::small);
    start->setIcon(symbolIcon(QStringLiteral("play.fill")));
    gallery->addRow(QStringLiteral("With symbols"), {withIcon, quit, start});
    // The "\n" in each title makes a two-line label, so the row shows the button growing in
    // height.
    gallery->addRow(QStringLiteral("A taller label grows the button"),
                    {rounded(QStringLiteral("保留当前\n稍后再恢复"), false), rounded(QStringLiteral("Xcode 缓存清理\n移到废纸篓"), true)});
    return gallery;
}};

// Builds a footer-style push button: quiet style, 11-point font, a 14 × 14 symbol and 10-pixel
// margins on every side.
QPushButton *quietButton(const QString &title, const QString &symbol) {
    auto *button = new QPushButton(title);
    QuietButtonStyle::apply(button);
    button->setFont(QuickStyle::font(11));
    button->setIcon(symbolIcon(symbol));
    button->setIconSize(QSize(14, 14));
    button->setContentsMargins(10, 10, 10, 10);
    return button;
}

// Shows `IconButton` and plain push buttons in the quiet style, each in the four states.
const SceneRegistration quietButtons{QStringLiteral("buttons-quiet"), 560, [] {
    auto *gallery = new Gallery();
    gallery->addTable(QStringLiteral("IconButton (QuietButtonStyle)"), stateColumns,
                      {
                          {QStringLiteral("gearshape"), inStates([] { return new IconButton(QStringLiteral("gearshape"), QStringLiteral("打开设置")); })},
                          {QStringLiteral("questionmark.circle"),
                           inStates([] { return new IconButton(QStringLiteral("questionmark.circle"), QStringLiteral("使用帮助")); })},
                          {QStringLiteral("xmark"), inStates([] { return new IconButton(QStringLiteral("xmark"), QStringLiteral("关闭提示")); })},
                      });
    // Both rows carry the same label. Only their title and symbol differ.
    gallery->addTable(QStringLiteral("Push buttons in QuietButtonStyle"), stateColumns,
                      {
                          {QStringLiteral("footer"), inStates([] { return quietButton(QStringLiteral("屏幕清洁"), QStringLiteral("sparkles")); })},
                          {QStringLiteral("footer"), inStates([] { return quietButton(QStringLiteral("锁定屏幕"), QStringLiteral("lock")); })},
                      });
    return gallery;
}};

// Shows symbol badges at four sizes in both states, then two `quickSurface` cards.
const SceneRegistration badges{QStringLiteral("badges-and-surfaces"), 560, [] {
    auto *gallery = new Gallery();
    QList<QWidget *> inactive, active;
    // One inactive "bolt" badge and one active "cup.and.saucer" badge per size, giving two rows of
    // four.
    for (const qreal size : {30.0, 32.0, 36.0, 40.0}) {
        inactive << new SymbolBadge(QStringLiteral("bolt"), false, size);
        active << new SymbolBadge(QStringLiteral("cup.and.saucer"), true, size);
    }
    gallery->addRow(QStringLiteral("SymbolBadge 30 / 32 / 36 / 40, inactive"), inactive);
    gallery->addRow(QStringLiteral("SymbolBadge 30 / 32 / 36 / 40, active"), active);

    // Builds a card: a title and wrapping secondary detail inside 12-pixel margins, wrapped by
    // `quickSurface` and fixed at 240 wide so the detail must wrap.
    auto card = [](const QString &title, const QString &detail, bool selected) {
        auto *content = new QWidget();
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(4);
        column->addWidget(makeText(title, QuickStyle::font(13, QFont::Medium)));
        column->addWidget(makeText(detail, QuickStyle::caption(), Tone::secondary, TextOption::wraps));
        auto *surface = quickSurface(content, selected);
        surface->setFixedWidth(240);
        return surface;
    };
    gallery->addRow(QStringLiteral("quickSurface(selected: false / true)"),
                    {card(QStringLiteral("深度专注"), QStringLiteral("把干扰留在外面"), false), card(QStringLiteral("正在运行 · 会议演示"), QStringLiteral("结束时恢复原设置，保留你的手动调整。"), true)});
    return gallery;
}};

// Page, section and sheet headings, each with and without its optional parts.
const SceneRegistration headings{QStringLiteral("headings"), 640, [] {
    auto *gallery = new Gallery();
    auto *newScene = new QPushButton(QStringLiteral("新建场景…"));
    newScene->setIcon(symbolIcon(QStringLiteral("plus")));
    RoundedActionButtonStyle::apply(newScene, true);
    // The page button gets the prominent rounded style before it is handed to the heading.
    gallery->addBlock(QStringLiteral("PageHeading with a prominent page button"),
                      new PageHeading(QStringLiteral("青禾场景"), QStringLiteral("组合常用设置，一次切换你的工作状态。"), {newScene}));
    // This button gets no style here. Whatever style it shows comes from `PageHeading`.
    gallery->addBlock(QStringLiteral("PageHeading with a plain page button (the heading's style)"),
                      new PageHeading(QStringLiteral("按钮管理"), QStringLiteral("选择面板里显示的常用按钮，并调整它们的顺序。"),
                                      {new QPushButton(QStringLiteral("恢复默认"))}));
    // The long detail is there to show it wrapping within the width.
    gallery->addBlock(QStringLiteral("PageHeading, another title and a long detail"),
                      new PageHeading(QStringLiteral("版本与反馈"),
                                      QStringLiteral("查看版本信息、检查更新，或者把遇到的问题告诉我们。这段说明特意写得很长，用来确认它会在可用宽度内换行，把标题区撑高，而不会被截断。")));
    // A selected chip serves as the section heading's trailing view.
    auto *chip = new ChoiceChip(QStringLiteral("全部"), QString(), true);
    gallery->addBlock(QStringLiteral("SectionHeading with detail and trailing view"),
                      new SectionHeading(QStringLiteral("功能库"), QStringLiteral("从完整功能库选择，添加到常用按钮。"), {chip}));
    gallery->addBlock(QStringLiteral("SectionHeading without detail"), new SectionHeading(QStringLiteral("常用按钮")));
    gallery->addBlock(QStringLiteral("SheetHeading with detail"),
                      new SheetHeading(QStringLiteral("能耗模式"), QStringLiteral("bolt.batteryblock"), QStringLiteral("分别设置电池与电源适配器，只显示这台 Mac 支持的选项。")));
    gallery->addBlock(QStringLiteral("SheetHeading without detail"), new SheetHeading(QStringLiteral("使用帮助"), QStringLiteral("questionmark.circle")));
    return gallery;
}};

// Setting rows with various trailing controls, and status rows with and without one.
const SceneRegistration rows{QStringLiteral("rows"), 640, [] {
    auto *gallery = new Gallery();
    auto *check = new QPushButton(QStringLiteral("检查更新"));
    auto *open = new QPushButton(QStringLiteral("打开系统设置"));
    // A status row leaves its control as it is; the settings window hands its buttons this style.
    RoundedActionButtonStyle::apply(open, false);
    auto *own = new QPushButton(QStringLiteral("立即安装"));
    RoundedActionButtonStyle::apply(own, true);
    // The menu is built with a label and its current value. Each option is added as a title and a
    // value.
    auto *menu = new SelectionMenu(QStringLiteral("音乐应用"), QStringLiteral("Apple Music"));
    menu->addOption(QStringLiteral("Apple Music"), QStringLiteral("com.apple.Music"));
    menu->addOption(QStringLiteral("Spotify"), QStringLiteral("com.spotify.client"));
    // Four rows: a symbol, a button, a menu and a prominent button under long wrapping detail.
    gallery->addBlock(QStringLiteral("SettingsGroup of SettingRows (dividers between rows)"),
                      new SettingsGroup({
                          new SettingRow(QStringLiteral("运行方式"), QStringLiteral("本机运行，无需账号"), new SymbolImage(QStringLiteral("desktopcomputer"), 13, Tone::secondary)),
                          new SettingRow(QStringLiteral("登录时打开"), QString(), check),
                          new SettingRow(QStringLiteral("音乐应用"), QStringLiteral("播放 / 暂停音乐时控制的应用。"), menu),
                          new SettingRow(QStringLiteral("自动检查更新"),
                                         QStringLiteral("每天在后台检查一次新版本。下载前会询问你；安装时应用会短暂退出并自动重新打开。这一行的说明很长，会在可用宽度内换成多行，把整行撑高。"),
                                         own),
                      }));
    // Status rows take a flag and an optional trailing widget. The second row has neither a
    // control nor a symbol.
    gallery->addBlock(QStringLiteral("SettingsGroup of StatusSettingRows"),
                      new SettingsGroup({
                          new StatusSettingRow(QStringLiteral("辅助功能"), QStringLiteral("已授权，可以拦截键盘。"), true, open),
                          new StatusSettingRow(QStringLiteral("自动化"), QStringLiteral("首次控制访达或音乐应用时由系统询问。"), false),
                          new StatusSettingRow(QStringLiteral("准备就绪"), QString(), false,
                                               new SymbolImage(QStringLiteral("arrow.down.right"), 13, Tone::secondary)),
                      }));
    return gallery;
}};

// Info notes in plain and warning form, and inline errors with and without a message.
const SceneRegistration notes{QStringLiteral("notes-and-errors"), 560, [] {
    auto *gallery = new Gallery();
    gallery->addBlock(QStringLiteral("InfoNote"),
                      new InfoNote(QStringLiteral("开关与亮度在开始前记录原设置，结束或退出时恢复，并保留手动调整。隐藏其他窗口也会自动执行但不自动恢复；需选择、确认的功能在操作区完成。同一时间运行一个场景。"),
                                   QStringLiteral("arrow.counterclockwise"), false));
    gallery->addBlock(QStringLiteral("InfoNote, warning"),
                      new InfoNote(QStringLiteral("此操作无法撤销。请先检查废纸篓，确认其中没有需要保留的文件。"), QStringLiteral("exclamationmark.triangle"), true));
    gallery->addBlock(QStringLiteral("InlineError"), new InlineError(QStringLiteral("无法读取能耗设置（-536870212）。请稍后重试，或在系统设置中检查电池选项。")));
    // An empty `InlineError` between two captions. The text of the second caption states it should
    // take no space.
    auto *empty = new QWidget();
    auto *column = new QVBoxLayout(empty);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(makeText(QStringLiteral("上一行"), QuickStyle::caption()));
    column->addWidget(new InlineError(QString()));
    column->addWidget(makeText(QStringLiteral("下一行（空的 InlineError 不占位置）"), QuickStyle::caption()));
    gallery->addBlock(QStringLiteral("InlineError with an empty message"), empty);
    return gallery;
}};

// Search inputs empty, with typed text and marked as focused.
const SceneRegistration inputs{QStringLiteral("inputs"), 560, [] {
    auto *gallery = new Gallery();
    // Only this input is given a key as its second argument.
    gallery->addBlock(QStringLiteral("SearchInput, empty"), new SearchInput(QStringLiteral("搜索功能"), Qt::Key_K));
    auto *typed = new SearchInput(QStringLiteral("搜索功能"));
    typed->setText(QStringLiteral("屏幕"));
    gallery->addBlock(QStringLiteral("SearchInput with text (clear button)"), typed);
    auto *focused = new SearchInput(QStringLiteral("搜索功能"));
    focused->setText(QStringLiteral("Dock"));
    // Sets a dynamic property on the widget. Only the input's own code can give it meaning.
    focused->setProperty("screenshotFocused", true);
    gallery->addBlock(QStringLiteral("SearchInput, focused"), focused);
    return gallery;
}};

// Works like `inStates` for chips. The lambda captures by value, so each of the four calls builds
// an identical chip.
QList<QWidget *> chipStates(const QString &title, const QString &symbol, bool selected) {
    auto make = [=] { return new ChoiceChip(title, symbol, selected); };
    return {make(), hovered(make()), pressed(make()), disabled(make())};
}

const SceneRegistration chips{QStringLiteral("chips"), 560, [] {
    auto *gallery = new Gallery();
    gallery->addTable(QStringLiteral("ChoiceChip"), stateColumns,
                      {
                          {QStringLiteral("text"), chipStates(QStringLiteral("全部"), QString(), false)},
                          {QStringLiteral("text, selected"), chipStates(QStringLiteral("常用"), QString(), true)},
                          {QStringLiteral("icon and text"), chipStates(QStringLiteral("列表"), QStringLiteral("list.bullet"), false)},
                          {QStringLiteral("icon and text, selected"), chipStates(QStringLiteral("卡片"), QStringLiteral("square.grid.2x2"), true)},
                          {QStringLiteral("icon only"), chipStates(QString(), QStringLiteral("list.bullet"), false)},
                          {QStringLiteral("icon only, selected"), chipStates(QString(), QStringLiteral("square.grid.2x2"), true)},
                      });
    QList<QWidget *> categories;
    // Only the first chip in the filter row is built selected.
    bool first = true;
    for (const QString &name : {QStringLiteral("全部"), QStringLiteral("桌面"), QStringLiteral("专注"), QStringLiteral("音频"), QStringLiteral("快捷")}) {
        categories << new ChoiceChip(name, QString(), first);
        first = false;
    }
    gallery->addRow(QStringLiteral("A filter row"), categories);
    return gallery;
}};

// A menu whose single option is its value, selected so the closed face shows it.
SelectionMenu *menu(const QString &value) {
    auto *menu = new SelectionMenu(QStringLiteral("显示器"), value);
    menu->addOption(value, value);
    menu->setSelection(value);
    return menu;
}

const SceneRegistration menus{QStringLiteral("menus"), 720, [] {
    auto *gallery = new Gallery();
    gallery->addTable(QStringLiteral("SelectionMenu"), stateColumns,
                      {{QStringLiteral("closed face"), inStates([] { return menu(QStringLiteral("内建视网膜显示器")); })}});
    // A fixed 220-pixel width forces the long value to be shortened.
    auto *narrow = menu(QStringLiteral("LG UltraFine 5K（雷雳 3，5120 × 2880）"));
    narrow->setFixedWidth(220);
    gallery->addRow(QStringLiteral("A long value is shortened in the middle"), {narrow});
    // The same label at both sizes, then a compact label fixed at 150 wide with a longer text.
    auto *compact = new SelectionMenuLabel(QStringLiteral("MacBook Pro 扬声器"), true);
    auto *regular = new SelectionMenuLabel(QStringLiteral("MacBook Pro 扬声器"), false);
    auto *compactNarrow = new SelectionMenuLabel(QStringLiteral("AirPods Pro 与 USB 麦克风的输出"), true);
    compactNarrow->setFixedWidth(150);
    gallery->addRow(QStringLiteral("SelectionMenuLabel: compact, regular, compact and narrow"), {compact, regular, compactNarrow});
    return gallery;
}};

// A push button with no style of its own, only the enabled and destructive flags. It is handed to
// `SheetActions` in the scenes below.
QPushButton *plainButton(const QString &title, bool enabled = true, bool destructive = false) {
    auto *button = new QPushButton(title);
    button->setEnabled(enabled);
    setDestructive(button, destructive);
    return button;
}

// On the simulated Mac's default favourites, "awake" is one and "trash" is not.
FavoriteSheetButton *favoriteButton(const QString &id) { return new FavoriteSheetButton(SimulatedMac::shared().model(), id); }

// Every sheet bar is built against the simulated Mac's shared model. `blocked` is passed straight
// through.
SheetActions *sheetActions(const QString &cancelTitle, bool blocked, const QList<QWidget *> &leading, const QList<QWidget *> &primary) {
    return new SheetActions(SimulatedMac::shared().model(), cancelTitle, blocked, leading, primary);
}

// Sheet bars in their layouts and states, the first shown at the foot of a trash sheet.
const SceneRegistration sheetBars{QStringLiteral("sheet-actions"), 520, [] {
    auto *gallery = new Gallery();
    // At the foot of a sheet, as the route sheet lays it out.
    auto *sheet = new QWidget();
    auto *content = new QVBoxLayout(sheet);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(16);
    content->addWidget(new SheetHeading(QStringLiteral("废纸篓"), QStringLiteral("trash"), QStringLiteral("永久删除废纸篓中的所有项目。")));
    content->addWidget(new InfoNote(QStringLiteral("此操作无法撤销。请先检查废纸篓，确认其中没有需要保留的文件。"), QStringLiteral("exclamationmark.triangle"), true));
    content->addWidget(sheetActions(QStringLiteral("取消"), false, {}, {plainButton(QStringLiteral("永久清空"), true, true)}));
    gallery->addBlock(QStringLiteral("In a sheet: cancel and a destructive primary button"), sheet);

    gallery->addBlock(QStringLiteral("The favourite button leading, cancel and a prominent primary button"),
                      sheetActions(QStringLiteral("完成"), false, {favoriteButton(QStringLiteral("awake"))}, {plainButton(QStringLiteral("更新时长"))}));
    gallery->addBlock(QStringLiteral("Cancel and a prominent primary button"),
                      sheetActions(QStringLiteral("取消"), false, {}, {plainButton(QStringLiteral("保存场景"))}));
    // The primary button is pressed before the bar takes it. The bar's cancel button is hovered
    // afterwards, since the bar builds that button itself.
    auto *hoveredCancel = sheetActions(QStringLiteral("取消"), false, {}, {pressed(plainButton(QStringLiteral("保存场景")))});
    hovered(hoveredCancel->cancelButton());
    gallery->addBlock(QStringLiteral("Cancel hovered, primary pressed"), hoveredCancel);
    gallery->addBlock(QStringLiteral("A leading button (small), not blocked"),
                      sheetActions(QStringLiteral("完成"), false, {plainButton(QStringLiteral("重新扫描"))}, {plainButton(QStringLiteral("移到废纸篓"), false)}));
    // The blocked bar, with both given buttons disabled as well.
    gallery->addBlock(QStringLiteral("Blocked: cancel disabled while the operation runs"),
                      sheetActions(QStringLiteral("完成"), true, {plainButton(QStringLiteral("重新扫描"), false)},
                                   {plainButton(QStringLiteral("移到废纸篓"), false)}));
    // A bar with no leading or primary buttons, leaving only cancel.
    gallery->addBlock(QStringLiteral("Cancel alone"), sheetActions(QStringLiteral("完成"), false, {}, {}));
    return gallery;
}};

// "trash" and "awake" give the non-favourite and favourite forms, per the defaults noted above.
const SceneRegistration favoriteButtons{QStringLiteral("favorite-button"), 560, [] {
    auto *gallery = new Gallery();
    gallery->addTable(QStringLiteral("FavoriteSheetButton"), stateColumns,
                      {
                          {QStringLiteral("not a favourite"), inStates([] { return favoriteButton(QStringLiteral("trash")); })},
                          {QStringLiteral("a favourite"), inStates([] { return favoriteButton(QStringLiteral("awake")); })},
                      });
    return gallery;
}};

// Every table name in a three-column grid: a 30-point badge, the symbol at 13 points, and its
// name.
const SceneRegistration symbols{QStringLiteral("symbols"), 760, [] {
    auto *gallery = new Gallery();
    auto *table = new QWidget();
    auto *grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    const QStringList names = symbolNames();
    const int columns = 3;
    for (qsizetype index = 0; index < names.size(); ++index) {
        auto *cell = new QWidget();
        auto *row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        // Every seventh badge (indices 0, 7, 14 and so on) is drawn active, so both badge states
        // appear throughout the grid.
        row->addWidget(new SymbolBadge(names[index], index % 7 == 0, 30));
        row->addWidget(new SymbolImage(names[index], 13, Tone::primary));
        row->addWidget(makeText(names[index], QuickStyle::font(10), Tone::secondary));
        row->addStretch(1);
        // Cells fill the grid row by row. Index 7 goes to row 2, column 1.
        grid->addWidget(cell, int(index / columns), int(index % columns));
    }
    gallery->addBlock(QStringLiteral("Every symbol name: as a 30 pt badge and at 13 pt"), table);
    return gallery;
}};

} // namespace

} // namespace screenshots
