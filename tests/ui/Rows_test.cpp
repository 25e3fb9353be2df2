/*
 * Tests for the settings rows, headings, groups, info notes and inline error lines. Each test
 * builds the widgets, sizes them with layOut at a chosen width, and then checks their geometry,
 * styles, visibility or rendered pixels. Tests where hiding, showing or adding a widget changes
 * the layout first deliver posted events, then measure again. The group tests read divider
 * visibility through ThreeRows, which keeps its window shown so that hide() and show() affect
 * isVisible(). The rendering helpers renderWidget, blend, pixelAt and near come from the support
 * header.
 */
#include "support/Rendering.h"

#include "ui/components/InfoNote.h"
#include "ui/components/InlineError.h"
#include "ui/components/PageHeading.h"
#include "ui/components/RowDivider.h"
#include "ui/components/SectionHeading.h"
#include "ui/components/SettingRow.h"
#include "ui/components/SettingsGroup.h"
#include "ui/components/SheetHeading.h"
#include "ui/components/SymbolBadge.h"
#include "ui/components/SymbolImage.h"
#include "ui/style/ButtonStyles.h"
#include "ui/style/QuickStyle.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vantermoor::ui;
using namespace vantermoor::test;

namespace {

// Long enough that at 360 pixels the tests expect at least three lines in a row's detail and at
// least two in a page heading's.
const QString longText = QStringLiteral(
    "每天在后台检查一次新版本。下载前会询问你；安装时应用会短暂退出并自动重新打开。这一段说明很长，会在可用宽度内换成多行，把整行撑高，而不会被截断。");

// Lays `widget` out at `width` with the height its content needs there.
void layOut(QWidget *widget, int width) {
    // Wrapping labels report their height through heightForWidth, so a row with a long detail gets
    // the taller height it needs at this width; other widgets fall back to their size hint.
    widget->resize(width, widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height());
    // Activating the layout places the children now, without showing the widget, so their geometry
    // can be read right away.
    if (widget->layout()) widget->layout()->activate();
}

TEST(RowsTest, PageHeadingChoosesItsBadgeByTitle) {
    // Each title is paired with the badge symbol its heading should show. The last title differs
    // from the first only by a trailing space and gets info.circle, so matching is exact.
    const std::vector<std::pair<QString, QString>> badges = {
        {QStringLiteral("按钮管理"), QStringLiteral("slider.horizontal.3")}, {QStringLiteral("青禾场景"), QStringLiteral("bolt")},
        {QStringLiteral("快捷键"), QStringLiteral("keyboard")},            {QStringLiteral("通用与外观"), QStringLiteral("paintbrush.pointed")},
        {QStringLiteral("权限与兼容"), QStringLiteral("checkmark.shield")},  {QStringLiteral("版本与反馈"), QStringLiteral("info.circle")},
        {QStringLiteral("按钮管理 "), QStringLiteral("info.circle")},
    };
    for (const auto &[title, symbol] : badges) {
        PageHeading heading(title, QStringLiteral("说明"));
        // Streaming the title into the failure message shows which case failed.
        EXPECT_EQ(heading.badge()->symbol(), symbol) << title.toStdString();
        EXPECT_EQ(heading.badge()->badgeSize(), 40);
        EXPECT_FALSE(heading.badge()->isActive());
    }
}

TEST(RowsTest, HeadingsAndRowsStyleUnstyledButtonsPlainAtRegularSize) {
    auto *plain = new QPushButton(QStringLiteral("恢复默认"));
    auto *own = new QPushButton(QStringLiteral("新建场景…"));
    // The caller styles this button before handing it over, and the test expects the heading to
    // keep that style.
    RoundedActionButtonStyle::apply(own, true);
    QWidget window;
    // Even inside a container of small controls, the heading's and the row's buttons are regular.
    setControlSize(&window, ControlSize::small);
    auto *column = new QVBoxLayout(&window);
    column->addWidget(new PageHeading(QStringLiteral("青禾场景"), QStringLiteral("说明"), {plain, own}));
    auto *rowButton = new QPushButton(QStringLiteral("检查更新"));
    column->addWidget(new SettingRow(QStringLiteral("自动检查更新"), QString(), rowButton));
    auto *statusButton = new QPushButton(QStringLiteral("打开系统设置"));
    column->addWidget(new StatusSettingRow(QStringLiteral("辅助功能"), QString(), true, statusButton));

    // The styles are compared by pointer, so the test relies on shared() returning one style
    // object for each argument.
    EXPECT_EQ(plain->style(), RoundedActionButtonStyle::shared(false));
    EXPECT_EQ(own->style(), RoundedActionButtonStyle::shared(true)) << "a caller's own style is kept";
    EXPECT_EQ(rowButton->style(), RoundedActionButtonStyle::shared(false));
    // 34 is the regular height, even though the window asked for small controls.
    for (QPushButton *button : {plain, own, rowButton}) EXPECT_EQ(button->sizeHint().height(), 34);
    EXPECT_NE(statusButton->style(), RoundedActionButtonStyle::shared(false)) << "a status row leaves its control as it is";
}

TEST(RowsTest, SettingRowWithoutDetailIsAtLeast64HighWithItsTitleCentred) {
    SettingRow row(QStringLiteral("登录时打开"));
    layOut(&row, 480);
    EXPECT_EQ(row.detailLabel(), nullptr);
    EXPECT_GE(row.height(), SettingRow::rowMinimumHeight);
    const QRect title = row.titleLabel()->geometry();
    // A tolerance of one pixel allows for the rounding of an odd height's centre.
    EXPECT_NEAR(title.center().y(), row.rect().center().y(), 1);
    // The title sits 16 pixels in from the row's left edge.
    EXPECT_EQ(title.left(), 16);
}

TEST(RowsTest, LongDetailsWrapAndGrowTheirRow) {
    const int narrow = 360;
    // The bounds use the label's own line spacing, so they follow the platform font rather than a
    // fixed pixel count.
    const auto lineHeight = [](const QLabel *label) { return QFontMetrics(label->font()).lineSpacing(); };

    SettingRow setting(QStringLiteral("自动检查更新"), longText, new QPushButton(QStringLiteral("检查")));
    layOut(&setting, narrow);
    // At least three lines means the detail wrapped; the text check below shows it was not elided
    // either.
    EXPECT_GE(setting.detailLabel()->height(), 3 * lineHeight(setting.detailLabel()));
    EXPECT_GT(setting.height(), SettingRow::rowMinimumHeight);
    EXPECT_EQ(setting.detailLabel()->text(), longText);

    StatusSettingRow status(QStringLiteral("辅助功能"), longText, false);
    layOut(&status, narrow);
    EXPECT_GE(status.detailLabel()->height(), 3 * lineHeight(status.detailLabel()));

    PageHeading page(QStringLiteral("版本与反馈"), longText);
    layOut(&page, narrow);
    EXPECT_GE(page.detailLabel()->height(), 2 * lineHeight(page.detailLabel()));
    // The heading must grow past its 40-pixel badge plus two pixels, so the wrapped detail sets
    // its height.
    EXPECT_GT(page.height(), 40 + 2);
}

TEST(RowsTest, EmptyDetailsShowTheTitleAloneExceptInStatusRows) {
    SectionHeading section(QStringLiteral("常用按钮"));
    EXPECT_EQ(section.detailLabel(), nullptr);
    SectionHeading withDetail(QStringLiteral("功能库"), QStringLiteral("从完整功能库选择"));
    ASSERT_NE(withDetail.detailLabel(), nullptr);

    SheetHeading sheet(QStringLiteral("使用帮助"), QStringLiteral("questionmark.circle"));
    // A sheet heading always has a detail label, hidden while the detail is empty, and its badge
    // is 36 rather than a page heading's 40.
    EXPECT_TRUE(sheet.detailLabel()->isHidden());
    EXPECT_EQ(sheet.badge()->badgeSize(), 36);
    // A sheet that changes in place gives its heading an explanation and takes it away again.
    sheet.show();
    layOut(&sheet, 400);
    const int titleAlone = sheet.height();
    sheet.setDetail(QStringLiteral("常用操作，顺手一点。"));
    // Delivers the events posted by the detail's change, such as layout requests, before measuring
    // again.
    QCoreApplication::sendPostedEvents();
    layOut(&sheet, 400);
    EXPECT_FALSE(sheet.detailLabel()->isHidden());
    EXPECT_GT(sheet.height(), titleAlone);
    sheet.setDetail(QString());
    QCoreApplication::sendPostedEvents();
    layOut(&sheet, 400);
    EXPECT_TRUE(sheet.detailLabel()->isHidden());
    // Exact equality: removing the detail leaves no extra spacing behind.
    EXPECT_EQ(sheet.height(), titleAlone);

    StatusSettingRow status(QStringLiteral("准备就绪"), QString(), false);
    layOut(&status, 400);
    EXPECT_FALSE(status.detailLabel()->isHidden());
    // Unlike the other headings and rows, a status row keeps its empty detail at least one font
    // height tall.
    EXPECT_GE(status.detailLabel()->height(), QFontMetrics(status.detailLabel()->font()).height()) << "the empty detail keeps its line";
}

// A shown window holding a group of three rows.
struct ThreeRows {
    // Members initialise in declaration order, so the window exists first and the three rows exist
    // before the group is built from them.
    QWidget window;
    SettingRow *first = new SettingRow(QStringLiteral("一"));
    SettingRow *second = new SettingRow(QStringLiteral("二"));
    SettingRow *third = new SettingRow(QStringLiteral("三"));
    SettingsGroup *group = new SettingsGroup({first, second, third});

