#pragma once

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace vantermoor::ui {

// The header of a section inside a page: the title (13 pt semibold) over an optional explanation
// (11 pt, secondary), and the section's own controls at the trailing end, as they are.
class SectionHeading : public QWidget {
    Q_OBJECT

public:
    SectionHeading(const QString &title, const QString &detail = {}, const QList<QWidget *> &trailing = {}, QWidget *parent = nullptr);

    void addTrailing(QWidget *view);

    QLabel *titleLabel() const { return m_title; }
    // Null when the heading has no explanation.
    QLabel *detailLabel() const { return m_detail; }

private:
    QLabel *m_title;
    QLabel *m_detail = nullptr;
    QHBoxLayout *m_row;
};

} // namespace vantermoor::ui
