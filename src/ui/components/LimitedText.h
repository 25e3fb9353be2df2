#pragma once

#include "ui/components/HeightForWidthMemo.h"
#include "ui/style/QuickStyle.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPainter;

namespace vantermoor::ui {

// A verbatim text in at most `maxLines` lines at the width it is given, its last line cut short
// with an ellipsis when the text needs more. A one-line text may first shrink, down to
// `minimumScale` of its font size, before it is cut. It is never read as markup. Its accessible
// name is the whole text, and so is its tool tip while the text is cut.
class LimitedText : public QWidget {
    Q_OBJECT

public:
    LimitedText(const QString &text, const QFont &font, Tone tone, int maxLines, qreal minimumScale = 1.0, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setTone(Tone tone, qreal opacity = 1.0);
    Tone tone() const { return m_tone; }
    int maxLines() const { return m_maxLines; }

    // The lines a text is drawn in at `width` (the last one elided when the text needs more), and
    // the font it is drawn in (shrunk when it fits that way).
    struct Layout {
        QStringList lines;
        QFont font;
        qreal lineHeight = 0;
        // Whether the last line was cut short.
        bool cut = false;
        qreal height() const { return lines.size() * lineHeight; }
    };
    static Layout layout(const QString &text, const QFont &font, qreal width, int maxLines, qreal minimumScale = 1.0);
    // Paints the text in `rect`, vertically centred, from its leading edge.
    static void paint(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &color, int maxLines,
                      qreal minimumScale = 1.0);
    // Paints lines laid out already (by layout() at the rect's width).
    static void paint(QPainter &painter, const QRectF &rect, const Layout &shown, const QColor &color);

    // The text on one line of `width`, cut short with an ellipsis when it needs more: how a
    // self-drawn control shows a name.
    static Layout oneLine(const QString &text, const QFont &font, qreal width) { return layout(text, font, width, 1); }
    // A text shown cut offers itself whole as the widget's tool tip; one shown whole offers none.
    static void offerWhole(QWidget &widget, const QString &text, bool cut);

    // The lines shown at the current width.
    QStringList shownLines() const;
    bool isCut() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void offerWholeText();

    QString m_text;
    Tone m_tone;
    qreal m_opacity = 1.0;
    int m_maxLines;
    qreal m_minimumScale;
    HeightForWidthMemo m_heights;
};

// A name the user or the system gave (a scene, a device, a volume), shown verbatim on one line.
// It asks its row for no width of its own: it takes the width the row gives it (so it should have
// the row's stretch) and is cut there, so that however long the name, the view keeps to its window.
LimitedText *makeName(const QString &text, const QFont &font, Tone tone = Tone::primary);

} // namespace vantermoor::ui
