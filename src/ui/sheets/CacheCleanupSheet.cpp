/*
 * Builds the Xcode cache clean-up sheet and keeps it in step with a handful of flags. The first
 * show starts scan(), whose result replaces m_items and prunes m_selected. showItems() then
 * rebuilds the rows only if the list changed, and updateState() derives every visibility and
 * enabled state from m_items, m_selected and the scanning, moving and Xcode flags. Ticks go
 * through setTicked() into m_selected and untick the confirmation. move() checks everything again
 * at the press, sends selectedItems() to the model, and on success clears the ticks and scans
 * again.
 */
#include "ui/sheets/CacheCleanupSheet.h"

#include "app/ByteCount.h"
#include "app/model/AppModel.h"
#include "ui/components/CheckBox.h"
#include "ui/components/InfoNote.h"
#include "ui/components/InlineError.h"
#include "ui/components/ProgressIndicator.h"
#include "ui/components/SettingsGroup.h"
#include "ui/components/SheetActions.h"
#include "ui/components/SheetHeading.h"
#include "ui/components/Surface.h"
#include "ui/components/Text.h"
#include "ui/sheets/SheetOperation.h"
#include "ui/sheets/SheetSupport.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantermoor::ui {

// MARK: Row

CacheRow::CacheRow(const CacheCandidate &candidate, const QString &home, QWidget *parent) : QWidget(parent), m_id(candidate.id()) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(6);
    auto *line = new QHBoxLayout();
    line->setSpacing(8);
    m_box = new CheckBox(candidate.name);
    m_box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    line->addWidget(m_box, 1);
    m_size = makeText(formatByteCount(candidate.bytes), QuickStyle::font(12), Tone::secondary);
    line->addWidget(m_size);
    column->addLayout(line);

    // For example, with home "/Users/me", "/Users/me/Library/Developer/Xcode/DerivedData" shows as
    // "~/Library/Developer/Xcode/DerivedData"; with no home the path shows unchanged.
    QString path = m_id;
    if (!home.isEmpty()) path.replace(home, QStringLiteral("~"));
    m_path = makeText(path, QuickStyle::font(11), Tone::secondary, TextOption::wraps | TextOption::selectable);
    m_path->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Two lines at most; a longer path is still selected and copied whole. At least one: a wrapped
    // label would otherwise ask for the lines it needs at its narrowest, which the list would give
    // it whatever its width.
    const qreal lineHeight = QFontMetricsF(m_path->font()).lineSpacing();
    // With a line spacing of 14.3 the label is kept between 15 and 29 pixels high, both rounded up
    // so no line is cut short.
    m_path->setMinimumHeight(static_cast<int>(std::ceil(lineHeight)));
    m_path->setMaximumHeight(static_cast<int>(std::ceil(2 * lineHeight)));
    column->addWidget(m_path);
}

// MARK: Sheet

CacheCleanupSheet::CacheCleanupSheet(AppModel &model, SheetRoute, QWidget *parent) : QWidget(parent), m_model(model) {
    QVBoxLayout *column = sheetColumn(this, 16);
    column->addWidget(new SheetHeading(QStringLiteral("Xcode 缓存清理"), QStringLiteral("hammer"),
                                       QStringLiteral("扫描可重建的编译、索引与模块缓存，所选项目会移到废纸篓。")));
    m_xcodeNote = new InfoNote(QStringLiteral("Xcode 正在运行，请退出后再移动缓存。"), QStringLiteral("info.circle"), true);
    column->addWidget(m_xcodeNote);
    m_scanningLine = progressLine(QStringLiteral("正在统计缓存大小…"));
    column->addWidget(m_scanningLine);
    m_error = new InlineError();
    column->addWidget(m_error);

    QLabel *nothing = makeText(QStringLiteral("没有找到可清理的缓存。"), QuickStyle::font(13), Tone::secondary, TextOption::wraps);
    nothing->setAlignment(Qt::AlignCenter);
    nothing->setContentsMargins(20, 20, 20, 20);
    m_empty = quickSurface(nothing, false);
    column->addWidget(m_empty);

    m_group = new SettingsGroup();
    m_list = new SheetScroll(200);
    m_list->setWidget(m_group);
    // Only the card is drawn: the sheet shows through around its corners.
    m_group->setAutoFillBackground(false);
    roundCorners(m_list, 12);
    column->addWidget(m_list);

    // selectionBlock() creates m_confirm and the count labels, so it must run before the
    // connection to m_confirm below and before the first updateState().
    column->addWidget(selectionBlock());
    column->addWidget(makeText(QStringLiteral("项目、依赖包、归档、模拟器及设备支持文件均保留。下次编译可能较慢；需要时可从废纸篓取回。"),
                               QuickStyle::font(12), Tone::secondary, TextOption::wraps));

    m_rescan = new QPushButton(QStringLiteral("重新扫描"));
    m_spinner = new ProgressIndicator();
    m_move = new QPushButton(QStringLiteral("移到废纸篓"));
    m_actions = new SheetActions(model, QStringLiteral("完成"), false, {m_rescan, m_spinner}, {m_move});
    column->addWidget(m_actions);

    connect(m_rescan, &QPushButton::clicked, this, &CacheCleanupSheet::scan);
    connect(m_move, &QPushButton::clicked, this, &CacheCleanupSheet::move);
    // Ticking the confirmation only re-evaluates the move button; it changes no selection.
    connect(m_confirm, &CheckBox::toggled, this, &CacheCleanupSheet::updateState);
    // Both m_items and m_shown are empty here, so no rows are built: this only sets the initial
    // state, with the empty card and list hidden until a scan has succeeded.
    showItems();
}

