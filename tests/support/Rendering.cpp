/*
 * Helpers for pixel tests: AppearanceScope puts the fixed light or dark palette on the application
 * and restores the saved one when it ends; renderWidget paints a widget into an image sized in
 * device pixels, and pixelAt, near and blend read and compare its colours.
 */
#include "support/Rendering.h"

#include "ui/style/QuickStyle.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <cstdlib>

namespace vantermoor::test {

AppearanceScope::AppearanceScope(bool dark) : m_previous(QApplication::palette()) {
    QApplication::setPalette(ui::QuickStyle::systemPalette(dark ? ui::Appearance::dark : ui::Appearance::light));
}

AppearanceScope::~AppearanceScope() { QApplication::setPalette(m_previous); }

QImage renderWidget(QWidget *widget, qreal ratio, const QColor &background) {
    // A 100×50 widget at ratio 2 gives a 200×100 image; the device pixel ratio set next lets
    // painting work in points.
    QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(background);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QColor pixelAt(const QImage &image, int x, int y) { return QColor::fromRgba(image.pixel(x, y)); }

bool near(const QColor &a, const QColor &b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

QColor blend(const QColor &over, const QColor &under) {
    const qreal alpha = over.alphaF();
    // The result is always opaque: half-transparent white over black gives 0.5 in each channel, a
    // mid grey.
    return QColor::fromRgbF(over.redF() * alpha + under.redF() * (1 - alpha), over.greenF() * alpha + under.greenF() * (1 - alpha),
                            over.blueF() * alpha + under.blueF() * (1 - alpha));
}

} // namespace vantermoor::test
