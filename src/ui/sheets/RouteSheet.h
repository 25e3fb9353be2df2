#pragma once

#include "app/model/SheetRoute.h"

#include <QPointer>
#include <QWidget>

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

class FeedbackBar;

// The one view a window shows as its sheet. It frames the content of one route: 520 pt wide (620
// for the scene editor), padded 24 pt, in the 13 pt system font, on the window background, with
// the buttons that nobody styled in the plain rounded style; the model's feedback bar sits at the
// foot, 20 pt below the content, while it has a line to show. The sheet is exactly as tall as its content needs at that width
// and follows it as rows, notes and feedback lines show and hide.
//
// The route is fixed for the sheet's life: a window showing another route makes a new sheet.
// Each route's content comes from one table (`makeContent`); a route without content yet shows
// the feedback bar alone.
class RouteSheet : public QWidget {
    Q_OBJECT

public:
    RouteSheet(AppModel &model, SheetRoute route, QWidget *parent = nullptr);
    // The content goes first, while the sheet around it is whole: what it does as it ends (a
    // resolution preview restored) may still be shown in the feedback bar.
    ~RouteSheet() override;
    // The sheet of `route` framing `content` (null: none) in place of the content the route makes.
    static RouteSheet *framing(AppModel &model, const SheetRoute &route, QWidget *content);
    // The sheet of `route`, as a window's sheet presenter makes it (a `SheetFactory`).
    static QWidget *make(AppModel &model, const SheetRoute &route);

    static constexpr int padding = 24;
    static constexpr int spacing = 20;
    // 620 for the scene editor, 520 for every other route.
    static int widthFor(const SheetRoute &route);
    // The content of `route`, made anew with the state its sheet starts in; null while the route
    // has none.
    static QWidget *makeContent(AppModel &model, const SheetRoute &route);

    const SheetRoute &route() const { return m_route; }
    // Null for a route without content.
    QWidget *content() const { return m_content; }
    FeedbackBar *feedbackBar() const { return m_feedback; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Framed {
        QWidget *content;
    };
    RouteSheet(AppModel &model, SheetRoute route, Framed content, QWidget *parent);

    // Styles the buttons added since and takes the height the content now needs.
    void followContent();

    SheetRoute m_route;
    QPointer<QWidget> m_content;
    FeedbackBar *m_feedback;
};

} // namespace vantermoor::ui
