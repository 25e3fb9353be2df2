/*
 * Builds the settings page with the product card, the version rows, the update settings and the
 * feedback address, and handles the two copy buttons. The version text is composed once in the
 * constructor from the bundle. The card, the version row and the copied report all reuse it. Each
 * copy slot writes through copyToClipboard, stores whether the clipboard read back the same text,
 * and relabels its button from that result. Nothing resets the stored flags afterwards.
 */
#include "ui/settings/AboutFeedbackView.h"

#include "app/AppMetadata.h"
#include "app/model/AppModel.h"
#include "ui/components/ApplicationIcon.h"
#include "ui/components/PageHeading.h"
#include "ui/components/SettingRow.h"
#include "ui/components/SettingsGroup.h"
#include "ui/components/Surface.h"
#include "ui/components/SymbolImage.h"
#include "ui/components/Text.h"
#include "ui/settings/PageLayout.h"
#include "ui/settings/UpdateSettingsView.h"
#include "ui/style/ButtonStyles.h"
#include "ui/style/Symbols.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantermoor::ui {

// A reserved name until the product's own domain is chosen, like the update feed's.
const QString AboutFeedbackView::feedbackAddress = QStringLiteral("feedback@vantermoor.example");

namespace {

// Side of the application icon in the product card.
constexpr int kIconSide = 68;

// Writes `text` to the clipboard as plain text, the earlier content cleared first; true when the
// clipboard reads back what was written.
bool copyToClipboard(const QString &text) {
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Cleared before writing, so a stale value cannot pass the read-back test below.
    clipboard->clear();
    clipboard->setText(text);
    // setText reports nothing, so comparing the read-back text is the only success check.
    return clipboard->text() == text;
}

// A column of `spacing` without margins.
QVBoxLayout *column(QWidget *owner, int spacing, int margin = 0) {
    // The margin applies equally to all four sides; the feedback card passes 16, other callers get
    // none.
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

AboutFeedbackView::AboutFeedbackView(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model) {
    platform::Bundle &bundle = m_model.host().bundle();
    // The build goes inside full-width parentheses. The text is composed once, so the page shows
    // the bundle as it was when it was built.
    m_versionText = AppMetadata::version(bundle) + QStringLiteral("（") + AppMetadata::build(bundle) + QStringLiteral("）");

    QVBoxLayout *page = pageColumn(this);
    page->addWidget(new PageHeading(QStringLiteral("版本与反馈"), QStringLiteral("查看应用信息，或告诉我们哪里可以更好。")));

    // The product card.
    auto *product = new QWidget();
    auto *productRow = new QHBoxLayout(product);
    productRow->setContentsMargins(20, 20, 20, 20);
    productRow->setSpacing(16);
    // The icon is centred vertically against the column of names beside it.
    productRow->addWidget(new ApplicationIcon(m_model.host().application().icon(), kIconSide), 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout();
    names->setSpacing(6);
    names->addWidget(makeText(QStringLiteral("青禾小舟"), QuickStyle::font(20, QFont::DemiBold)));
    names->addWidget(makeText(QStringLiteral("你的 Mac，顺手一点。"), QuickStyle::font(13), Tone::secondary));
    m_cardVersion = makeText(QStringLiteral("版本 ") + m_versionText, QuickStyle::font(12), Tone::secondary);
    names->addWidget(m_cardVersion);
    centreVertically(names);
    productRow->addLayout(names, 1);
    page->addWidget(quickSurface(product, false));

    // The version and how the application runs.
    m_copyVersion = new QPushButton(QStringLiteral("复制版本信息"));
    connect(m_copyVersion, &QPushButton::clicked, this, &AboutFeedbackView::copyVersion);
    // The copy button sits at the trailing end of the version row, next to the same version text
    // the card shows.
    page->addWidget(new SettingsGroup({
        new SettingRow(QStringLiteral("当前版本"), m_versionText, m_copyVersion),
        new SettingRow(QStringLiteral("运行方式"), QStringLiteral("本机运行，无需账号"),
                       new SymbolImage(QStringLiteral("desktopcomputer"), 13, Tone::secondary)),
    }));

    // Handed the model's updater rather than the whole model.
    m_updates = new UpdateSettingsView(m_model.updater());
    page->addWidget(m_updates);

    // Feedback.
    auto *feedback = new QWidget();
    // The feedback card's column has spacing 16 and a 16-point margin on every side.
    QVBoxLayout *feedbackColumn = column(feedback, 16, 16);
    auto *heading = new QHBoxLayout();
    heading->setSpacing(6);
    const QFont headingFont = QuickStyle::font(13, QFont::Medium);
    heading->addWidget(new SymbolImage(QStringLiteral("bubble.left.and.text.bubble.right"), 13, Tone::primary), 0, Qt::AlignVCenter);
    heading->addWidget(makeText(QStringLiteral("问题与建议"), headingFont), 0, Qt::AlignVCenter);
    heading->addStretch(1);
    feedbackColumn->addLayout(heading);
    feedbackColumn->addWidget(
        makeText(QStringLiteral("发送邮件时附上版本、问题描述和截图，方便定位。"), QuickStyle::font(12), Tone::secondary, TextOption::wraps));
    auto *addressRow = new QHBoxLayout();
    // Selectable, so the address can also be selected by hand, not only through the copy button.
    QLabel *address = makeText(feedbackAddress, QuickStyle::font(13), Tone::primary, TextOption::selectable);
    address->setObjectName(QStringLiteral("feedbackEmail"));
    addressRow->addWidget(address, 0, Qt::AlignVCenter);
    addressRow->addStretch(1);
    m_copyEmail = new QPushButton(QStringLiteral("复制邮箱"));
    m_copyEmail->setObjectName(QStringLiteral("copyFeedbackEmail"));
    // Rounded up to whole pixels, because setIconSize takes integers and a truncated size could
    // clip the glyph.
    const int glyph = static_cast<int>(std::ceil(symbolSide(12)));
    m_copyEmail->setIconSize(QSize(glyph, glyph));
    m_copyEmail->setIcon(symbolIcon(QStringLiteral("doc.on.doc")));
    connect(m_copyEmail, &QPushButton::clicked, this, &AboutFeedbackView::copyEmail);
    addressRow->addWidget(m_copyEmail, 0, Qt::AlignVCenter);
    feedbackColumn->addLayout(addressRow);
    // The feedback card is wrapped in a settings group placed under the section "意见反馈".
    page->addWidget(pageSection(QStringLiteral("意见反馈"), {new SettingsGroup({feedback})}));
    // The trailing stretch keeps the sections packed at the top when the page is taller than its
    // content.
    page->addStretch(1);

    // Buttons without a style of their own look as the settings window draws them, also while the
    // page is shown alone.
    RoundedActionButtonStyle::applyToButtons(this, false);
}

QString AboutFeedbackView::versionReport() const {
    return QStringLiteral("青禾小舟 ") + m_versionText + QLatin1Char('\n') + m_model.host().application().systemVersionText();
}

void AboutFeedbackView::copyVersion() {
    // A later failed copy resets the label. A success then a failure leaves "复制版本信息" and
    // copiedVersion() false.
    m_copiedVersion = copyToClipboard(versionReport());
    m_copyVersion->setText(m_copiedVersion ? QStringLiteral("已复制") : QStringLiteral("复制版本信息"));
}

void AboutFeedbackView::copyEmail() {
    m_copiedEmail = copyToClipboard(feedbackAddress);
    m_copyEmail->setText(m_copiedEmail ? QStringLiteral("已复制") : QStringLiteral("复制邮箱"));
    // The icon switches together with the label, to a checkmark only while the last copy was
    // confirmed.
    m_copyEmail->setIcon(symbolIcon(m_copiedEmail ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc")));
}

} // namespace vantermoor::ui
