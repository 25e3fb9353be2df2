// The standard controls (switch, checkbox, progress indicator, link button) in their states, the
// keyboard focus ring on every control that takes the focus, the open menus, a tool tip and the
// overlay scroll bars.

#include "Scenes.h"

#include "ui/components/CheckBox.h"
#include "ui/components/ChoiceChip.h"
#include "ui/components/IconButton.h"
#include "ui/components/LinkButton.h"
#include "ui/components/ProgressIndicator.h"
#include "ui/components/SearchInput.h"
#include "ui/components/SelectionMenu.h"
#include "ui/components/SettingRow.h"
#include "ui/components/SettingsGroup.h"
#include "ui/components/Switch.h"
#include "ui/components/Text.h"
#include "ui/style/ApplicationStyle.h"
#include "ui/style/ButtonStyles.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Symbols.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

using namespace vantermoor::ui;

namespace screenshots {

namespace {

// Column headings shared by every state table; `inControlStates` builds its cells in the same
// order (normal, pressed, disabled, keyboard focus), so adding a state means adding both a heading
// here and a call there.
const QStringList controlStates = {QStringLiteral("normal"), QStringLiteral("pressed"), QStringLiteral("disabled"), QStringLiteral("keyboard focus")};

// Calls `make` four times so that each cell gets a widget of its own, because one widget can sit
// in only one place; the first copy is left unmarked as the normal state.
QList<QWidget *> inControlStates(const std::function<QAbstractButton *()> &make) {
    return {make(), pressed(make()), disabled(make()), keyboardFocused(make())};
}

// Small is the default, and `setControlSize` runs only for other sizes, so a small switch is
// returned exactly as the constructor and `setOn` left it.
Switch *makeSwitch(bool on, ControlSize size = ControlSize::small) {
    auto *control = new Switch(QStringLiteral("保持唤醒"));
    control->setOn(on);
    if (size != ControlSize::small) setControlSize(control, size);
    return control;
}

// Builds a labelled checkbox whose check state is set before it is returned; the optional `symbol`
// goes straight to the constructor.
CheckBox *makeCheckBox(const QString &label, bool checked, const QString &symbol = QString()) {
    auto *box = new CheckBox(label, symbol);
    box->setCheckedSilently(checked);
    return box;
}

// Uses the same size rule as `makeSwitch`; the spinner is put on its still frame before any caller
// places it.
ProgressIndicator *stillSpinner(ControlSize size = ControlSize::small) {
    auto *spinner = new ProgressIndicator();
    if (size != ControlSize::small) setControlSize(spinner, size);
    spinner->setStillFrame(true);
    return spinner;
}

// Two state tables (off and on rows across the four states), a row of sizes, and both controls
// placed as the trailing control of a setting row.
const SceneRegistration switches{QStringLiteral("controls-switch-checkbox"), 640, [] {
    auto *gallery = new Gallery();
    gallery->addTable(QStringLiteral("Switch (small): a click asks, the owner sets"), controlStates,
                      {
                          {QStringLiteral("off"), inControlStates([] { return makeSwitch(false); })},
                          {QStringLiteral("on"), inControlStates([] { return makeSwitch(true); })},
                      });
    // Six switches: mini, small and regular, each shown off and then on.
    gallery->addRow(QStringLiteral("Switch at mini / small / regular, off and on"),
                    {makeSwitch(false, ControlSize::mini), makeSwitch(true, ControlSize::mini), makeSwitch(false), makeSwitch(true),
                     makeSwitch(false, ControlSize::regular), makeSwitch(true, ControlSize::regular)});
    gallery->addTable(QStringLiteral("CheckBox"), controlStates,
                      {
                          {QStringLiteral("off"), inControlStates([] { return makeCheckBox(QStringLiteral("我已检查"), false); })},
                          {QStringLiteral("on"), inControlStates([] { return makeCheckBox(QStringLiteral("我已检查"), true); })},
                      });
    gallery->addRow(QStringLiteral("CheckBox with a symbol, names verbatim (R&D keeps its &)"),
                    {makeCheckBox(QStringLiteral("R&D 备份盘"), true, QStringLiteral("externaldrive")),
                     makeCheckBox(QStringLiteral("Time Machine"), false, QStringLiteral("externaldrive"))});
    auto *confirm = makeCheckBox(QStringLiteral("我已检查，确认永久清空"), false);
    // The checkbox is the trailing control of a `SettingRow`, which is wrapped in a single-row
    // `SettingsGroup`.
    gallery->addBlock(QStringLiteral("A confirmation in a settings group"), new SettingsGroup({new SettingRow(QStringLiteral("清空废纸篓"), QStringLiteral("此操作无法撤销。"), confirm)}));
    auto *loginSwitch = makeSwitch(true);
    gallery->addBlock(QStringLiteral("A switch in a setting row keeps its small size"),
                      new SettingsGroup({new SettingRow(QStringLiteral("登录时启动"), QStringLiteral("登录 Mac 后在菜单栏中运行"), loginSwitch)}));
    return gallery;
}};

// 13 is the default size, so the font is replaced only for other sizes. For example, `link(t, 11)`
// gets `QuickStyle::font(11)`, while `link(t)` and `link(t, 13)` keep the button's own font.
LinkButton *link(const QString &title, int size = 13) {
    auto *button = new LinkButton(title);
    if (size != 13) button->setFont(QuickStyle::font(size));
    return button;
}

// Four spinners: mini, small, regular and a disabled small one.
const SceneRegistration progressAndLinks{QStringLiteral("controls-progress-link"), 560, [] {
    auto *gallery = new Gallery();
    gallery->addRow(QStringLiteral("ProgressIndicator, still frame: mini 10 / small 16 / regular 32"),
                    {stillSpinner(ControlSize::mini), stillSpinner(), stillSpinner(ControlSize::regular), disabled(stillSpinner())});
    // As a busy tile shows it, in its 32 × 24 frame, beside a verb button.
    auto *tile = new QWidget();
    // Zero margins and 12 pt gaps lay out the frame, a secondary caption and the verb button.
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *frame = new QWidget();
    // The fixed 32 × 24 frame uses a zero-margin layout that centres the spinner. A small spinner
    // (16, as the row above labels it) leaves 8 pt on each side and 4 pt above and below.
    frame->setFixedSize(32, 24);
    auto *centre = new QHBoxLayout(frame);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(stillSpinner(), 0, Qt::AlignCenter);
    auto *verb = new QPushButton(QStringLiteral("锁定键盘"));
    // The `false` is the `prominent` flag that `styled` also passes, so this is the plain look,
    // set to small afterwards.
    RoundedActionButtonStyle::apply(verb, false);
    setControlSize(verb, ControlSize::small);
    row->addWidget(frame);
    row->addWidget(makeText(QStringLiteral("正在处理…"), QuickStyle::font(12), Tone::secondary));
    row->addWidget(verb);
    // The stretch keeps the three items at their natural widths, packed to the left.
    row->addStretch(1);
    gallery->addBlock(QStringLiteral("In place of a busy control (32 × 24)"), tile);
    gallery->addTable(QStringLiteral("LinkButton"), controlStates,
                      {
                          {QStringLiteral("13 pt"), inControlStates([] { return link(QStringLiteral("查看废纸篓…")); })},
                          {QStringLiteral("11 pt"), inControlStates([] { return link(QStringLiteral("管理…"), 11); })},
                      });
    // A section title on the left and an 11 pt link pushed to the right edge by the stretch.
    auto *heading = new QWidget();
    auto *line = new QHBoxLayout(heading);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(makeText(QStringLiteral("青禾场景"), QuickStyle::font(11, QFont::Medium), Tone::secondary));
    line->addStretch(1);
    line->addWidget(link(QStringLiteral("管理…"), 11));
    gallery->addBlock(QStringLiteral("Beside a section title"), heading);
    return gallery;
}};

QPushButton *styled(const QString &title, bool prominent) {
    auto *button = new QPushButton(title);
    RoundedActionButtonStyle::apply(button, prominent);
    return button;
}

// Builds a footer-style button: the quiet style, an 11 pt font, a 14 × 14 symbol icon, and margins
// of 10 at the sides and 8 above and below.
QPushButton *quiet(const QString &title, const QString &symbol) {
    auto *button = new QPushButton(title);
    QuietButtonStyle::apply(button);
    button->setFont(QuickStyle::font(11));
    button->setIcon(symbolIcon(symbol));
    button->setIconSize(QSize(14, 14));
    button->setContentsMargins(10, 8, 10, 8);
    return button;
}

// Every control here is passed through `keyboardFocused`. The search field is the exception, with
// its own marking, and a last block repeats some controls unmarked for comparison.
const SceneRegistration focusRings{QStringLiteral("focus-rings"), 640, [] {
    auto *gallery = new Gallery();
    gallery->addRow(QStringLiteral("Text buttons, plain and prominent"),
                    {keyboardFocused(styled(QStringLiteral("取消"), false)), keyboardFocused(styled(QStringLiteral("保存场景"), true))});
    // The menu face gets a single option whose title matches its current value.
    auto *menu = new SelectionMenu(QStringLiteral("音乐应用"), QStringLiteral("Apple Music"));
    menu->addOption(QStringLiteral("Apple Music"), QStringLiteral("com.apple.Music"));
    gallery->addRow(QStringLiteral("Quiet buttons: icon button, footer button, chips, menu face"),
                    {keyboardFocused(new IconButton(QStringLiteral("gearshape"), QStringLiteral("打开设置"))),
                     keyboardFocused(quiet(QStringLiteral("屏幕清洁"), QStringLiteral("sparkles"))),
                     keyboardFocused(new ChoiceChip(QStringLiteral("卡片"), QStringLiteral("square.grid.2x2"), true)),
                     keyboardFocused(new ChoiceChip(QStringLiteral("列表"), QStringLiteral("list.bullet"), false)), keyboardFocused(menu)});
    gallery->addRow(QStringLiteral("Switch, checkbox, link button"),
                    {keyboardFocused(makeSwitch(false)), keyboardFocused(makeSwitch(true)), keyboardFocused(makeCheckBox(QStringLiteral("我已检查"), true)),
                     keyboardFocused(link(QStringLiteral("查看废纸篓…")))});
    auto *search = new SearchInput(QStringLiteral("搜索功能"));
    search->setText(QStringLiteral("Dock"));
    // Sets the property directly rather than calling `keyboardFocused`. The renderer's
    // `applyStates` reacts to this property by activating the window and giving the field real
    // focus, which its border follows.
    search->setProperty("screenshotFocused", true);
    gallery->addBlock(QStringLiteral("The search field: its own focused border (any focus), and its clear button"), search);
    // The return value is not needed: the mark goes on the clear button, which stays inside the
    // search field already added to the gallery.
    keyboardFocused(search->clearButton());
    // The same kinds of controls with no focus marks, so the two blocks differ only in the ring.
    auto *notFocused = new QWidget();
    auto *row = new QHBoxLayout(notFocused);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(styled(QStringLiteral("取消"), false));
    row->addWidget(makeSwitch(true));
    row->addWidget(makeCheckBox(QStringLiteral("我已检查"), true));
    row->addStretch(1);
    gallery->addBlock(QStringLiteral("The same controls without the keyboard's focus (after a click)"), notFocused);
    return gallery;
}};

// A control with its menu open under it, as `SelectionMenu` opens it: the menu's panel starts at
// the control's left edge, 2 pt under it.
QWidget *withMenuOpen(QWidget *face, QMenu *menu) {
    // Worked through with shadow margins of 10 left, 6 top, 10 right and a face 142 × 22: the face
    // goes to (10, 0), the menu is at least 162 wide, and the picture goes to y = 22 + 2 − 6 = 18.
    // Inside its top shadow, the panel then begins at y 24, 2 pt under the face.
    const QMargins shadow = ApplicationStyle::menuShadowMargins();
    auto *stage = new QWidget();
    // The stage becomes the face's parent, so the face is freed with the stage.
    face->setParent(stage);
    face->adjustSize();
    face->move(shadow.left(), 0);
    menu->setMinimumWidth(face->width() + shadow.left() + shadow.right());
    auto *picture = new PopupPicture(menu);
    picture->setParent(stage);
    picture->move(0, face->height() + 2 - shadow.top());
    // The stage is as wide as the wider of the face's right edge and the picture, and it ends at
    // the picture's bottom.
    stage->setFixedSize(std::max(face->x() + face->width(), picture->width()), picture->y() + picture->height());
    return stage;
}

// The menu is parented to its face so it is freed with it. The action group is exclusive by
// default, and only the checked entry is enabled, so the second entry is drawn checked-off and
// disabled.
QMenu *musicMenu(QWidget *owner) {
    auto *menu = new QMenu(owner);
    ApplicationStyle::apply(menu);
    auto *group = new QActionGroup(menu);
    for (const auto &[title, checked] : {std::pair{QStringLiteral("Apple Music"), true}, std::pair{QStringLiteral("Spotify（未安装）"), false}}) {
        QAction *action = menu->addAction(title);
        action->setCheckable(true);
        action->setChecked(checked);
        action->setEnabled(checked);
        group->addAction(action);
    }
    return menu;
}

// A heading, three checkable entries, a divider and a trailing command. The entry whose title
// equals 低电量 becomes the active action, which is the row drawn under the pointer.
QMenu *energyMenu(QWidget *owner) {
    auto *menu = new QMenu(owner);
    ApplicationStyle::apply(menu);
    addMenuHeading(menu, QStringLiteral("当前供电：连接电源"));
    QAction *highlighted = nullptr;
    for (const auto &[title, checked] : {std::pair{QStringLiteral("自动"), true}, std::pair{QStringLiteral("低电量"), false}, std::pair{QStringLiteral("高能耗"), false}}) {
        QAction *action = menu->addAction(title);
        action->setCheckable(true);
        action->setChecked(checked);
        // The title must match the list entry exactly; otherwise `highlighted` stays null.
        if (title == QStringLiteral("低电量")) highlighted = action;
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("分别设置电池与电源…"));
    menu->setActiveAction(highlighted);
    return menu;
}

// The current resolution is checked but disabled, the reverse of `musicMenu`, and there is no
// action group. A second section heading follows the divider.
QMenu *resolutionMenu(QWidget *owner) {
    auto *menu = new QMenu(owner);
    ApplicationStyle::apply(menu);
    addMenuSection(menu, QStringLiteral("内建视网膜显示器 · 主显示器"));
    for (const auto &[title, current] : {std::pair{QStringLiteral("1512 × 982 · 120 Hz（当前）"), true}, std::pair{QStringLiteral("1352 × 878 · 120 Hz"), false},
                                         std::pair{QStringLiteral("1800 × 1169 · 120 Hz"), false}}) {
        QAction *action = menu->addAction(title);
        action->setCheckable(true);
        action->setChecked(current);
        action->setEnabled(!current);
    }
    menu->addSeparator();
    addMenuSection(menu, QStringLiteral("LG UltraFine 5K"));
    menu->addAction(QStringLiteral("2560 × 1440 · 60 Hz"));
    menu->addSeparator();
    menu->addAction(QStringLiteral("所有分辨率…"));
    return menu;
}

// Shows icons, a divider, a shortcut, a submenu and a disabled entry, with the second entry active
// as if under the pointer.
QMenu *contextMenu(QWidget *owner) {
    auto *menu = new QMenu(owner);
    ApplicationStyle::apply(menu);
    QAction *details = menu->addAction(QStringLiteral("说明与更多设置…"));
    details->setIcon(symbolIcon(QStringLiteral("info.circle")));
    QAction *favourite = menu->addAction(QStringLiteral("从常用移除"));
    favourite->setIcon(symbolIcon(QStringLiteral("star.slash")));
    menu->addSeparator();
    // In a `QMenu` entry, text after the tab is shown as the entry's shortcut, aligned to the
    // right.
    QAction *shortcut = menu->addAction(QStringLiteral("设置快捷键…\t⌥⌘K"));
    shortcut->setIcon(symbolIcon(QStringLiteral("keyboard")));
    QMenu *more = menu->addMenu(QStringLiteral("移动到"));
    more->addAction(QStringLiteral("最前"));
    QAction *disabledEntry = menu->addAction(QStringLiteral("在访达中显示 R&D 文件夹"));
    // The text passes through `escapeMnemonics` for the disabled entry, which the scene's heading
    // says is shown verbatim with its &.
    disabledEntry->setText(escapeMnemonics(disabledEntry->text()));
    disabledEntry->setEnabled(false);
    menu->setActiveAction(favourite);
    return menu;
}

const SceneRegistration openMenus{QStringLiteral("menus-open"), 720, [] {
    auto *gallery = new Gallery();
    auto *music = new SelectionMenu(QStringLiteral("音乐应用"), QStringLiteral("Apple Music"));
    auto *energyFace = new SelectionMenuLabel(QStringLiteral("自动"), true);
    // Both faces are given a fixed width of 142. Aligning the stages to the top keeps the three
    // faces on one line even though the menus differ in height.
    energyFace->setFixedWidth(142);
    auto *resolutionFace = new SelectionMenuLabel(QStringLiteral("1512 × 982"), true);
    resolutionFace->setFixedWidth(142);
    // Side by side, their faces on one line.
    auto *stages = new QWidget();
    auto *row = new QHBoxLayout(stages);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (QWidget *stage : {withMenuOpen(music, musicMenu(music)), withMenuOpen(energyFace, energyMenu(energyFace)),
                           withMenuOpen(resolutionFace, resolutionMenu(resolutionFace))}) {
        row->addWidget(stage, 0, Qt::AlignTop);
    }
    row->addStretch(1);
    gallery->addBlock(QStringLiteral("Choice menus: a checked entry, a disabled one, a heading, the row under the pointer, a divider"), stages);
    // The owner only gives the context menu a parent. It goes into the row with the picture and is
    // hidden right after, so it is never seen.
    auto *owner = new QWidget();
    gallery->addRow(QStringLiteral("A context menu: symbols, a shortcut, a submenu, a disabled entry shown verbatim"),
                    {new PopupPicture(contextMenu(owner)), owner});
    owner->hide();
    return gallery;
}};

// The tool tip the application shows for `text`, as a picture.
QWidget *toolTipPicture(const QString &text) {
    // Shows the real tool tip at a fixed point, then looks for it among the top-level widgets as a
    // visible `QTipLabel`. If several match, the last one wins; if none does, a caption stands in.
    QToolTip::showText(QPoint(200, 200), text);
    QWidget *tip = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible()) tip = widget;
    }
    QWidget *picture = tip ? static_cast<QWidget *>(new PopupPicture(tip)) : makeText(QStringLiteral("(no tool tip)"), QuickStyle::caption());
    // The picture is made before the tip is hidden, and each call leaves no tip showing for the
    // next.
    QToolTip::hideText();
    return picture;
}

