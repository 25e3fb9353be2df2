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
    // The divider above each row; null above the row added first.
    QList<QWidget *> m_dividers;
};

} // namespace vantermoor::ui
