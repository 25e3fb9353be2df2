#pragma once

#include "ui/components/HoverButton.h"

namespace vantermoor::ui {

// A quiet button whose label is a symbol followed by a title on one line, centred in the width it
// is given, with `verticalPadding` above and below. Buttons in a row share its width: the title asks
// for none of its own and is cut short with an ellipsis where its share is narrower (its tool tip
// then the whole title), so a long title (a scene's name) never widens the row.
// With `card` it stands on a card (`Surface`), selected or not. The title is shown verbatim; its
// text as a button is escaped, so that an "&" in it never marks a mnemonic. Its action is the
// `clicked` signal.
class SymbolLabelButton : public HoverButton {
    Q_OBJECT

public:
    SymbolLabelButton(const QString &symbol, const QString &title, int fontSize, qreal verticalPadding, bool card = false,
                      QWidget *parent = nullptr);

    static constexpr qreal spacing = 5;
    static constexpr qreal sidePadding = 6;

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QFont labelFont() const;
    // The width the title has in a button `width` wide.
    qreal titleRoom(qreal width) const;
    void offerWholeTitle();

    QString m_symbol;
    QString m_title;
    int m_fontSize;
    qreal m_verticalPadding;
    bool m_card;
    bool m_selected = false;
};

} // namespace vantermoor::ui
