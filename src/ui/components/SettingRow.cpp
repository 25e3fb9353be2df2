#include "ui/components/SettingRow.h"

#include "ui/components/Text.h"
#include "ui/style/ButtonStyles.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace vantermoor::ui {

namespace {

// The gap between a row's text and its control: the row's spacing on each side of a spacer of
// at least `spacer`.
int gapBeside(int spacing, int spacer) { return spacing + spacer + spacing; }

} // namespace

SettingRow::SettingRow(const QString &title, const QString &detail, QWidget *accessory, QWidget *parent)
    : QWidget(parent), m_accessory(accessory) {
    setMinimumHeight(rowMinimumHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(0);

    auto *column = new QVBoxLayout();
    column->setSpacing(4);
    m_title = makeText(title, QuickStyle::font(13, QFont::Medium));
    column->addWidget(m_title);
    if (!detail.isEmpty()) {
        m_detail = makeText(detail, QuickStyle::font(11), Tone::secondary, TextOption::wraps);
        column->addWidget(m_detail);
    }
    centreVertically(column);
    row->addLayout(column, 1);

    if (accessory) {
        row->addSpacing(gapBeside(20, 12));
        // A control that chose its own size (a small switch) keeps it.
        offerControlSize(accessory, ControlSize::regular);
        RoundedActionButtonStyle::applyToButtons(accessory, false);
        row->addWidget(accessory, 0, Qt::AlignVCenter);
    }
}

// The status dot: a 7 pt circle, decorative.
class StatusSettingRow::Dot : public QWidget {
public:
    explicit Dot(StatusSettingRow *row) : QWidget(row), m_row(row) { setFixedSize(7, 7); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_row->isActive() ? QuickStyle::accent(palette()) : QuickStyle::withOpacity(QuickStyle::secondary(palette()), 0.4));
        painter.drawEllipse(QRectF(0, 0, 7, 7));
    }

private:
    StatusSettingRow *m_row;
};

StatusSettingRow::StatusSettingRow(const QString &title, const QString &detail, bool active, QWidget *accessory, QWidget *parent)
    : QWidget(parent), m_accessory(accessory), m_active(active) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(0);

    m_dot = new Dot(this);
    row->addWidget(m_dot, 0, Qt::AlignVCenter);
    row->addSpacing(10);

    auto *column = new QVBoxLayout();
    column->setSpacing(5);
    m_title = makeText(title, QuickStyle::font(13, QFont::Medium));
    m_detail = makeText(detail, QuickStyle::font(11), Tone::secondary, TextOption::wraps);
    // An empty explanation still holds its line, so rows of a list stay the same height.
    m_detail->setMinimumHeight(m_detail->fontMetrics().height());
    column->addWidget(m_title);
    column->addWidget(m_detail);
    centreVertically(column);
    row->addLayout(column, 1);

    if (accessory) {
        row->addSpacing(gapBeside(10, 12));
        row->addWidget(accessory, 0, Qt::AlignVCenter);
    }
}

void StatusSettingRow::setActive(bool active) {
    m_active = active;
    m_dot->update();
}

} // namespace vantermoor::ui
