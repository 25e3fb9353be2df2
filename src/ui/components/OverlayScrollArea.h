#pragma once

#include <QScrollArea>

class QScrollBar;

namespace vantermoor::ui {

// A vertical scroll area whose scroll bar lies over the content's trailing edge instead of taking
// width from it, as the Mac's overlay scroll bars do: the content keeps its width whether or not it
// scrolls. The content is resized to the area's width (and its height for that width); the bar
// shows only while there is something to scroll. Without a fill of its own: what lies behind shows.
class OverlayScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit OverlayScrollArea(QWidget *parent = nullptr);

    // The bar shown over the content (the area's own bar stays hidden and follows it).
    QScrollBar *overlayBar() const { return m_bar; }

    // Off: the size hint is the most a scroll area ever asks for (36 by 24 lines of its font)
    // without asking the content, for an area whose window sets its size: asking a long page for
    // its size hint would measure every row of it for nothing. On (the default): a scroll area's.
    void setSizeHintFromContent(bool fromContent);
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QScrollBar *m_bar;
    bool m_sizeHintFromContent = true;
};

} // namespace vantermoor::ui
