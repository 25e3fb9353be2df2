#pragma once

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace vantermoor::ui {

class Surface;

// One card holding a column of rows, with a divider between neighbouring rows. A hidden row takes
// its divider with it, so the dividers always stand between the rows that show; a deleted row
// leaves the group with its divider.
class SettingsGroup : public QWidget {
    Q_OBJECT

public:
    explicit SettingsGroup(const QList<QWidget *> &rows = {}, QWidget *parent = nullptr);
    ~SettingsGroup() override;

    void addRow(QWidget *row);
    // Puts `row` at `index` among the rows (clamped to the ends).
    void insertRow(qsizetype index, QWidget *row);
    // Moves a row of the group to `index`, keeping the widget (and whatever state it holds).
    void moveRow(QWidget *row, qsizetype index);
    QList<QWidget *> rows() const { return m_rows; }
    Surface *surface() const { return m_surface; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void forgetRow(QObject *row);
    void updateDividers();

    Surface *m_surface;
    QVBoxLayout *m_column;
    QList<QWidget *> m_rows;
    // The divider above each row, hidden above the first row that shows.
    QList<QWidget *> m_dividers;
};

} // namespace vantermoor::ui
