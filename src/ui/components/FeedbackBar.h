#pragma once

#include <QScrollArea>
#include <QWidget>

class QLabel;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

class IconButton;
class LimitedText;

// The model's two feedback lines, one above the other: the banner (a persistent message, mostly a
// failure, on a faint orange band, selectable, scrolling inside at most 70 pt, its whole text also
// its tool tip and accessible description, with the close button "关闭提示" that clears it) and the toast (a success line of at most two lines on the bar material,
// which the model clears by itself). Each row shows only while its text is set; with neither the bar
// takes no height. Closing the banner leaves the toast, and the toast going leaves the banner.
class FeedbackBar : public QWidget {
    Q_OBJECT

public:
    explicit FeedbackBar(AppModel &model, QWidget *parent = nullptr);

    static constexpr int bannerMaximumHeight = 70;
    static constexpr int toastMaximumLines = 2;

    QWidget *bannerRow() const { return m_bannerRow; }
    QLabel *bannerText() const { return m_bannerText; }
    QScrollArea *bannerScroll() const { return m_bannerScroll; }
    IconButton *closeButton() const { return m_close; }
    QWidget *toastRow() const { return m_toastRow; }
    LimitedText *toastText() const { return m_toastText; }

private:
    void showBanner();
    void showToast();

    AppModel &m_model;
    QWidget *m_bannerRow;
    QLabel *m_bannerText;
    QScrollArea *m_bannerScroll;
    IconButton *m_close;
    QWidget *m_toastRow;
    LimitedText *m_toastText;
};

} // namespace vantermoor::ui
