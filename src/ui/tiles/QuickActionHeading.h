#pragma once

#include "core/Catalog.h"
#include "ui/components/HeightForWidthMemo.h"
#include "ui/style/QuickStyle.h"

#include <QWidget>

class QPainter;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

// An action's icon, name and second line, without any button: the 30 pt glyph (active while the
// action's setting reads on), then the name (13 pt medium, one line) over the second line (12 pt):
// the action's detail (secondary, at most two lines) when `showDetail`, else its status caption
// when `showStatus` (in the accent colour while the action is on; a second line only for a hint
// longer than its room, as Do Not Disturb's beside its button), else nothing. It takes the width
// it is given, its content at the leading edge, and follows the model.
class QuickActionHeading : public QWidget {
    Q_OBJECT

public:
    QuickActionHeading(AppModel &model, ActionDefinition action, bool showDetail, bool showStatus, QWidget *parent = nullptr);

    static constexpr qreal spacing = 10;
    static constexpr qreal lineSpacing = 3;

    // What a heading shows.
    struct Content {
        QString symbol;
        bool active = false;
        QString name;
        QString secondLine;  // empty: none
        Tone secondTone = Tone::secondary;
        int secondLines = 1;
        bool secondIsDetail = false;  // else the status, whose ideal width shows it on one line

        friend bool operator==(const Content &, const Content &) = default;
    };
    static Content contentFor(const AppModel &model, const ActionDefinition &action, bool showDetail, bool showStatus);

    // Paints `content` in `rect` (the glyph and the text block centred vertically in it).
    static void paint(QPainter &painter, const QRectF &rect, const QPalette &palette, const Content &content);
    // The lines the second line is drawn in at `width`, the last cut short when it needs more.
    static QStringList shownSecondLine(const Content &content, qreal width);
    // The height `content` needs at `width`, and the width that shows it whole.
    static qreal height(const Content &content, qreal width);
    static qreal idealWidth(const Content &content);

    const Content &content() const { return m_content; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    AppModel &m_model;
    ActionDefinition m_action;
    bool m_showDetail;
    bool m_showStatus;
    Content m_content;
    HeightForWidthMemo m_heights;
};

} // namespace vantermoor::ui
