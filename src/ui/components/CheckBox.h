#pragma once

#include "ui/components/HoverButton.h"
#include "ui/components/LimitedText.h"

#include <optional>

namespace vantermoor::ui {

// The Mac checkbox: a small rounded box, white (or a dark grey) with a hairline when off, filled
// with the accent colour and a white check when on, then an optional symbol and the label. The
// label is shown verbatim (a single "&" is a character, not a mnemonic) in 13 pt, 11 pt at the
// small and 9 pt at the mini control size, unless its owner gives it a font of its own; the whole
// width takes clicks. A checkbox may carry a line of detail under its label (11 pt, secondary,
// wrapping onto as many lines as it needs); the box then stands beside the label's line.
//
// It toggles itself on a click or Space, emitting `toggled` and `clicked` as any checkable button
// does; `setCheckedSilently` changes the state without a signal (for an owner mirroring its own
// record). Assistive tools read it as a checkbox named by its label. Disabled, it is drawn at 45 %.
// A label cut short at the width the box is given has the whole label as its tool tip.
class CheckBox : public HoverButton {
    Q_OBJECT

public:
    explicit CheckBox(const QString &label, const QString &symbol = QString(), QWidget *parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    QString symbol() const { return m_symbol; }

    // The label's font in place of the control size's.
    void setLabelFont(const QFont &font);
    QString detail() const { return m_detail; }
    // An empty detail hides its line.
    void setDetail(const QString &detail);
    static constexpr qreal detailSpacing = 4;

    // Sets the state without emitting `toggled`, `clicked` or `checkStateChanged`.
    void setCheckedSilently(bool checked);

    static constexpr qreal boxRadius = 3.5;
    static constexpr qreal spacing = 6;
    static constexpr qreal symbolSpacing = 5;
    // The side of the box at a control size: 14, 12 at small, 10 at mini.
    static qreal boxSide(ControlSize size);
    // Where the box is drawn.
    QRectF boxRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return !m_detail.isEmpty(); }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool hitButton(const QPoint &position) const override { return rect().contains(position); }

private:
    QFont labelFont() const;
    QFont detailFont() const;
    // Where the label starts.
    qreal textLeft() const;
    qreal labelHeight() const;
    qreal detailHeight(qreal width) const;
    // The label on one line of what the box leaves it.
    LimitedText::Layout labelLayout() const;
    void offerWholeLabel();
    QString m_label;
    QString m_symbol;
    QString m_detail;
    std::optional<QFont> m_labelFont;
};

} // namespace vantermoor::ui
