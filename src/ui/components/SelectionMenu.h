#pragma once

#include "ui/components/HoverButton.h"

#include <QList>
#include <QVariant>
#include <QWidget>

class QAbstractButton;
class QActionGroup;
class QMenu;

namespace vantermoor::ui {

// The closed face of a pop-up choice: `title` on one line (shortened in the middle when too long,
// keeping its start and end), a small chevron at the trailing end, on a faint rounded box with a
// hairline. Compact faces use 11 pt text and 8 pt side padding, others 12 pt and 10 pt; the face is
// at least 32 pt high. Assistive tools read it as one element named `title`.
class SelectionMenuLabel : public QWidget {
    Q_OBJECT

public:
    SelectionMenuLabel(const QString &title, bool compact, QWidget *parent = nullptr);

    static constexpr int faceMinimumHeight = 32;
    static constexpr qreal radius = 8;

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    bool isCompact() const { return m_compact; }

    static QFont font(bool compact);
    static int sidePadding(bool compact);
    // The width that shows `title` whole.
    static int idealWidth(const QString &title, bool compact);
    // The title as drawn in `width` pt.
    static QString shownTitle(const QString &title, bool compact, int width);
    // Paints a face in `rect`.
    static void paint(QPainter &painter, const QRectF &rect, const QPalette &palette, const QString &title, bool compact);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    bool m_compact;
};

// A pop-up choice whose closed face (`SelectionMenuLabel`, not compact) shows the current value as
// `valueLabel`. Pressing it opens a menu of the options with a check mark at the current one;
// choosing an entry sets the selection and emits `selectionChanged`. The caller keeps
// `valueLabel` in step with the value. Assistive tools read it as a pop-up button named `title`
// whose value is `valueLabel`.
class SelectionMenu : public HoverButton {
    Q_OBJECT

public:
    SelectionMenu(const QString &title, const QString &valueLabel, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString valueLabel() const { return m_valueLabel; }
    void setValueLabel(const QString &valueLabel);

    // Adds a choice showing `text` verbatim that stands for `value`.
    void addOption(const QString &text, const QVariant &value);
    void clearOptions();
    QVariant selection() const { return m_selection; }
    // Sets the selection without emitting `selectionChanged`.
    void setSelection(const QVariant &value);

    // The menu of the options (open while it is shown).
    QMenu *menu() const { return m_menu; }
    void showMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void selectionChanged(const QVariant &value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateChecks();

    QString m_title;
    QString m_valueLabel;
    QVariant m_selection;
    QMenu *m_menu;
    QActionGroup *m_group;
};

// Opens `menu` under `face` as a pull-down opens: the menu's panel at least as wide as the face,
// 2 pt under it, and the face no longer drawn pressed (the menu takes the mouse).
void popUpUnder(QAbstractButton &face, QMenu &menu);

} // namespace vantermoor::ui
