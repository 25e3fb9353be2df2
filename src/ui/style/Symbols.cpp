#include "ui/style/Symbols.h"

#include "ui/style/Shapes.h"

#include <QCache>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace vantermoor::ui {

namespace {

// The drawings are laid out on the set's own grid: a square of 16 units, strokes one unit wide.
constexpr qreal gridSide = 16;

// One drawing of the set, placed in a symbol's square.
struct Layer {
    enum class Mode {
        // Drawn over what is below.
        draw,
        // Its shape, widened by `gap` units, is cut out of what is below: the clearance a badge or
        // a slash keeps from the drawing it lies on.
        clear,
    };

    // The drawing's file name in the resource, without ".svg".
    const char *file;
    // Where the drawing's ink goes, in grid units, fitted without distortion and centred; an empty
    // area places the drawing's own square over the symbol's.
    QRectF area = {};
    Mode mode = Mode::draw;
    qreal gap = 0;
    // Flipped left to right.
    bool mirrored = false;
    // A drawing of lines placed smaller than its own square is thickened back to the set's one
    // stroke width, so a badge or a glyph in a circle matches the lines around it. Solid shapes
    // (dots) keep their size instead.
    bool lines = true;
};

struct SymbolEntry {
    const char *name;
    std::vector<Layer> layers;
};

SymbolEntry drawing(const char *name, const char *file) { return {name, {{file}}}; }

// Two drawings side by side, each in its own area (play and pause).
SymbolEntry pair(const char *name, const char *left, QRectF leftArea, const char *right, QRectF rightArea) {
    return {name, {{left, leftArea}, {right, rightArea}}};
}

// `inner` drawn inside the circle of the set, at the size of the set's own circled glyphs.
SymbolEntry circled(const char *name, const char *inner) { return {name, {{"circle"}, {inner, QRectF(3.75, 3.75, 8.5, 8.5)}}}; }

// Where a badge sits: the lower right quarter and a little more, clear of the square's edges by
// the widening of its lines.
constexpr QRectF badgeArea(8, 8, 7.75, 7.75);

// `badge` at the lower right of `base`, which is cleared around the badge's outline. `silhouette`
// is the badge's filled form, so that nothing of the base shows inside an outlined badge.
SymbolEntry badged(const char *name, const char *base, const char *badge, const char *silhouette) {
    return {name, {{base}, {silhouette, badgeArea, Layer::Mode::clear, 1.2}, {badge, badgeArea}}};
}

// `base` with a round badge at its lower right holding an ellipsis, cut out of the badge so that
// it reads at the smallest sizes.
SymbolEntry ellipsisBadged(const char *name, const char *base) {
    const QRectF dots = badgeArea.adjusted(1.4, 1.4, -1.4, -1.4);
    return {name,
            {{base},
             {"circle-fill", badgeArea, Layer::Mode::clear, 1.2},
             {"circle-fill", badgeArea, Layer::Mode::draw, 0, false, false},
             {"three-dots", dots, Layer::Mode::clear}}};
}

// `base` struck through from the top left to the bottom right, as the set strikes its own
// ".slash"-like glyphs (the set's slash runs the other way, so it is mirrored).
SymbolEntry slashed(const char *name, const char *base) {
    return {name,
            {{base}, {"slash-lg", {}, Layer::Mode::clear, 1.2, true}, {"slash-lg", {}, Layer::Mode::draw, 0, true}}};
}

// Every symbol name the views use: the catalogue's actions, custom actions and scenes, the panel,
// the sheets, the settings pages, the status item and the screen cleaner. Adding a symbol is one
// line here; a drawing not used before also goes into the list of drawings the build copies
// (src/ui/style/SymbolFiles.cmake).
const std::vector<SymbolEntry> &symbolTable() {
    static const std::vector<SymbolEntry> table = {
        // The action catalogue.
        drawing("cup.and.saucer", "cup-hot"),
        drawing("eye.slash", "eye-slash"),
        drawing("moon", "moon"),
        drawing("mic.slash", "mic-mute"),
        drawing("moon.zzz", "moon-stars"),
        drawing("eye", "eye"),
        drawing("dock.rectangle", "window-dock"),
        drawing("headphones", "headphones"),
        drawing("sparkles", "stars"),
        drawing("lock", "lock"),
        drawing("eject", "eject"),
        drawing("display", "display"),
        badged("display.trianglebadge.exclamationmark", "display", "exclamation-triangle", "exclamation-triangle-fill"),
        drawing("clipboard", "clipboard"),
        drawing("macwindow.on.rectangle", "window-stack"),
        pair("playpause", "play", QRectF(0.75, 3.5, 8, 9), "pause", QRectF(10.25, 3.5, 5, 9)),
        drawing("sun.max", "sun"),
        circled("sun.max.circle", "sun"),
        drawing("rectangle.3.group", "collection"),
        drawing("square.grid.2x2", "grid"),
        drawing("keyboard", "keyboard"),
        drawing("battery.25", "battery-half"),
        drawing("bolt.batteryblock", "battery-charging"),
        drawing("trash", "trash3"),
        // The set's hammer is a solid drawing; its crossed tools say the same in outline.
        drawing("hammer", "tools"),
        // Custom actions.
        drawing("command", "command"),
        drawing("app", "app"),
        drawing("link", "link-45deg"),
        // Scenes.
        drawing("scope", "bullseye"),
        drawing("person.2.wave.2", "people"),
        drawing("book", "book"),
        drawing("bolt", "lightning"),
        circled("bolt.circle", "lightning"),
        // Page headings and the settings sidebar.
        drawing("slider.horizontal.3", "sliders"),
        drawing("paintbrush.pointed", "brush"),
        drawing("checkmark.shield", "shield-check"),
        drawing("info.circle", "info-circle"),
        drawing("gearshape", "gear"),
        // Controls, notes and feedback.
        drawing("magnifyingglass", "search"),
        drawing("xmark.circle.fill", "x-circle-fill"),
        drawing("xmark.circle", "x-circle"),
        drawing("xmark", "x-lg"),
        drawing("chevron.down", "chevron-down"),
        drawing("star", "star"),
        drawing("star.fill", "star-fill"),
        slashed("star.slash", "star"),
        drawing("exclamationmark.circle.fill", "exclamation-circle-fill"),
        drawing("exclamationmark.triangle", "exclamation-triangle"),
        drawing("checkmark", "check-lg"),
        drawing("checkmark.circle.fill", "check-circle-fill"),
        drawing("circle", "circle"),
        drawing("questionmark.circle", "question-circle"),
        {"exclamationmark.arrow.triangle.2.circlepath", {{"arrow-repeat"}, {"exclamation-lg", QRectF(6.25, 4.75, 3.5, 6.5)}}},
        drawing("arrow.triangle.2.circlepath", "arrow-repeat"),
        drawing("arrow.counterclockwise", "arrow-counterclockwise"),
        drawing("arrow.down.right", "arrow-down-right"),
        drawing("arrow.up", "arrow-up"),
        drawing("arrow.down", "arrow-down"),
        // The set has no raised hand, and its hands point; the stop sign says "halt here" in outline.
        drawing("hand.raised", "exclamation-octagon"),
        drawing("speaker.wave.2", "volume-up"),
        drawing("externaldrive", "hdd"),
        drawing("lock.shield", "shield-lock"),
        pair("playpause.fill", "play-fill", QRectF(0.6, 4.2, 6.8, 7.6), "pause-fill", QRectF(8.6, 4.2, 6.8, 7.6)),
        drawing("play.fill", "play-fill"),
        drawing("stop", "stop"),
        drawing("plus", "plus-lg"),
        drawing("pencil", "pencil"),
        drawing("ellipsis", "three-dots"),
        drawing("list.bullet", "list-ul"),
        drawing("power", "power"),
        drawing("desktopcomputer", "pc-display-horizontal"),
        drawing("bubble.left.and.text.bubble.right", "chat-left-text"),
        drawing("doc.on.doc", "files"),
        // The status item's fallback image and the screen cleaner.
        drawing("arrow.up.forward.square", "box-arrow-up-right"),
        ellipsisBadged("keyboard.badge.ellipsis", "keyboard"),
    };
    return table;
}

const SymbolEntry *entryFor(const QString &name) {
    static const QHash<QString, const SymbolEntry *> index = [] {
        QHash<QString, const SymbolEntry *> entries;
        for (const SymbolEntry &entry : symbolTable()) entries.insert(QString::fromLatin1(entry.name), &entry);
        return entries;
    }();
    return index.value(name, nullptr);
}

QString resourcePath(const char *file) { return QStringLiteral(":/symbols/%1.svg").arg(QString::fromLatin1(file)); }

// Parsed drawings, kept for the life of the process (there are a few dozen at most).
QSvgRenderer *rendererFor(const char *file) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    const QString path = resourcePath(file);
    auto found = renderers.find(path);
    if (found == renderers.end()) found = renderers.insert(path, std::make_shared<QSvgRenderer>(path));
    return found->get()->isValid() ? found->get() : nullptr;
}

