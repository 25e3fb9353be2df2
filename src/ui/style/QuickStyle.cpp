#include "ui/style/QuickStyle.h"

#include <QApplication>
#include <QFontDatabase>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace vantermoor::ui {

namespace QuickStyle {

// The colours are read from the active group: a disabled control is drawn faded as a whole
// instead of in the palette's disabled colours.
namespace {
QColor role(const QPalette &palette, QPalette::ColorRole colorRole) { return palette.color(QPalette::Active, colorRole); }
} // namespace

Appearance appearance(const QPalette &palette) {
    return role(palette, QPalette::Window).lightnessF() < 0.5 ? Appearance::dark : Appearance::light;
}

QColor withOpacity(QColor color, qreal opacity) {
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

QColor canvas(const QPalette &palette) { return role(palette, QPalette::Window); }

QColor surface(const QPalette &palette) { return role(palette, QPalette::Base); }

QColor separator(const QPalette &palette) {
    // The system separator: the label colour's hue at a tenth of full strength.
    QColor color = role(palette, QPalette::WindowText);
    color.setAlphaF(0.1);
    return color;
}

QColor border(const QPalette &palette) { return withOpacity(separator(palette), 0.3); }

QColor primary(const QPalette &palette) { return role(palette, QPalette::WindowText); }

QColor hover(const QPalette &palette) {
    return withOpacity(primary(palette), 0.045);
}

QColor sidebar(const QPalette &palette) {
    return appearance(palette) == Appearance::dark ? QColor(0x29, 0x28, 0x2c) : QColor(0xe3, 0xe2, 0xe6);
}

QColor unemphasizedSelection(const QPalette &palette) {
    return appearance(palette) == Appearance::dark ? QColor(0x46, 0x46, 0x48) : QColor(0xd2, 0xd1, 0xd5);
}

QColor accent(const QPalette &palette) { return role(palette, QPalette::Highlight); }

QColor secondary(const QPalette &palette) {
    QColor color = role(palette, QPalette::WindowText);
    color.setAlphaF(appearance(palette) == Appearance::dark ? 0.55 : 0.5);
    return color;
}

QColor red(const QPalette &palette) {
    return appearance(palette) == Appearance::dark ? QColor(0xff, 0x45, 0x3a) : QColor(0xff, 0x3b, 0x30);
}

QColor orange(const QPalette &palette) {
    return appearance(palette) == Appearance::dark ? QColor(0xff, 0x9f, 0x0a) : QColor(0xff, 0x95, 0x00);
}

namespace {

// The families that show Chinese in simplified forms, in order of preference: the Mac's own, then
// the open families of other hosts.
constexpr const char *cjkFamilies[] = {"PingFang SC", "Noto Sans CJK SC", "Source Han Sans SC"};

// The weights of the upright faces of the first CJK family installed, read once.
const QList<int> &installedCjkWeights() {
    static const QList<int> weights = [] {
        QList<int> found;
        for (const char *name : cjkFamilies) {
            const QString family = QString::fromLatin1(name);
            if (!QFontDatabase::hasFamily(family)) continue;
            for (const QString &style : QFontDatabase::styles(family)) {
                if (QFontDatabase::italic(family, style)) continue;
                const int weight = QFontDatabase::weight(family, style);
                if (weight > 0 && !found.contains(weight)) found << weight;
            }
            break;
        }
        return found;
    }();
    return weights;
}

} // namespace

int nearestWeight(int requested, const QList<int> &installed) {
    const auto between = [](int weight) { return weight > QFont::Normal && weight < QFont::Bold; };
    const bool preferBetween =
        between(requested) && std::any_of(installed.cbegin(), installed.cend(), [&](int weight) { return between(weight); });
    int best = requested;
    int bestDistance = -1;
    for (const int weight : installed) {
        if (preferBetween && !between(weight)) continue;
        const int distance = std::abs(weight - requested);
        if (bestDistance < 0 || distance < bestDistance || (distance == bestDistance && weight < best)) {
            best = weight;
            bestDistance = distance;
        }
    }
    return best;
}

QFont font(int size, QFont::Weight weight) {
    QFont font = QApplication::font();
    // The system family first; the CJK family names the simplified Chinese forms explicitly, since
    // the fallback chosen by script alone may draw Japanese forms of the same characters. Families
    // missing on a host are skipped.
    QStringList families = font.families();
    if (families.isEmpty()) families << font.family();
    for (const char *cjk : cjkFamilies) {
        const QString family = QString::fromLatin1(cjk);
        if (!families.contains(family)) families << family;
    }
    font.setFamilies(families);
    // Pixel sizes are device-independent, so a size in points means the same on every screen.
    font.setPixelSize(size);
    // Asking for a face's own weight leaves the font matcher no tie to break: between Medium and
    // Bold it may take either for a semibold request.
    font.setWeight(static_cast<QFont::Weight>(nearestWeight(weight, installedCjkWeights())));
    return font;
}

QFont title() { return font(20, QFont::DemiBold); }

QFont caption() { return font(12); }

QPalette systemPalette(Appearance appearance) {
    const bool dark = appearance == Appearance::dark;
    const QColor window = dark ? QColor(0x32, 0x32, 0x32) : QColor(0xec, 0xec, 0xec);
    const QColor control = dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(0xff, 0xff, 0xff);
    const QColor label = dark ? QColor(255, 255, 255, 217) : QColor(0, 0, 0, 217);
    const QColor disabledLabel = dark ? QColor(255, 255, 255, 64) : QColor(0, 0, 0, 64);
    const QColor accent = dark ? QColor(0x0a, 0x84, 0xff) : QColor(0x00, 0x7a, 0xff);
    const QColor button = dark ? QColor(0x50, 0x50, 0x50) : QColor(0xff, 0xff, 0xff);

    QPalette palette;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? disabledLabel : label;
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, control);
        palette.setColor(group, QPalette::AlternateBase, dark ? QColor(0x2a, 0x2a, 0x2a) : QColor(0xf4, 0xf5, 0xf5));
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Button, button);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::BrightText, Qt::white);
        palette.setColor(group, QPalette::Highlight, accent);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::ToolTipBase, dark ? QColor(0x3c, 0x3c, 0x3c) : QColor(0xf7, 0xf7, 0xf7));
        palette.setColor(group, QPalette::ToolTipText, label);
        palette.setColor(group, QPalette::PlaceholderText, dark ? QColor(255, 255, 255, 64) : QColor(0, 0, 0, 64));
        palette.setColor(group, QPalette::Link, accent);
        palette.setColor(group, QPalette::Light, dark ? QColor(0x5a, 0x5a, 0x5a) : Qt::white);
        palette.setColor(group, QPalette::Midlight, dark ? QColor(0x46, 0x46, 0x46) : QColor(0xf0, 0xf0, 0xf0));
        palette.setColor(group, QPalette::Mid, dark ? QColor(0x3c, 0x3c, 0x3c) : QColor(0xc8, 0xc8, 0xc8));
        palette.setColor(group, QPalette::Dark, dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(0xa0, 0xa0, 0xa0));
        palette.setColor(group, QPalette::Shadow, QColor(0, 0, 0, 80));
    }
    return palette;
}

} // namespace QuickStyle

