#include "ui/style/Symbols.h"

#include "ui/style/Shapes.h"

#include <QCache>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QStandardPaths>
#include <QSvgRenderer>

#include <cmath>
#include <memory>

namespace vantermoor::ui {

namespace {

enum class IconSet {
    // GNOME's Adwaita symbolic icons: "<context>/<name>" below the theme's scalable folder.
    adwaita,
    // Google's Material Design icon font, by code point: only where Adwaita has no fitting icon.
    material,
};

struct SymbolEntry {
    const char *name;
    IconSet set;
    const char *adwaitaIcon;  // for Adwaita
    char16_t codePoint;       // for Material
    // Drawn with a diagonal stroke across it, as the symbol font strikes a ".slash" symbol.
    bool slashed = false;
};

constexpr SymbolEntry adwaita(const char *name, const char *icon) { return {name, IconSet::adwaita, icon, 0, false}; }
constexpr SymbolEntry material(const char *name, char16_t codePoint, bool slashed = false) {
    return {name, IconSet::material, nullptr, codePoint, slashed};
}

// Every symbol name the views use: the catalogue's actions, custom actions and scenes, the panel,
// the sheets, the settings pages, the status item and the screen cleaner.
const SymbolEntry symbolTable[] = {
    // The action catalogue.
    material("cup.and.saucer", 0xefef),  // coffee
    adwaita("eye.slash", "actions/view-conceal"),
    adwaita("moon", "status/weather-clear-night"),
    adwaita("mic.slash", "status/microphone-disabled"),
    adwaita("moon.zzz", "legacy/preferences-desktop-screensaver"),
    adwaita("eye", "actions/view-reveal"),
    material("dock.rectangle", 0xe06c),  // call_to_action: a window with a bar along its foot
    adwaita("headphones", "devices/audio-headphones"),
    material("sparkles", 0xe65f),  // auto_awesome
    adwaita("lock", "status/system-lock-screen"),
    adwaita("eject", "actions/media-eject"),
    adwaita("display", "devices/video-display"),
    material("display.trianglebadge.exclamationmark", 0xe99d),  // desktop_access_disabled
    adwaita("clipboard", "actions/edit-paste"),
    adwaita("macwindow.on.rectangle", "ui/focus-windows"),
    material("playpause", 0xf0d1),  // not_started: play and pause in one circle
    adwaita("sun.max", "status/display-brightness"),
    material("sun.max.circle", 0xe3ac),  // brightness_7
    material("rectangle.3.group", 0xe8eb),  // view_carousel
    adwaita("square.grid.2x2", "actions/view-grid"),
    adwaita("keyboard", "devices/input-keyboard"),
    adwaita("battery.25", "status/battery-level-20"),
    adwaita("bolt.batteryblock", "devices/ac-adapter"),
    adwaita("trash", "places/user-trash"),
    material("hammer", 0xea59),  // hardware
    // Custom actions.
    material("command", 0xeae7),  // keyboard_command_key
    adwaita("app", "legacy/preferences-desktop-apps"),
    material("link", 0xe157),
    // Scenes.
    adwaita("scope", "actions/find-location"),
    adwaita("person.2.wave.2", "legacy/system-users"),
    adwaita("book", "legacy/accessories-dictionary"),
    material("bolt", 0xe3e7),  // flash_on
    adwaita("bolt.circle", "devices/thunderbolt"),
    // Page headings and the settings sidebar.
    material("slider.horizontal.3", 0xe429),  // tune
    material("paintbrush.pointed", 0xe3ae),  // brush
    material("checkmark.shield", 0xe8e8),  // verified_user
    adwaita("info.circle", "actions/help-about"),
    adwaita("gearshape", "emblems/emblem-system"),
    // Controls, notes and feedback.
    adwaita("magnifyingglass", "actions/edit-find"),
    material("xmark.circle.fill", 0xe5c9),  // cancel
    adwaita("xmark.circle", "actions/edit-delete"),
    adwaita("xmark", "actions/process-stop"),
    adwaita("chevron.down", "actions/go-down"),
    material("star", 0xe83a),  // star_border
    adwaita("star.fill", "status/starred"),
    material("star.slash", 0xe83a, true),
    adwaita("exclamationmark.circle.fill", "emblems/emblem-important"),
    adwaita("exclamationmark.triangle", "status/dialog-warning"),
    adwaita("checkmark", "actions/object-select"),
    adwaita("checkmark.circle.fill", "emblems/emblem-default"),
    material("circle", 0xe836),  // radio_button_unchecked
    material("questionmark.circle", 0xe8fd),  // help_outline
    material("exclamationmark.arrow.triangle.2.circlepath", 0xe629),  // sync_problem
    adwaita("arrow.triangle.2.circlepath", "emblems/emblem-synchronizing"),
    adwaita("arrow.counterclockwise", "actions/object-rotate-left"),
    material("arrow.down.right", 0xf1e4),  // south_east
    material("arrow.up", 0xe5d8),  // arrow_upward
    material("arrow.down", 0xe5db),  // arrow_downward
    adwaita("hand.raised", "legacy/preferences-system-privacy"),
    adwaita("speaker.wave.2", "status/audio-volume-medium"),
    adwaita("externaldrive", "devices/drive-removable-media"),
    adwaita("lock.shield", "status/security-high"),
    adwaita("playpause.fill", "actions/media-playback-start"),
    adwaita("play.fill", "actions/media-playback-start"),
    adwaita("stop", "actions/media-playback-stop"),
    adwaita("plus", "actions/list-add"),
    adwaita("pencil", "actions/document-edit"),
    adwaita("ellipsis", "actions/view-more-horizontal"),
    adwaita("list.bullet", "actions/view-list-bullet"),
    adwaita("power", "actions/system-shutdown"),
    adwaita("desktopcomputer", "devices/computer"),
    material("bubble.left.and.text.bubble.right", 0xe0bf),  // forum
    adwaita("doc.on.doc", "actions/edit-copy"),
    // The status item's fallback image and the screen cleaner.
    adwaita("arrow.up.forward.square", "actions/send-to"),
    material("keyboard.badge.ellipsis", 0xf028),  // keyboard_alt
};

const SymbolEntry *entryFor(const QString &name) {
    static const QHash<QString, const SymbolEntry *> index = [] {
        QHash<QString, const SymbolEntry *> entries;
        for (const SymbolEntry &entry : symbolTable) entries.insert(QString::fromLatin1(entry.name), &entry);
        return entries;
    }();
    return index.value(name, nullptr);
}

// The Material icons are drawn this much larger than their em square, since they leave a wider
// margin around them than the Adwaita icons do.
constexpr qreal materialEnlargement = 1.08;

// Where the Material font is installed, below the system's data folders.
const QString materialFontPath = QStringLiteral("fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");

QString fileFor(const SymbolEntry &entry) {
    const QString relative = entry.set == IconSet::adwaita
                                 ? QStringLiteral("icons/Adwaita/scalable/%1-symbolic.svg").arg(QString::fromLatin1(entry.adwaitaIcon))
                                 : materialFontPath;
    return QStandardPaths::locate(QStandardPaths::GenericDataLocation, relative);
}

// Parsed icon files, kept for the life of the process (there are a few dozen at most).
QSvgRenderer *rendererFor(const QString &file) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    auto found = renderers.find(file);
    if (found == renderers.end()) found = renderers.insert(file, std::make_shared<QSvgRenderer>(file));
    return found->get()->isValid() ? found->get() : nullptr;
}

const QRawFont *materialFont(const QString &file) {
    static std::unique_ptr<QRawFont> font;
    if (!font) font = std::make_unique<QRawFont>(file, 96);
    return font->isValid() ? font.get() : nullptr;
}

// The shape of a symbol in black, `pixels` device pixels square.
QImage renderShape(const SymbolEntry &entry, int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QString file = fileFor(entry);
    if (file.isEmpty()) return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (entry.set == IconSet::adwaita) {
        QSvgRenderer *renderer = rendererFor(file);
        if (renderer) renderer->render(&painter, QRectF(0, 0, pixels, pixels));
    } else if (const QRawFont *font = materialFont(file)) {
        // The icons are drawn on the font's em square, standing on the baseline, with a margin of a
        // twelfth on each side; they are enlarged a little to match the Adwaita icons' margin.
        const QList<quint32> glyphs = font->glyphIndexesForString(QString(QChar(entry.codePoint)));
        if (!glyphs.isEmpty() && glyphs.first() != 0) {
            QPainterPath path = font->pathForGlyph(glyphs.first());
            const qreal em = font->pixelSize();
            const qreal scale = pixels / em * materialEnlargement;
            QTransform transform;
            transform.translate(pixels / 2.0, pixels / 2.0);
            transform.scale(scale, scale);
            transform.translate(-em / 2, em / 2);
            painter.fillPath(transform.map(path), Qt::black);
        }
    }
    if (entry.slashed) {
        // A stroke from the top left to the bottom right, cut out of the shape with a margin.
        const qreal width = pixels / 12.0;
        const QLineF stroke(pixels * 0.14, pixels * 0.1, pixels * 0.86, pixels * 0.9);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(QPen(Qt::black, width * 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(stroke.translated(-width * 0.6, width * 0.6));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(QPen(Qt::black, width * 1.4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(stroke);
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
    for (const SymbolEntry &entry : symbolTable) names << QString::fromLatin1(entry.name);
    return names;
}

bool isKnownSymbol(const QString &name) { return entryFor(name) != nullptr; }

QString symbolFile(const QString &name) {
    const SymbolEntry *entry = entryFor(name);
    if (!entry) return {};
    const QString file = fileFor(*entry);
    if (file.isEmpty()) return {};
    if (entry->set == IconSet::adwaita) return rendererFor(file) ? file : QString();
    // The font must really hold the icon: an older release of the font lacks newer icons.
    const QRawFont *font = materialFont(file);
    return font && font->supportsCharacter(QChar(entry->codePoint)) ? file : QString();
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