QWidget *CacheCleanupSheet::selectionBlock() {
    m_selection = new QWidget();
    auto *column = new QVBoxLayout(m_selection);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *summary = new QHBoxLayout();
    const QFont font = QuickStyle::font(12, QFont::Medium);
    m_count = makeText(QString(), font);
    summary->addWidget(m_count);
    summary->addStretch(1);
    // The system font's digits are of equal width, so the total keeps its place as it changes.
    m_total = makeText(QString(), font);
    summary->addWidget(m_total);
    column->addLayout(summary);

    auto *padding = new QWidget();
    auto *padded = new QVBoxLayout(padding);
    padded->setContentsMargins(14, 14, 14, 14);
    m_confirm = new CheckBox(QStringLiteral("确认把所选缓存移到废纸篓"));
    m_confirm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    padded->addWidget(m_confirm);
    m_confirmCard = quickSurface(padding, false);
    column->addWidget(m_confirmCard);
    return m_selection;
}

std::vector<CacheCandidate> CacheCleanupSheet::selectedItems() const {
    // Walks m_items, not m_selected, so the result follows the list's order and a ticked path
    // missing from the last scan is left out.
    std::vector<CacheCandidate> chosen;
    std::copy_if(m_items.begin(), m_items.end(), std::back_inserter(chosen),
                 [this](const CacheCandidate &candidate) { return m_selected.contains(candidate.id()); });
    return chosen;
}

std::int64_t CacheCleanupSheet::selectedBytes() const {
    std::int64_t total = 0;
    for (const CacheCandidate &candidate : selectedItems()) total += candidate.bytes;
    return total;
}

bool CacheCleanupSheet::isConfirmed() const { return m_confirm->isChecked(); }

QString CacheCleanupSheet::error() const { return m_error->message(); }

void CacheCleanupSheet::scan() {
    // A second request while a scan runs is dropped; the rescan button is disabled then as well.
    if (m_scanning) return;
    m_scanning = true;
    m_error->setMessage(QString());
    // Every scan asks for the confirmation again, even when the same caches come back.
    m_confirm->setCheckedSilently(false);
    // Shows the progress line and disables rescan and move before the work starts.
    updateState();
    // A scan may still run when the sheet closes; what it finds then has no one to tell.
    SheetOutcome<std::vector<CacheCandidate>> outcome;
    outcome.shown = [this](std::vector<CacheCandidate> found) {
        // Only a successful scan replaces the list; after a failure the previous items stay listed
        // beside the error.
        m_items = std::move(found);
        // The ticks of caches no longer found go; the others stay.
        QSet<QString> listed;
        for (const CacheCandidate &candidate : m_items) listed.insert(candidate.id());
        // Ticked {A, B} with a scan that finds A and C leaves {A} ticked; C starts unticked.
        m_selected.intersect(listed);
        // The "nothing found" card depends on this, so it never shows before a scan has succeeded.
        m_scanned = true;
    };
    outcome.failed = [this](const QString &failure) { m_error->setMessage(failure); };
    outcome.ended = [this] {
        // Clears the flag first so that updateState(), reached through showItems(), re-enables
        // rescan and move.
        m_scanning = false;
        showItems();
    };
    runSheetOperation(m_model, *this, m_actions, SheetWork{.busyID = QString(), .blocksClosing = false, .reportsWhenGone = false},
                      m_model.cleanup().scanCaches(), std::move(outcome));
}

void CacheCleanupSheet::setTicked(const QString &id, bool ticked) {
    // Inserting a path already ticked, or removing one not ticked, leaves the set as it was, but
    // the confirmation below is still cleared.
    if (ticked) {
        m_selected.insert(id);
    } else {
        m_selected.remove(id);
    }
    // Any change of what goes asks for the confirmation again.
    m_confirm->setCheckedSilently(false);
    updateState();
}

