#include "ui/components/SheetActions.h"

#include "app/model/AppModel.h"
#include "ui/components/Divider.h"
#include "ui/style/ButtonStyles.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace vantermoor::ui {

SheetActions::SheetActions(AppModel &model, const QString &cancelTitle, bool blocked, const QList<QWidget *> &leading,
                           const QList<QWidget *> &primary, QWidget *parent)
    : QWidget(parent), m_model(&model), m_instance(model.sheetInstance()), m_blocked(blocked) {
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

    // In a dialog, a focused push button would take Return for itself.
    for (QPushButton *button : findChildren<QPushButton *>()) button->setAutoDefault(false);
    if (m_blocked) mirrorBlocked();
}

SheetActions::~SheetActions() {
    // A sheet that goes while the model still shows it (its window gone) takes its block along.
    if (m_blocked && m_model) m_model->setSheetClosingBlocked(m_instance, false);
}

void SheetActions::setDefaultButton(QAbstractButton *button) { m_default = button; }

void SheetActions::setBlocked(bool blocked) {
    if (blocked == m_blocked) return;
    m_blocked = blocked;
    m_cancel->setEnabled(!blocked);
    mirrorBlocked();
}

void SheetActions::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    watchWindow(window());
}

void SheetActions::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    watchWindow(nullptr);
}

void SheetActions::watchWindow(QWidget *window) {
    if (m_window == window) return;
    if (m_window) m_window->removeEventFilter(this);
    m_window = window;
    if (window) window->installEventFilter(this);
}

bool SheetActions::eventFilter(QObject *watched, QEvent *event) {
    // The keys reach the window when the focused control has no use for them, and the bar answers
    // them before the window does (a dialog would close on Escape, or click a button on Return).
    if (watched != m_window || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto *press = static_cast<const QKeyEvent *>(event);
    if ((press->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    switch (press->key()) {
    case Qt::Key_Escape:
        // Taken also while cancel is disabled: a blocked sheet must not close by a key. Closing is
        // the last act; the handlers of the sheet's change may delete this bar.
        if (m_cancel->isEnabled()) m_cancel->click();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The default button alone, so no other button (a destructive one least of all) answers.
        if (m_default && m_default->isEnabled() && m_default->isVisibleTo(this)) m_default->click();
        return true;
    default:
        return false;
    }
}

void SheetActions::cancel() {
    if (m_blocked || !m_model) return;
    // Closing also clears sheetClosingBlocked. The change's handlers may delete this bar with
    // its sheet, so nothing of it is touched afterwards.
    m_model->closeSheet(m_instance);
}

void SheetActions::mirrorBlocked() {
    if (m_model) m_model->setSheetClosingBlocked(m_instance, m_blocked);
}

} // namespace vantermoor::ui
