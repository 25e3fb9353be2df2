#pragma once

#include <QWidget>

class QLabel;

namespace vantermoor::ui {

// A row of a settings group: the title (13 pt medium) over an optional explanation (11 pt,
// secondary, wrapping), and a control on the right. The row is at least 64 pt high with its
// content centred; buttons in the control are drawn in the plain rounded style at the regular
// control size unless a button was given a style of its own.
class SettingRow : public QWidget {
    Q_OBJECT

public:
    SettingRow(const QString &title, const QString &detail = {}, QWidget *accessory = nullptr, QWidget *parent = nullptr);

    static constexpr int rowMinimumHeight = 64;

    QLabel *titleLabel() const { return m_title; }
    // Null when the row has no explanation.
    QLabel *detailLabel() const { return m_detail; }
    QWidget *accessory() const { return m_accessory; }

private:
    QLabel *m_title;
    QLabel *m_detail = nullptr;
    QWidget *m_accessory;
};

// A row with a status dot in front (accent when `active`, else a faint secondary): the title over
// its explanation, which keeps its line even when empty, and a control on the right, as it is.
class StatusSettingRow : public QWidget {
    Q_OBJECT

public:
    StatusSettingRow(const QString &title, const QString &detail, bool active, QWidget *accessory = nullptr, QWidget *parent = nullptr);

    bool isActive() const { return m_active; }
    void setActive(bool active);

    QLabel *titleLabel() const { return m_title; }
    QLabel *detailLabel() const { return m_detail; }
    QWidget *accessory() const { return m_accessory; }

private:
    class Dot;
    QLabel *m_title;
    QLabel *m_detail;
    QWidget *m_accessory;
    Dot *m_dot;
    bool m_active;
};

} // namespace vantermoor::ui
