#include "ui/components/SheetActions.h"

#include "app/model/AppModel.h"
#include "ui/components/Divider.h"
#include "ui/style/ButtonStyles.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace vantermoor::ui {

SheetActions::SheetActions(AppModel &model, const QString &cancelTitle, bool blocked, const QList<QWidget *> &leading,
                           const QList<QWidget *> &primary, QWidget *parent)
    : QWidget(parent), m_model(model), m_blocked(blocked) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(14);
    column->addWidget(new Divider());

    auto *row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    for (QWidget *view : leading) {
        row->addWidget(view, 0, Qt::AlignVCenter);
        setControlSize(view, ControlSize::small);
        RoundedActionButtonStyle::applyToButtons(view, false);
    }
    row->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    m_cancel = new QPushButton(cancelTitle);
    RoundedActionButtonStyle::apply(m_cancel, false);
    // Return never means cancel, whichever button has the focus.
    m_cancel->setAutoDefault(false);
    m_cancel->setEnabled(!blocked);
    connect(m_cancel, &QPushButton::clicked, this, &SheetActions::cancel);
    row->addWidget(m_cancel, 0, Qt::AlignVCenter);

    for (QWidget *view : primary) {
        row->addWidget(view, 0, Qt::AlignVCenter);
        RoundedActionButtonStyle::applyToButtons(view, true);
    }
    column->addLayout(row);
    // The whole row is at the regular size; the leading views keep the small size set on them.
    setControlSize(this, ControlSize::regular);

    // Escape belongs to the bar while it shows, also while cancel is disabled: a blocked sheet
    // must not close by a key that the window would otherwise take as closing it.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (m_cancel->isEnabled()) m_cancel->click();
    });
}

void SheetActions::setBlocked(bool blocked) {
    if (blocked == m_blocked) return;
    m_blocked = blocked;
    m_cancel->setEnabled(!blocked);
    if (isVisible()) mirrorBlocked();
}

void SheetActions::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    mirrorBlocked();
}

void SheetActions::cancel() {
    if (m_blocked) return;
    // Closing also clears sheetClosingBlocked. The change's handlers may delete this bar with
    // its sheet, so nothing of it is touched afterwards.
    m_model.setSheet(std::nullopt);
}

void SheetActions::mirrorBlocked() { m_model.setSheetClosingBlocked(m_blocked); }

} // namespace vantermoor::ui
