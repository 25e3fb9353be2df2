#pragma once

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace vantermoor::ui {

class SymbolBadge;

// The header of a settings page: a 40 pt badge chosen by the title, the title (20 pt semibold)
// over its explanation (12 pt, secondary, wrapping), and the page's buttons at the trailing end.
// The buttons are drawn in the plain rounded style at the regular control size unless a button
// was given a style of its own.
class PageHeading : public QWidget {
    Q_OBJECT

public:
    PageHeading(const QString &title, const QString &detail, const QList<QWidget *> &actions = {}, QWidget *parent = nullptr);

    // The badge symbol of a page title: the five pages named in the table, "info.circle" otherwise.
    static QString badgeSymbol(const QString &title);

    void addAction(QWidget *action);
    using QWidget::addAction;

    SymbolBadge *badge() const { return m_badge; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *detailLabel() const { return m_detail; }

private:
    SymbolBadge *m_badge;
    QLabel *m_title;
    QLabel *m_detail;
    QWidget *m_actions;
    QHBoxLayout *m_actionsLayout;
};

} // namespace vantermoor::ui
