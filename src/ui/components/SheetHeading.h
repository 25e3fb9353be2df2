#pragma once

#include <QWidget>

class QLabel;

namespace vantermoor::ui {

class SymbolBadge;

// The header of every sheet: a 36 pt badge, the title (18 pt semibold) and, when there is one, its
// explanation (12 pt, secondary, wrapping), top-aligned, with 4 pt below. A sheet that changes in
// place changes its heading with the setters.
class SheetHeading : public QWidget {
    Q_OBJECT

public:
    SheetHeading(const QString &title, const QString &symbol, const QString &detail = {}, QWidget *parent = nullptr);

    SymbolBadge *badge() const { return m_badge; }
    QLabel *titleLabel() const { return m_title; }
    // The explanation; hidden while it is empty.
    QLabel *detailLabel() const { return m_detail; }

    void setTitle(const QString &title);
    void setSymbol(const QString &symbol);
    // An empty explanation hides its line.
    void setDetail(const QString &detail);

private:
    SymbolBadge *m_badge;
    QLabel *m_title;
    QLabel *m_detail;
};

} // namespace vantermoor::ui
