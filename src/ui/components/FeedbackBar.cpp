/*
 * Builds the banner row and the toast row in one column and shows each from the model's current
 * text. The model's change signals call showBanner and showToast, which copy the text in and hide
 * any row whose text is empty. The constructor calls both once, so the rows start in the model's
 * present state. The banner's text sits in a scroll area whose height follows the wrapped text up
 * to a limit, and the private Band widgets only paint the rows' backgrounds.
 */
#include "ui/components/FeedbackBar.h"

#include "app/model/AppModel.h"
#include "ui/components/IconButton.h"
#include "ui/components/LimitedText.h"
#include "ui/components/SymbolImage.h"
#include "ui/components/Text.h"
#include "ui/style/QuickStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace vantermoor::ui {

namespace {

// A row filled edge to edge with a colour of the palette.
class Band : public QWidget {
public:
    enum class Kind { banner, bar };

    explicit Band(Kind kind) : m_kind(kind) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const QPalette &colours = palette();
        if (m_kind == Kind::banner) {
            painter.fillRect(rect(), QuickStyle::withOpacity(QuickStyle::orange(colours), 0.08));
            return;
        }
        // The bar material: the window background, nearly opaque, under a hairline.
        painter.fillRect(rect(), QuickStyle::withOpacity(QuickStyle::canvas(colours), 0.96));
        painter.fillRect(QRectF(0, 0, width(), 1), QuickStyle::separator(colours));
    }

private:
    Kind m_kind;
};

// The banner's text area: as tall as the text at its width, never taller than the limit, beyond
// which the text scrolls inside it.
class BannerScroll : public QScrollArea {
public:
    // The label resizes with the viewport and horizontal scrolling is off, so the text wraps at
    // the area's width and scrolls only vertically.
    BannerScroll(QLabel *text, int limit) : m_text(text), m_limit(limit) {
        setWidget(text);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        viewport()->setAutoFillBackground(false);
        text->setAutoFillBackground(false);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    // The height is the label's height at that width, capped at the limit. For example, with a
    // limit of 70, text needing 40 gets 40, while text needing 120 gets 70 and scrolls.
    int heightForWidth(int width) const override { return std::min(m_limit, m_text->heightForWidth(std::max(width, 1))); }
    QSize sizeHint() const override { return QSize(m_text->sizeHint().width(), heightForWidth(std::max(width(), 1))); }
    // The minimum is one line of text, or the limit if that is smaller.
    QSize minimumSizeHint() const override { return QSize(0, std::min(m_limit, m_text->fontMetrics().height())); }

private:
    QLabel *m_text;
    int m_limit;
};

} // namespace

FeedbackBar::FeedbackBar(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The banner row.
    m_bannerRow = new Band(Band::Kind::banner);
    auto *banner = new QHBoxLayout(m_bannerRow);
    banner->setContentsMargins(10, 10, 10, 10);
    banner->setSpacing(9);
    auto *warning = new SymbolImage(QStringLiteral("exclamationmark.circle.fill"), 13, Tone::orange);
    auto *warningBox = new QVBoxLayout();
    // The 4-point top margin and the stretch below keep the warning icon at the top of the text
    // instead of centring it on a tall banner.
    warningBox->setContentsMargins(0, 4, 0, 0);
    warningBox->addWidget(warning);
    warningBox->addStretch(1);
    banner->addLayout(warningBox);
    m_bannerText = makeText(QString(), QuickStyle::font(12), Tone::primary, TextOption::wraps | TextOption::selectable);
    m_bannerText->setObjectName(QStringLiteral("banner"));
    m_bannerText->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_bannerScroll = new BannerScroll(m_bannerText, bannerMaximumHeight);
    // The stretch factor of 1 gives the text all spare width, and top alignment keeps the text and
    // the close button at the top of the row.
    banner->addWidget(m_bannerScroll, 1, Qt::AlignTop);
    m_close = new IconButton(QStringLiteral("xmark"), QStringLiteral("关闭提示"));
    banner->addWidget(m_close, 0, Qt::AlignTop);
    column->addWidget(m_bannerRow);
    // Clears only the banner; a toast below stays.
    connect(m_close, &QAbstractButton::clicked, this, [this] { m_model.setBanner(QString()); });

    // The toast row.
    m_toastRow = new Band(Band::Kind::bar);
    auto *toast = new QHBoxLayout(m_toastRow);
    toast->setContentsMargins(14, 10, 14, 10);
    toast->setSpacing(8);
    toast->addWidget(new SymbolImage(QStringLiteral("checkmark.circle.fill"), 12, Tone::accent), 0, Qt::AlignVCenter);
    m_toastText = new LimitedText(QString(), QuickStyle::font(12), Tone::primary, toastMaximumLines);
    m_toastText->setObjectName(QStringLiteral("toast"));
    toast->addWidget(m_toastText, 1);
    column->addWidget(m_toastRow);

    connect(&model, &AppModel::bannerChanged, this, &FeedbackBar::showBanner);
    connect(&model, &AppModel::toastChanged, this, &FeedbackBar::showToast);
    showBanner();
    showToast();
}

void FeedbackBar::showBanner() {
    const QString &text = m_model.banner();
    // The text is reset only when it differs, so a repeated signal leaves the label, its tool tip
    // and the geometry alone.
    if (m_bannerText->text() != text) {
        m_bannerText->setText(text);
        // What the 70 pt cut off is told whole on hover and to assistive tools.
        m_bannerText->setToolTip(text);
        m_bannerText->setAccessibleDescription(text);
        // The scroll area's height depends on the text, so the layout must ask for it again.
        m_bannerScroll->updateGeometry();
    }
    // An empty banner hides its row, which then takes no height in the column.
    m_bannerRow->setVisible(!text.isEmpty());
}

void FeedbackBar::showToast() {
    const QString &text = m_model.toast();
    // The toast's text is passed on every time. Cutting it to two lines is left to the text
    // widget.
    m_toastText->setText(text);
    m_toastRow->setVisible(!text.isEmpty());
}

} // namespace vantermoor::ui
