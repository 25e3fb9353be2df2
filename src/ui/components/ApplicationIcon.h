#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <memory>

class QSvgRenderer;

namespace vantermoor::ui {

// The application's icon at `side` points, drawn smoothly at the screen's pixel size: the image the
// platform reports for the running application (`platform::Application::icon()`, a drawing or a
// picture), or, when it reports none or one that cannot be read, the product's mark: a small boat
// with a leaf for a sail on a rounded green tile. Decorative: hidden from assistive tools, which
// read it as invisible.
class ApplicationIcon : public QWidget {
    Q_OBJECT

public:
    ApplicationIcon(const QByteArray &icon, int side, QWidget *parent = nullptr);
    ~ApplicationIcon() override;

    // Whether the platform's icon is drawn (false: the mark stands in).
    bool showsPlatformIcon() const { return m_drawing || !m_picture.isNull(); }

    // Paints the product's mark in `rect`.
    static void paintMark(QPainter &painter, const QRectF &rect);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<QSvgRenderer> m_drawing;
    QImage m_picture;
};

} // namespace vantermoor::ui