    ThreeRows() {
        (new QVBoxLayout(&window))->addWidget(group);
        // A widget of a window that was never shown is not visible, so the window must be shown
        // for the divider count to mean anything.
        window.show();
    }
    int shownDividers() const {
        int count = 0;
        // findChildren searches the whole subtree, so dividers are found wherever the group places
        // them.
        for (RowDivider *divider : group->findChildren<RowDivider *>()) count += divider->isVisible() ? 1 : 0;
        return count;
    }
};

TEST(RowsTest, GroupsPutDividersBetweenTheRowsThatShow) {
    ThreeRows rows;
    SettingRow *first = rows.first, *second = rows.second;
    const auto shownDividers = [&] { return rows.shownDividers(); };
    // Three showing rows give two dividers. With the second hidden, only first and third show, so
    // one divider remains; with the first hidden too, third shows alone and needs none.
    EXPECT_EQ(shownDividers(), 2);
    second->hide();
    EXPECT_EQ(shownDividers(), 1);
    first->hide();
    EXPECT_EQ(shownDividers(), 0) << "no divider above the first row that shows";
    first->show();
    second->show();
    EXPECT_EQ(shownDividers(), 2);
}

TEST(RowsTest, ARowDeletedFromAGroupTakesItsDividerAlong) {
    ThreeRows rows;
    SettingRow *first = rows.first, *second = rows.second, *third = rows.third;
    SettingsGroup *group = rows.group;
    const auto shownDividers = [&] { return rows.shownDividers(); };

    // A list that rebuilds its rows deletes the old ones and adds new ones to the same group.
    delete second;
    // Deleting a row removes it from rows() and takes its divider with it, leaving first and third
    // with one divider between them.
    EXPECT_EQ(group->rows(), (QList<QWidget *>{first, third}));
    EXPECT_EQ(shownDividers(), 1);
    delete first;
    EXPECT_EQ(group->rows(), (QList<QWidget *>{third}));
    EXPECT_EQ(shownDividers(), 0) << "no divider above the row that is now first";
    auto *fourth = new SettingRow(QStringLiteral("四"));
    group->addRow(fourth);
    QApplication::processEvents();  // a row added to a shown group shows from the event loop
    EXPECT_EQ(shownDividers(), 1);
    third->hide();
    // With third hidden, fourth is the only row showing, so no divider is drawn.
    EXPECT_EQ(shownDividers(), 0);
    third->show();
    EXPECT_EQ(shownDividers(), 1);
}

TEST(RowsTest, RowsInsertedOrMovedKeepTheirWidgetsAndTheDividersBetweenThem) {
    ThreeRows rows;
    SettingRow *first = rows.first, *second = rows.second, *third = rows.third;
    SettingsGroup *group = rows.group;
    // The order the group draws: its rows by their place in the card.
    const auto drawn = [&] {
        QList<QWidget *> order = group->rows();
        // Sorting by y gives the order on screen, which must match rows() once the moves are laid
        // out.
        std::sort(order.begin(), order.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
        return order;
    };

    auto *zero = new SettingRow(QStringLiteral("零"));
    group->insertRow(0, zero);
    QApplication::processEvents();
    EXPECT_EQ(group->rows(), (QList<QWidget *>{zero, first, second, third}));
    // Four rows give three dividers; first, no longer at the top, now gets one above it.
    EXPECT_EQ(rows.shownDividers(), 3) << "the row that was first now has its divider";

    // Trace: zero, first, second, third becomes third, zero, first, second; then an index past the
    // end puts zero last, giving third, first, second, zero.
    group->moveRow(third, 0);
    group->moveRow(zero, 99);
    QApplication::processEvents();
    EXPECT_EQ(group->rows(), (QList<QWidget *>{third, first, second, zero}));
    EXPECT_EQ(drawn(), group->rows());
    EXPECT_EQ(rows.shownDividers(), 3);
    third->hide();
    EXPECT_EQ(rows.shownDividers(), 2) << "no divider above the first row that shows";

    // A row of another group, or none, is not moved.
    SettingRow stranger(QStringLiteral("外"));
    group->moveRow(&stranger, 0);
    // The stranger is ignored, so the group still holds its four rows.
    EXPECT_EQ(group->rows().size(), 4);
}

TEST(RowsTest, InfoNoteWarningHasAnOrangeBoxAndPlainNoteNone) {
    AppearanceScope appearance;
    const QPalette palette = QApplication::palette();
    InfoNote warning(QStringLiteral("此操作无法撤销。"), QStringLiteral("exclamationmark.triangle"), true);
    InfoNote plain(QStringLiteral("夜览、原彩与能耗模式按设备实际能力开放。"), QStringLiteral("info.circle"), false);
    // Both notes are laid out at 400 pixels so their margins and rendered pixels can be compared.
    for (InfoNote *note : {&warning, &plain}) layOut(note, 400);

    // The warning has a 12-pixel margin around its box; the plain note has only 2 pixels.
    EXPECT_EQ(warning.layout()->contentsMargins(), QMargins(12, 12, 12, 12));
    EXPECT_EQ(plain.layout()->contentsMargins(), QMargins(2, 2, 2, 2));
    EXPECT_EQ(warning.symbolImage()->tone(), Tone::orange);
    EXPECT_EQ(plain.symbolImage()->tone(), Tone::secondary);

    const QColor canvas = QuickStyle::canvas(palette);
    // Rendered at scale 2.0 over the window canvas, so the box's faint fill can be compared with a
    // blend of orange over that canvas.
    const QImage box = renderWidget(&warning, 2.0, canvas);
    const QColor expected = blend(QuickStyle::withOpacity(QuickStyle::orange(palette), 0.06), canvas);
    // The sample lies near the bottom-left corner, inside the margin where no symbol or text is
    // drawn. It may differ by up to 2 from orange at 6 percent opacity over the canvas.
    EXPECT_TRUE(near(pixelAt(box, 4 * 2, box.height() - 4), expected, 2)) << "a faint orange box";
    const QImage bare = renderWidget(&plain, 2.0, canvas);
    // A tolerance of 0: the plain note draws nothing over the canvas there.
    EXPECT_TRUE(near(pixelAt(bare, 4, bare.height() - 2), canvas, 0)) << "no box";

    // The text can be selected and copied.
    QLabel *text = plain.textLabel();
    EXPECT_TRUE(text->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    // Selects the whole text; the cast is needed because size() returns qsizetype.
    text->setSelection(0, int(text->text().size()));
    EXPECT_EQ(text->selectedText(), text->text());
}

TEST(RowsTest, AnInlineErrorGivenItsMessageBeforeItIsPlacedShowsOnlyInItsSheet) {
    // A sheet may set the message of its error line before it lays the line out.
    auto *early = new InlineError();
    early->setMessage(QStringLiteral("推出失败"));
    // A message set before the line has a parent must not show it, since a parentless widget would
    // appear as a window of its own.
    EXPECT_FALSE(early->isVisible()) << "never a window of its own";
    auto *cleared = new InlineError(QStringLiteral("无法读取能耗设置"));
    cleared->setMessage(QString());

    QWidget sheet;
    auto *column = new QVBoxLayout(&sheet);
    column->addWidget(early);
    column->addWidget(cleared);
    sheet.show();
    // Showing the sheet shows the line that got a message and leaves the cleared one hidden.
    EXPECT_TRUE(early->isVisible());
    EXPECT_FALSE(cleared->isVisible());

    auto *late = new InlineError();
    late->setMessage(QStringLiteral("连接失败"));
    // Not yet in the sheet, so still hidden.
    EXPECT_FALSE(late->isVisible());
    column->addWidget(late);
    QApplication::processEvents();  // a line added to a shown sheet shows from the event loop
    EXPECT_TRUE(late->isVisible());
    // No InlineError may appear among the top-level widgets, which would mean some line was shown
    // while it had no parent.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        EXPECT_EQ(qobject_cast<InlineError *>(window), nullptr) << "no error line became a window";
    }
}

TEST(RowsTest, InlineErrorTakesNoSpaceWhenEmpty) {
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->addWidget(new QLabel(QStringLiteral("上")));
    column->addWidget(new QLabel(QStringLiteral("下")));
    // Measured before the error line is added, to compare with afterwards.
    const int without = window.sizeHint().height();
    auto *error = new InlineError();
    column->insertWidget(1, error);
    window.show();
    EXPECT_FALSE(error->isVisible());
    // Layouts skip hidden widgets, so an unchanged height shows that the empty line stays hidden
    // instead of taking up a line.
    EXPECT_EQ(window.sizeHint().height(), without);

    error->setMessage(QStringLiteral("无法读取能耗设置（-536870212）"));
    // The line is already in a shown window, so it shows at once, without the event loop.
    EXPECT_TRUE(error->isVisible());
    EXPECT_GT(window.sizeHint().height(), without);
    EXPECT_TRUE(error->messageLabel()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    // The message uses the style's red, taken from the error line's own palette.
    EXPECT_EQ(error->messageLabel()->palette().color(QPalette::WindowText), QuickStyle::red(error->palette()));

    error->setMessage(QString());
    EXPECT_FALSE(error->isVisible());
}

} // namespace