// The box of a drawing's ink on the grid, measured once from a large rendering of it.
QRectF inkBounds(const char *file) {
    static QHash<QString, QRectF> bounds;
    const QString key = QString::fromLatin1(file);
    if (const auto found = bounds.constFind(key); found != bounds.cend()) return *found;
    QRectF ink(0, 0, gridSide, gridSide);
    if (QSvgRenderer *renderer = rendererFor(file)) {
        constexpr int side = 256;
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            renderer->render(&painter, QRectF(0, 0, side, side));
        }
        int left = side, top = side, right = -1, bottom = -1;
        for (int y = 0; y < side; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < side; ++x) {
                if (qAlpha(line[x]) < 16) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (right >= 0) {
            const qreal unit = side / gridSide;
            ink = QRectF(left / unit, top / unit, (right + 1 - left) / unit, (bottom + 1 - top) / unit);
        }
    }
    bounds.insert(key, ink);
    return ink;
}

// Where a layer's drawing square lies on the symbol's grid.
QRectF placement(const Layer &layer) {
    if (layer.area.isEmpty()) return QRectF(0, 0, gridSide, gridSide);
    const QRectF ink = inkBounds(layer.file);
    const qreal scale = std::min(layer.area.width() / ink.width(), layer.area.height() / ink.height());
    const QPointF centre = layer.area.center();
    return QRectF(centre.x() - (ink.center().x()) * scale, centre.y() - (ink.center().y()) * scale, gridSide * scale, gridSide * scale);
}

