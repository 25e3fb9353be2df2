#pragma once

#include "ui/style/QuickStyle.h"

#include <QWidget>

namespace vantermoor::ui {

// A system symbol shown as an image, the size it takes beside text of `fontSize` points, in the
// colour of `tone`. Decorative: it is not an element of its own for assistive tools.
class SymbolImage : public QWidget {
    Q_OBJECT

public:
    SymbolImage(QString symbol, qreal fontSize, Tone tone, qreal opacity = 1.0, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    void setTone(Tone tone, qreal opacity = 1.0);
    Tone tone() const { return m_tone; }
    // A box larger than the symbol (the symbol stays centred in it).
    void setFrame(QSizeF frame);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    qreal m_side;
    Tone m_tone;
    qreal m_opacity;
    QSizeF m_frame;
};

} // namespace vantermoor::ui
