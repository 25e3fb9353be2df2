#include "ui/cleaner/CleanerView.h"

#include "ui/style/ButtonStyles.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Symbols.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantermoor {

namespace {

QColor white(qreal opacity = 1.0) {
    QColor colour(Qt::white);
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

QLabel *textLabel(const QFont &font, const QColor &colour, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
    return label;
}

} // namespace

// How far the Escape hold has come: a thin white bar on a faint track.
class HoldProgress final : public QWidget {
public:
    explicit HoldProgress(QWidget *parent) : QWidget(parent) { setFixedSize(180, 6); }

    void setValue(qreal value) {
        value = std::clamp(value, 0.0, 1.0);
        if (value == m_value) return;
        m_value = value;
        update();
    }
    qreal value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const qreal radius = height() / 2.0;
        painter.setBrush(white(0.2));
        painter.drawRoundedRect(rect(), radius, radius);
        if (m_value > 0) {
            painter.setBrush(white());
            painter.drawRoundedRect(QRectF(0, 0, std::max(static_cast<qreal>(height()), width() * m_value), height()), radius, radius);
        }
    }

private:
    qreal m_value = 0;
};

CleanerView::CleanerView(ScreenCleaner &cleaner, QWidget *parent) : QWidget(parent), m_cleaner(cleaner) {
    // Black whatever the application's appearance: the view asks for the dark colour scheme.
    QPalette dark = palette();
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    setPalette(dark);
    setAutoFillBackground(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);
    column->addStretch(1);

    m_symbol = new QLabel(this);
    m_symbol->setAlignment(Qt::AlignCenter);
    column->addWidget(m_symbol, 0, Qt::AlignHCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    m_title = textLabel(ui::QuickStyle::font(20, QFont::DemiBold), white(), this);
    m_detail = textLabel(ui::QuickStyle::font(13), white(0.7), this);
    texts->addWidget(m_title, 0, Qt::AlignHCenter);
    texts->addWidget(m_detail, 0, Qt::AlignHCenter);
    column->addLayout(texts);

    // The hint and the progress share one place, so the layout does not move when Escape goes
    // down.
    auto *holdArea = new QWidget(this);
    m_holdArea = new QStackedLayout(holdArea);
    m_hint = textLabel(ui::QuickStyle::font(12), white(0.7), holdArea);
    m_hint->setText(QStringLiteral("长按 Esc 三秒退出 · 三分钟后自动结束"));
    auto *progressPlace = new QWidget(holdArea);
    auto *progressLayout = new QVBoxLayout(progressPlace);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    m_progress = new HoldProgress(progressPlace);
    progressLayout->addWidget(m_progress, 0, Qt::AlignCenter);
    m_holdArea->addWidget(m_hint);
    m_holdArea->addWidget(progressPlace);
    column->addWidget(holdArea, 0, Qt::AlignHCenter);

    // The view asks for the dark colour scheme whatever the system's appearance.
    setPalette(ui::QuickStyle::systemPalette(ui::Appearance::dark));
    // The framework's bordered button as the dark appearance draws it on black: a translucent white
    // fill that lightens the ground behind it and a white label, so that the way out reads as a
    // button at a glance (the dark control colour would be all but black here). Hover and press
    // lighten it further.
    m_exit = new QPushButton(this);
    ui::RoundedActionButtonStyle::apply(m_exit, false);
    ui::setControlSize(m_exit, ui::ControlSize::large);
    QPalette bordered = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        bordered.setColor(group, QPalette::Base, white(0.24));
        bordered.setColor(group, QPalette::WindowText, Qt::white);
        bordered.setColor(group, QPalette::ButtonText, Qt::white);
    }
    m_exit->setPalette(bordered);
    m_exit->setCursor(Qt::PointingHandCursor);
    m_exit->setFocusPolicy(Qt::NoFocus);
    connect(m_exit, &QPushButton::clicked, &m_cleaner, &ScreenCleaner::end);
    column->addWidget(m_exit, 0, Qt::AlignHCenter);
    column->addStretch(1);

    connect(&m_cleaner, &ScreenCleaner::changed, this, &CleanerView::refresh);
    refresh();
}

void CleanerView::refresh() {
    const bool keyboard = m_cleaner.keyboardOnly();
    if (m_shownKeyboardOnly != keyboard) {
        m_shownKeyboardOnly = keyboard;
        showAction(keyboard);
    }
    const std::optional<double> heldSince = m_cleaner.heldSince();
    if (heldSince) m_progress->setValue((m_cleaner.now() - *heldSince) / m_cleaner.holdDuration());
    m_holdArea->setCurrentIndex(heldSince ? 1 : 0);
}

void CleanerView::showAction(bool keyboardOnly) {
    m_symbol->setPixmap(ui::symbolPixmap(keyboardOnly ? QStringLiteral("keyboard.badge.ellipsis") : QStringLiteral("sparkles"),
                                         ui::symbolSide(keyboardOnly ? 30 : 42), white(), devicePixelRatioF()));
    m_title->setText(keyboardOnly ? QStringLiteral("键盘已锁定") : QStringLiteral("屏幕清洁中"));
    m_detail->setText(keyboardOnly ? QStringLiteral("鼠标仍可正常使用") : QStringLiteral("键盘输入已暂停，可以开始擦拭屏幕"));
    m_exit->setText(keyboardOnly ? QStringLiteral("解锁键盘") : QStringLiteral("退出清洁"));
}

void CleanerView::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), Qt::black);
}

} // namespace vantermoor