// A layer's drawing alone, in black, on a transparent square of `pixels` device pixels.
QImage layerImage(const Layer &layer, int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer *renderer = rendererFor(layer.file);
    if (!renderer) return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal unit = pixels / gridSide;
    painter.scale(unit, unit);
    const QRectF square = placement(layer);
    if (layer.mirrored) {
        painter.translate(square.center().x(), 0);
        painter.scale(-1, 1);
        painter.translate(-square.center().x(), 0);
    }
    renderer->render(&painter, square);
    return image;
}

// Lays `drawing` down at its place and at every offset of two rings of `radius` pixels around it:
// its shape widened by the radius.
void layDownWidened(QPainter &painter, const QImage &drawing, qreal radius) {
    painter.drawImage(0, 0, drawing);
    if (radius <= 0) return;
    constexpr int steps = 16;
    for (const qreal ring : {radius / 2, radius}) {
        for (int step = 0; step < steps; ++step) {
            const qreal angle = 2 * std::numbers::pi * step / steps;
            painter.drawImage(QPointF(ring * std::cos(angle), ring * std::sin(angle)), drawing);
        }
    }
}

// The shape of a symbol in black, `pixels` device pixels square.
QImage renderShape(const SymbolEntry &entry, int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const qreal unit = pixels / gridSide;
    for (const Layer &layer : entry.layers) {
        const QImage drawing = layerImage(layer, pixels);
        if (layer.mode == Layer::Mode::clear) {
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            layDownWidened(painter, drawing, layer.gap * unit);
            continue;
        }
        // A line drawn at scale s is s units wide: half the rest goes on each side of it.
        const qreal scale = placement(layer).width() / gridSide;
        const qreal widening = layer.lines && scale < 1 ? (1 - scale) / 2 : 0;
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        layDownWidened(painter, drawing, widening * unit);
    }
    return image;
}

