#include "ui/components/SettingsGroup.h"

#include "ui/components/RowDivider.h"
#include "ui/components/Surface.h"

#include <QEvent>
#include <QVBoxLayout>

namespace vantermoor::ui {

SettingsGroup::SettingsGroup(const QList<QWidget *> &rows, QWidget *parent) : QWidget(parent) {
    auto *content = new QWidget();
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_surface = quickSurface(content, false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_surface);
    for (QWidget *row : rows) addRow(row);
}

void SettingsGroup::addRow(QWidget *row) {
    QWidget *divider = nullptr;
    if (!m_rows.isEmpty()) {
        divider = new RowDivider();
        m_column->addWidget(divider);
    }
    m_column->addWidget(row);
    m_rows << row;
    m_dividers << divider;
    row->installEventFilter(this);
    // A list that rebuilds its rows deletes the old ones: forget them at once, with their dividers.
    connect(row, &QObject::destroyed, this, &SettingsGroup::forgetRow);
    updateDividers();
}

SettingsGroup::~SettingsGroup() {
    // The rows are deleted after this group's lists, with its widget; they must not report back.
    for (QWidget *row : std::as_const(m_rows)) row->disconnect(this);
}

void SettingsGroup::forgetRow(QObject *row) {
    for (qsizetype index = 0; index < m_rows.size(); ++index) {
        // Compared as addresses only: the row is no longer a widget.
        if (static_cast<const void *>(m_rows[index]) != static_cast<const void *>(row)) continue;
        delete m_dividers[index];
        m_rows.removeAt(index);
        m_dividers.removeAt(index);
        break;
    }
    updateDividers();
}

bool SettingsGroup::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) updateDividers();
    return QWidget::eventFilter(watched, event);
}

void SettingsGroup::updateDividers() {
    bool rowAbove = false;
    for (qsizetype index = 0; index < m_rows.size(); ++index) {
        const bool shown = !m_rows[index]->isHidden();
        if (m_dividers[index]) m_dividers[index]->setVisible(shown && rowAbove);
        rowAbove = rowAbove || shown;
    }
}

} // namespace vantermoor::ui
