#pragma once

#include "app/RepeatingTimer.h"
#include "core/Models.h"

#include <QList>
#include <QObject>
#include <QScrollArea>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

// The column every sheet's content is: leading-aligned, `spacing` pt between its blocks (20 unless
// the sheet says otherwise), no margins of its own (the route sheet pads the whole).
QVBoxLayout *sheetColumn(QWidget *sheet, int spacing = 20);

// The setting's last read as on or off; absent while it is not read as either (never read, not
// readable, a level).
std::optional<bool> readSwitch(const AppModel &model, SettingKey key);

// A line saying that something is being read: the small spinner and the text beside it (11 pt,
// secondary).
QWidget *progressLine(const QString &text);

// A scroll view as tall as its content, up to `limit` pt beyond which the content scrolls; with
// `fixed`, always `limit` pt tall. It draws nothing of its own: the sheet shows through.
//
// A list cut by the limit says so, as the Mac's lists do: its scroller shows for a moment when the
// list appears, and again when its content grows past the limit while it shows. A divider near the
// bottom edge, with less than `nextRowShown` pt of the row after it in view (no more than that
// row's blank top), is not drawn: it would read as a stray edge of the card.
class SheetScroll : public QScrollArea {
public:
    explicit SheetScroll(int limit, bool fixed = false, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int nextRowShown = 12;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Shows the scroller once while the content is cut.
    void announceMore();
    // Leaves out the dividers that stand before nothing in view.
    void updateDividers();

    int m_limit;
    bool m_fixed;
    // Whether the scroller showed since the content was last cut (or the list last appeared).
    bool m_announced = false;
};

// Rounds the corners of `widget` on the sheet's background: what its content draws outside a
// continuous rounded rectangle of `radius` (a band filling a row edge to edge, a list scrolled under
// the corners) is covered by the window background, drawn by a child laid over the content. On a
// card it stays under the card's outline.
void roundCorners(QWidget *widget, qreal radius);

// Rows that a list replaced go once the event that replaced them is over: the click of one of them
// may be what changed the list.
template <typename Row>
void dropRows(QList<Row *> &rows) {
    for (Row *row : std::as_const(rows)) {
        row->hide();
        row->deleteLater();
    }
    rows.clear();
}

// A sheet's poll: `tick` runs every `interval` on the model's timers, only while `sheet` is shown.
// The timer starts when the sheet shows and stops when it hides or goes, so a closed sheet never
// polls.
class SheetPoll : public QObject {
    Q_OBJECT

public:
    SheetPoll(AppModel &model, QWidget *sheet, std::chrono::milliseconds interval, std::function<void()> tick);
    ~SheetPoll() override;

    bool isRunning() const { return m_timer != nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TimerFactory m_timers;
    std::chrono::milliseconds m_interval;
    std::function<void()> m_tick;
    std::unique_ptr<RepeatingTimer> m_timer;
};

} // namespace vantermoor::ui