void CacheCleanupSheet::move() {
    // The note says why; the press does nothing.
    m_xcodeRunning = m_model.cleanup().xcodeIsRunning();
    // The button is disabled under these same conditions, but Xcode may have started since the
    // last update, so the press checks them again and only refreshes the sheet.
    if (m_xcodeRunning || m_selected.isEmpty() || !isConfirmed() || m_scanning || m_moving) {
        updateState();
        return;
    }
    // Set before updateState() so that the checkboxes, the confirmation and rescan are disabled
    // and the spinner shows during the move.
    m_moving = true;
    m_error->setMessage(QString());
    updateState();
    SheetOutcome<int> outcome;
    // The count reported is the one the move returns, not the number ticked at the press.
    outcome.succeeded = [](AppModel &model, const int &moved) { model.notify(QStringLiteral("已将 %1 项缓存移到废纸篓").arg(moved)); };
    outcome.shown = [this](int) {
        // Clears the ticks before rescanning, so nothing moved stays ticked if a cache of the same
        // path reappears.
        m_selected.clear();
        scan();
    };
    // Once the sheet has gone, nobody shows its error line: the banner says it.
    outcome.failed = [this](const QString &failure) {
        m_error->setMessage(failure);
        // A failed move also asks for the confirmation again before the next attempt.
        m_confirm->setCheckedSilently(false);
    };
    outcome.ended = [this] {
        m_moving = false;
        updateState();
    };
    // The candidates of the last scan as ticked now, with the device and file number they were
    // scanned with, so that the service can tell a folder replaced since.
    runSheetOperation(m_model, *this, m_actions, SheetWork{.busyID = QStringLiteral("xcode"), .blocksClosing = true, .reportsWhenGone = true},
                      m_model.cleanup().moveCachesToTrash(selectedItems()), std::move(outcome));
}

void CacheCleanupSheet::showItems() {
    // Compares the whole lists, so a rescan that finds the same caches keeps the existing rows
    // instead of rebuilding them.
    if (m_items != m_shown) {
        m_shown = m_items;
        dropRows(m_rows);
        const QString home = m_model.host().userFolders().home();
        for (const CacheCandidate &candidate : m_shown) {
            auto *row = new CacheRow(candidate, home);
            // The path is captured by value for each row, so a toggle reaches setTicked() with
            // that row's id even after other rows are dropped.
            connect(row->checkBox(), &CheckBox::toggled, this, [this, id = candidate.id()](bool ticked) { setTicked(id, ticked); });
            m_group->addRow(row);
            m_rows << row;
        }
        // The scroll area's size depends on the number of rows, so its geometry is recalculated
        // after a rebuild.
        m_list->updateGeometry();
    }
    updateState();
}

void CacheCleanupSheet::updateState() {
    // Xcode is looked at again on every update rather than cached from the press.
    m_xcodeRunning = m_model.cleanup().xcodeIsRunning();
    m_xcodeNote->setVisible(m_xcodeRunning);
    m_scanningLine->setVisible(m_scanning);
    // Before the first successful scan, both the empty card and the list stay hidden.
    m_empty->setVisible(m_scanned && m_items.empty());
    m_list->setVisible(!m_items.empty());
    for (CacheRow *row : std::as_const(m_rows)) {
        // Rows are re-ticked from m_selected on every update, so rebuilt rows and ticks pruned by
        // a scan show the current selection.
        row->checkBox()->setCheckedSilently(m_selected.contains(row->id()));
        row->checkBox()->setEnabled(!m_moving);
    }

    m_selection->setVisible(!m_selected.isEmpty());
    m_count->setText(QStringLiteral("已选择 %1 项").arg(m_selected.size()));
    m_total->setText(formatByteCount(selectedBytes()));
    m_confirm->setEnabled(!m_moving);

    m_rescan->setEnabled(!m_scanning && !m_moving);
    m_spinner->setVisible(m_moving);
    // For example, two caches ticked and confirmed while a scan runs keeps the button disabled
    // until the scan has ended.
    m_move->setEnabled(!m_selected.isEmpty() && isConfirmed() && !m_scanning && !m_moving && !m_xcodeRunning);
}

void CacheCleanupSheet::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Only the first show scans; later shows keep the current list until rescan is pressed.
    if (m_appeared) return;
    m_appeared = true;
    scan();
}

void CacheCleanupSheet::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // Back from another application (Xcode quit or started meanwhile).
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) updateState();
}

} // namespace vantermoor::ui
