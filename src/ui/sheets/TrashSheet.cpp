/*
 * Builds the Trash-emptying sheet: heading, warning note, a group holding the button that opens
 * the Trash folder and a padded confirmation box, then the actions bar with a spinner and the
 * destructive button. Two values decide what answers: the box's tick and m_working. updateState
 * derives the enabled and visible flags from them and runs after construction, on each toggle and
 * at the start and end of the emptying. empty hands the cleanup service's emptyTrash call, bounded
 * by the timeout, to runSheetOperation with callbacks for success and for the end of the work.
 */
#include "ui/sheets/TrashSheet.h"

#include "app/model/AppModel.h"
#include "ui/components/CheckBox.h"
#include "ui/components/InfoNote.h"
#include "ui/components/ProgressIndicator.h"
#include "ui/components/SettingRow.h"
#include "ui/components/SettingsGroup.h"
#include "ui/components/SheetActions.h"
#include "ui/components/SheetHeading.h"
#include "ui/sheets/SheetOperation.h"
#include "ui/sheets/SheetSupport.h"
#include "ui/style/ButtonStyles.h"

#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vantermoor::ui {

TrashSheet::TrashSheet(AppModel &model, SheetRoute, double timeout, QWidget *parent)
    : QWidget(parent), m_model(model), m_timeout(timeout) {
    // Spacing of 18 instead of the column's default 20.
    QVBoxLayout *column = sheetColumn(this, 18);
    column->addWidget(new SheetHeading(QStringLiteral("清空废纸篓"), QStringLiteral("trash"),
                                       QStringLiteral("永久删除访达废纸篓内的全部项目，包括已挂载外接磁盘的废纸篓内容。")));
    column->addWidget(new InfoNote(QStringLiteral("此操作无法撤销。请先检查废纸篓，确认其中没有需要保留的文件。"),
                                   QStringLiteral("exclamationmark.triangle"), true));

    m_show = new QPushButton(QStringLiteral("查看废纸篓…"));
    auto *confirmRow = new QWidget();
    auto *confirmPadding = new QVBoxLayout(confirmRow);
    // Padding of 16 on every side places the box inside the group like the content of a row.
    confirmPadding->setContentsMargins(16, 16, 16, 16);
    m_confirm = new CheckBox(QStringLiteral("我已检查，确认永久清空"));
    m_confirm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    confirmPadding->addWidget(m_confirm);
    column->addWidget(new SettingsGroup({new SettingRow(QStringLiteral("先检查，再清空"), QStringLiteral("确认没有需要保留的文件"), m_show), confirmRow}));

    m_spinner = new ProgressIndicator();
    m_empty = new QPushButton(QStringLiteral("永久清空"));
    setDestructive(m_empty);
    m_actions = new SheetActions(model, QStringLiteral("取消"), false, {m_spinner}, {m_empty});
    column->addWidget(m_actions);

    connect(m_show, &QPushButton::clicked, this, &TrashSheet::showTrash);
    connect(m_confirm, &CheckBox::toggled, this, &TrashSheet::updateState);
    connect(m_empty, &QPushButton::clicked, this, &TrashSheet::empty);
    // The box starts unticked, so the destructive button starts disabled and the spinner hidden.
    updateState();
}

bool TrashSheet::isConfirmed() const { return m_confirm->isChecked(); }

void TrashSheet::showTrash() {
    // The Finder shows the folder, empty or not; nothing in the sheet changes.
    m_model.host().workspace().open(QUrl::fromLocalFile(m_model.cleanup().trashFolder()));
}

void TrashSheet::empty() {
    // Ignores a click while the work runs or without the tick, whatever the button's enabled
    // state.
    if (m_working || !isConfirmed()) return;
    m_working = true;
    updateState();
    SheetOutcome<std::monostate> outcome;
    // The callback captures only the sheet's instance and gets the model as an argument, so it
    // does not touch this widget; it can run even when the sheet is gone, as reportsWhenGone asks.
    outcome.succeeded = [instance = m_actions->instance()](AppModel &model, const std::monostate &) {
        // Only this sheet closes; the toast shows whatever window is in front by now.
        model.closeSheet(instance);
        model.notify(QStringLiteral("废纸篓已清空"));
    };
    // A failure goes to the banner, which the sheet's feedback bar shows while it stays.
    outcome.ended = [this] {
        // Clears the busy state so the box and the button answer again; the tick is not reset, so
        // a retry needs no new confirmation.
        m_working = false;
        updateState();
    };
    runSheetOperation(m_model, *this, m_actions, SheetWork{.busyID = QStringLiteral("trash"), .blocksClosing = true, .reportsWhenGone = true},
                      m_model.cleanup().emptyTrash(m_timeout), std::move(outcome));
}

void TrashSheet::updateState() {
    m_confirm->setEnabled(!m_working);
    // The destructive button needs the tick and no work in progress; the box is locked only while
    // working; the show button is never disabled here.
    m_empty->setEnabled(isConfirmed() && !m_working);
    m_spinner->setVisible(m_working);
}

} // namespace vantermoor::ui
