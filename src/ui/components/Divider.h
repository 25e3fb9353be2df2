#pragma once

#include <QWidget>

namespace vantermoor::ui {

// The standard divider line: one point in the separator colour across the width it is given, less
// `inset` on the left and on the right, or less `leading` on the left and `trailing` on the right.
class Divider : public QWidget {
    Q_OBJECT

public:
    explicit Divider(int inset = 0, QWidget *parent = nullptr);
    Divider(int leading, int trailing, QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(m_leading + m_trailing, 1); }

    // Whether the line is drawn; a divider left out keeps its place, so nothing around it moves.
    void setLineShown(bool shown);
    bool isLineShown() const { return m_lineShown; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_leading;
    int m_trailing;
    bool m_lineShown = true;
};

} // namespace vantermoor::ui
