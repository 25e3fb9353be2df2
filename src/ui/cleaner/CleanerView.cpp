#include "ui/cleaner/CleanerView.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantermoor {

namespace {

// The system font at a size of the design, in device-independent pixels (a Mac's points).
QFont systemFont(int pixels, QFont::Weight weight = QFont::Normal) {
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QColor white(qreal opacity = 1.0) {
    QColor colour(Qt::white);
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

// A four-pointed star with concave sides.
QPainterPath sparkle(QPointF centre, qreal radius) {
    const qreal waist = radius * 0.14;
    QPainterPath path(centre + QPointF(0, -radius));
    path.quadTo(centre + QPointF(waist, -waist), centre + QPointF(radius, 0));
    path.quadTo(centre + QPointF(waist, waist), centre + QPointF(0, radius));
    path.quadTo(centre + QPointF(-waist, waist), centre + QPointF(-radius, 0));
    path.quadTo(centre + QPointF(-waist, -waist), centre + QPointF(0, -radius));
    return path;
}

void drawSparkles(QPainter &painter, QSizeF size, const QColor &colour) {
    const qreal h = size.height();
    const qreal w = size.width();
    painter.fillPath(sparkle({0.40 * w, 0.58 * h}, 0.40 * h), colour);
    painter.fillPath(sparkle({0.80 * w, 0.20 * h}, 0.19 * h), colour);
    painter.fillPath(sparkle({0.84 * w, 0.80 * h}, 0.13 * h), colour);
}

void drawKeyboardWithEllipsis(QPainter &painter, QSizeF size, const QColor &colour) {
    const qreal h = size.height();
    const qreal w = size.width();
    const qreal line = 0.075 * h;

    // The keyboard: an outline with two rows of keys and a space bar.
    const QRectF body(line / 2, 0.30 * h, 0.84 * w - line, 0.66 * h);
    painter.setPen(QPen(colour, line));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(body, 0.12 * h, 0.12 * h);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const qreal key = 0.095 * h;
    const QRectF inner = body.adjusted(0.15 * h, 0.13 * h, -0.15 * h, -0.12 * h);
    const int columns = 6;
    const qreal step = (inner.width() - key) / (columns - 1);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < columns; ++column) {
            painter.drawRoundedRect(QRectF(inner.left() + column * step, inner.top() + row * 0.16 * h, key, key), key / 4, key / 4);
        }
    }
    painter.drawRoundedRect(QRectF(inner.left() + step, inner.bottom() - key, inner.width() - 2 * step, key), key / 4, key / 4);

    // The badge: a filled circle standing clear of the keyboard, with an ellipsis cut out.
    const QPointF centre(0.80 * w, 0.25 * h);
    const qreal radius = 0.24 * h;
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.drawEllipse(centre, radius + line, radius + line);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawEllipse(centre, radius, radius);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    const qreal dot = 0.045 * h;
    for (int i = -1; i <= 1; ++i) painter.drawEllipse(centre + QPointF(i * 0.105 * h, 0), dot, dot);
}

// The system symbol by name, as large as a symbol set in a font of `pointSize`. Drawn here
// until the shared symbol lookup serves these names.
QPixmap symbolImage(const QString &name, int pointSize, const QColor &colour, qreal devicePixelRatio) {
    const bool keyboard = name == QLatin1String("keyboard.badge.ellipsis");
    const QSizeF size(pointSize * (keyboard ? 1.45 : 1.1), pointSize * 1.1);
    QPixmap image((size * devicePixelRatio).toSize());
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (keyboard) {
        drawKeyboardWithEllipsis(painter, size, colour);
    } else {
        drawSparkles(painter, size, colour);
    }
    return image;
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
    m_title = textLabel(systemFont(20, QFont::DemiBold), white(), this);
    m_detail = textLabel(systemFont(13), white(0.7), this);
    texts->addWidget(m_title, 0, Qt::AlignHCenter);
    texts->addWidget(m_detail, 0, Qt::AlignHCenter);
    column->addLayout(texts);

    // The hint and the progress share one place, so the layout does not move when Escape goes
    // down.
    auto *holdArea = new QWidget(this);
    m_holdArea = new QStackedLayout(holdArea);
    m_hint = textLabel(systemFont(12), white(0.7), holdArea);
    m_hint->setText(QStringLiteral("长按 Esc 三秒退出 · 三分钟后自动结束"));
    auto *progressPlace = new QWidget(holdArea);
    auto *progressLayout = new QVBoxLayout(progressPlace);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    m_progress = new HoldProgress(progressPlace);
    progressLayout->addWidget(m_progress, 0, Qt::AlignCenter);
    m_holdArea->addWidget(m_hint);
    m_holdArea->addWidget(progressPlace);
    column->addWidget(holdArea, 0, Qt::AlignHCenter);

    m_exit = new QPushButton(this);
    m_exit->setFont(systemFont(13, QFont::Medium));
    m_exit->setCursor(Qt::PointingHandCursor);
    m_exit->setFocusPolicy(Qt::NoFocus);
    m_exit->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background-color: rgba(255, 255, 255, 38); border: 1px solid rgba(255, 255, 255, 46);"
        " border-radius: 7px; padding: 0 22px; min-height: 30px; }"
        "QPushButton:hover { background-color: rgba(255, 255, 255, 54); }"
        "QPushButton:pressed { background-color: rgba(255, 255, 255, 76); }"));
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
    m_symbol->setPixmap(symbolImage(keyboardOnly ? QStringLiteral("keyboard.badge.ellipsis") : QStringLiteral("sparkles"),
                                    keyboardOnly ? 30 : 42, white(), devicePixelRatioF()));
    m_title->setText(keyboardOnly ? QStringLiteral("键盘已锁定") : QStringLiteral("屏幕清洁中"));
    m_detail->setText(keyboardOnly ? QStringLiteral("鼠标仍可正常使用") : QStringLiteral("键盘输入已暂停，可以开始擦拭屏幕"));
    m_exit->setText(keyboardOnly ? QStringLiteral("解锁键盘") : QStringLiteral("退出清洁"));
}

void CleanerView::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), Qt::black);
}

} // namespace vantermoor
