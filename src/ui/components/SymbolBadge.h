#pragma once

#include <QWidget>

class QPainter;

namespace vantermoor::ui {

// A square badge of `size` pt holding a system symbol at 0.47 × `size` pt: in accent colours when
// `active`, else a secondary glyph on a faint wash; corner radius 8 at every size. Decorative: it is
// not an element of its own for assistive tools.
class SymbolBadge : public QWidget {
    Q_OBJECT

public:
    SymbolBadge(QString symbol, bool active, qreal size, QWidget *parent = nullptr);

    static constexpr qreal radius = 8;
    static constexpr qreal glyphScale = 0.47;

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    qreal badgeSize() const { return m_size; }

    QSize sizeHint() const override;

    // Paints a badge of `size` pt with its top-left corner at `origin` (for views that draw their
    // own content).
    static void paint(QPainter &painter, QPointF origin, const QPalette &palette, const QString &symbol, bool active, qreal size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    bool m_active;
    qreal m_size;
};

} // namespace vantermoor::ui
