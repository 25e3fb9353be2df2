#include "ui/components/SettingsGroup.h"

#include "ui/components/RowDivider.h"
#include "ui/components/Surface.h"

#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>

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

void SettingsGroup::addRow(QWidget *row) { insertRow(m_rows.size(), row); }

void SettingsGroup::insertRow(qsizetype index, QWidget *row) {
    index = std::clamp<qsizetype>(index, 0, m_rows.size());
    // Every row has its divider above it; the first row that shows hides its own. The column
    // holds nothing else, so row i is its item 2i + 1 and its divider item 2i.
    auto *divider = new RowDivider();
    m_column->insertWidget(static_cast<int>(2 * index), divider);
    m_column->insertWidget(static_cast<int>(2 * index + 1), row);
    m_rows.insert(index, row);
    m_dividers.insert(index, divider);
    row->installEventFilter(this);
    // A list that rebuilds its rows deletes the old ones: forget them at once, with their dividers.
    connect(row, &QObject::destroyed, this, &SettingsGroup::forgetRow);
    updateDividers();
}

void SettingsGroup::moveRow(QWidget *row, qsizetype index) {
    const qsizetype from = m_rows.indexOf(row);
    if (from < 0) return;
    index = std::clamp<qsizetype>(index, 0, m_rows.size() - 1);
    if (from == index) return;
    QWidget *divider = m_dividers[from];
    m_column->removeWidget(divider);
    m_column->removeWidget(row);
    m_rows.removeAt(from);
    m_dividers.removeAt(from);
    m_column->insertWidget(static_cast<int>(2 * index), divider);
    m_column->insertWidget(static_cast<int>(2 * index + 1), row);
    m_rows.insert(index, row);
    m_dividers.insert(index, divider);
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
        m_dividers[index]->setVisible(shown && rowAbove);
        rowAbove = rowAbove || shown;
    }
}

} // namespace vantermoor::ui