QImage tintedImage(const QString &name, int pixels, const QColor &color) {
    using Key = QString;
    static QCache<Key, QImage> cache(400);
    const Key key = QStringLiteral("%1|%2|%3").arg(name).arg(pixels).arg(color.rgba(), 8, 16);
    if (QImage *cached = cache.object(key)) return *cached;
    const SymbolEntry *entry = entryFor(name);
    if (!entry || pixels <= 0) return {};
    QImage image = renderShape(*entry, pixels);
    {
        // Keep the shape's coverage and replace its colour.
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    cache.insert(key, new QImage(image));
    return image;
}

class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QString name, QColor color) : m_name(std::move(name)), m_color(color) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override {
        paintSymbol(*painter, rect, m_name, colorFor(mode));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override { return scaledPixmap(size, mode, state, 1.0); }

    // `size` is in device pixels: the icon asks for a pixmap as large as it is drawn on the device.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        const qreal ratio = scale > 0 ? scale : 1.0;
        return symbolPixmap(m_name, std::min(size.width(), size.height()) / ratio, colorFor(mode), ratio);
    }

    QIconEngine *clone() const override { return new SymbolIconEngine(m_name, m_color); }
    QString key() const override { return QStringLiteral("vantermoor-symbol"); }
    bool isNull() override { return !isKnownSymbol(m_name); }
    QString iconName() override { return m_name; }

private:
    QColor colorFor(QIcon::Mode mode) const {
        if (mode != QIcon::Disabled) return m_color;
        QColor faded = m_color;
        faded.setAlphaF(faded.alphaF() * 0.45);
        return faded;
    }

    QString m_name;
    QColor m_color;
};

} // namespace

QStringList symbolNames() {
    QStringList names;
    for (const SymbolEntry &entry : symbolTable()) names << QString::fromLatin1(entry.name);
    return names;
}

bool isKnownSymbol(const QString &name) { return entryFor(name) != nullptr; }

QStringList symbolFiles(const QString &name) {
    QStringList files;
    if (const SymbolEntry *entry = entryFor(name)) {
        for (const Layer &layer : entry->layers) files << resourcePath(layer.file);
    }
    files.removeDuplicates();
    return files;
}

qreal symbolSide(qreal fontSize) { return std::round(fontSize * 1.25); }

QPixmap symbolPixmap(const QString &name, qreal side, const QColor &color, qreal devicePixelRatio) {
    const int pixels = static_cast<int>(std::round(side * devicePixelRatio));
    const QImage image = tintedImage(name, pixels, color);
    if (image.isNull()) return {};
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

void paintSymbol(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color) {
    if (!isKnownSymbol(name) || rect.isEmpty()) return;
    const qreal ratio = devicePixelRatio(painter);
    const qreal side = std::min(rect.width(), rect.height());
    const int pixels = static_cast<int>(std::round(side * ratio));
    const QImage image = tintedImage(name, pixels, color);
    if (image.isNull()) return;
    // Centre the square on whole device pixels so its edges stay crisp.
    const QPointF centre = rect.center();
    const qreal x = std::round(centre.x() * ratio - pixels / 2.0) / ratio;
    const qreal y = std::round(centre.y() * ratio - pixels / 2.0) / ratio;
    painter.drawImage(QRectF(x, y, pixels / ratio, pixels / ratio), image);
}

QIcon symbolIcon(const QString &name, const QColor &color) { return QIcon(new SymbolIconEngine(name, color)); }

} // namespace vantermoor::ui