QColor toneColor(const QPalette &palette, Tone tone, qreal opacity) {
    QColor color;
    switch (tone) {
    case Tone::primary:
        color = QuickStyle::primary(palette);
        break;
    case Tone::secondary:
        color = QuickStyle::secondary(palette);
        break;
    case Tone::accent:
        color = QuickStyle::accent(palette);
        break;
    case Tone::red:
        color = QuickStyle::red(palette);
        break;
    case Tone::orange:
        color = QuickStyle::orange(palette);
        break;
    case Tone::white:
        color = Qt::white;
        break;
    }
    return QuickStyle::withOpacity(color, opacity);
}

namespace {

const char *const toneProperty = "vantermoorTone";
const char *const toneOpacityProperty = "vantermoorToneOpacity";

// Reapplies a widget's tone whenever its palette or parent changes. The colour is computed from
// the palette the widget inherits (its parent's), never from its own, which holds the tone itself.
class ToneKeeper : public QObject {
public:
    using QObject::QObject;

    static ToneKeeper *shared() {
        static ToneKeeper *keeper = new ToneKeeper(qApp);
        return keeper;
    }

    static void refresh(QWidget *widget) {
        const QVariant tone = widget->property(toneProperty);
        if (!tone.isValid()) return;
        const QPalette inherited = widget->parentWidget() ? widget->parentWidget()->palette() : QApplication::palette(widget);
        const QColor color = toneColor(inherited, static_cast<Tone>(tone.toInt()), widget->property(toneOpacityProperty).toReal());
        QPalette palette = widget->palette();
        bool changed = false;
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
                if (palette.color(group, role) == color && palette.isBrushSet(group, role)) continue;
                palette.setColor(group, role, color);
                changed = true;
            }
        }
        if (changed) widget->setPalette(palette);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
            if (auto *widget = qobject_cast<QWidget *>(watched)) refresh(widget);
        }
        return false;
    }
};

} // namespace

void setTone(QWidget *widget, Tone tone, qreal opacity) {
    const bool first = !widget->property(toneProperty).isValid();
    widget->setProperty(toneProperty, static_cast<int>(tone));
    widget->setProperty(toneOpacityProperty, opacity);
    if (first) widget->installEventFilter(ToneKeeper::shared());
    ToneKeeper::refresh(widget);
}

} // namespace vantermoor::ui
