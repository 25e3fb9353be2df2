#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>

class QWidget;

namespace vantermoor::test {

// The palette of the light or dark appearance, set on the application for the life of the
// object, so widgets painted in a test have known colours.
class AppearanceScope {
public:
    explicit AppearanceScope(bool dark = false);
    ~AppearanceScope();
    AppearanceScope(const AppearanceScope &) = delete;
    AppearanceScope &operator=(const AppearanceScope &) = delete;

private:
    QPalette m_previous;
};

// `widget` (at its current size) painted onto a picture filled with `background` (transparent by
// default) at `ratio` device pixels per point; premultiplied ARGB.
QImage renderWidget(QWidget *widget, qreal ratio = 2.0, const QColor &background = Qt::transparent);

// The colour of a pixel, un-premultiplied.
QColor pixelAt(const QImage &image, int x, int y);

// Whether two colours differ by at most `tolerance` in each channel (alpha included).
bool near(const QColor &a, const QColor &b, int tolerance = 3);

// `over` composited over the opaque `under`.
QColor blend(const QColor &over, const QColor &under);

} // namespace vantermoor::test
