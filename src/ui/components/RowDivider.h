#pragma once

#include <QWidget>

namespace vantermoor::ui {

// The separator between rows: the standard divider line, inset 16 pt on the left and on the
// right (the inset of the rows' text).
class RowDivider : public QWidget {
    Q_OBJECT

public:
    explicit RowDivider(QWidget *parent = nullptr);

    static constexpr int inset = 16;

    QSize sizeHint() const override { return QSize(2 * inset, 1); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace vantermoor::ui
