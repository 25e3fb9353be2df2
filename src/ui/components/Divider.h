#pragma once

#include <QWidget>

namespace vantermoor::ui {

// The standard divider line: one point in the separator colour across the width it is given, less
// `inset` on the left and on the right.
class Divider : public QWidget {
    Q_OBJECT

public:
    explicit Divider(int inset = 0, QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(2 * m_inset, 1); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_inset;
};

} // namespace vantermoor::ui