// Eight rows in a fixed 300 × 150 area overflow it, so a vertical scroll bar exists. Because the
// area is widget-resizable, the group fills the area's width.
QWidget *scrollingList(bool pointerOver) {
    auto *area = new QScrollArea();
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setFixedSize(300, 150);
    QList<QWidget *> rows;
    for (int index = 1; index <= 8; ++index) rows << new SettingRow(QStringLiteral("场景 %1").arg(index), QStringLiteral("组合常用设置"), nullptr);
    area->setWidget(new SettingsGroup(rows));
    // Scrolled a moment ago, so the bar shows.
    beforeDrawing(area, [area] { area->verticalScrollBar()->setValue(120); });
    // Only the bar is marked as hovered, for the second list.
    if (pointerOver) hovered(area->verticalScrollBar());
    return area;
}

// Three tool tips, then the same list twice: once scrolled, and once scrolled with the pointer
// over its bar.
const SceneRegistration tipsAndBars{QStringLiteral("tool-tips-scroll-bars"), 720, [] {
    auto *gallery = new Gallery();
    gallery->addRow(QStringLiteral("Tool tips"), {toolTipPicture(QStringLiteral("打开设置")), toolTipPicture(QStringLiteral("退出青禾小舟（⌘Q）")),
                                                  toolTipPicture(QStringLiteral("Apple Music：正在播放"))});
    gallery->addRow(QStringLiteral("Overlay scroll bars while scrolling; under the pointer the knob widens over a track"),
                    {scrollingList(false), scrollingList(true)});
    return gallery;
}};

} // namespace

} // namespace screenshots
