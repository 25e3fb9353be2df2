/*
 * Checks the icon table that the views paint from. Symbol names are gathered from the fixed list
 * of view symbols, the scene catalogue, each custom action kind, the default scenes and the
 * page-heading badges. Each name must be known, backed by compiled-in resource files, and painted
 * only in the colour asked for. Further tests check that the resource folder holds exactly the
 * table's drawings plus the set's licence, and that ".fill" and composed symbols differ from their
 * bases. The last test checks that unknown names draw nothing and that `symbolIcon` renders at the
 * device's own pixels. Every painting goes through `paint`, which draws on a 16 × 16 logical
 * canvas at ratio 2.
 */
#include "core/Catalog.h"
#include "core/Models.h"
#include "ui/components/PageHeading.h"
#include "ui/style/Symbols.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

using namespace vantermoor;
using namespace vantermoor::ui;

namespace {

// The symbol names the views use beyond the catalogues and the page headings: the panel, the
// scene cards, the feedback bar, the tiles and their menus, the sheets, the settings pages, the
// status item and the screen cleaner.
const QStringList viewSymbols = {
    "gearshape",
    "questionmark.circle",
    "magnifyingglass",
    "square.grid.2x2",
    "xmark",
    "xmark.circle",
    "xmark.circle.fill",
    "exclamationmark.circle.fill",
    "checkmark.circle.fill",
    "checkmark",
    "circle",
    "chevron.down",
    "info.circle",
    "exclamationmark.arrow.triangle.2.circlepath",
    "playpause.fill",
    "star",
    "star.fill",
    "star.slash",
    "arrow.triangle.2.circlepath",
    "clipboard",
    "hand.raised",
    "arrow.down.right",
    "cup.and.saucer",
    "moon.zzz",
    "headphones",
    "speaker.wave.2",
    "eject",
    "externaldrive",
    "trash",
    "exclamationmark.triangle",
    "hammer",
    "bolt.batteryblock",
    "lock.shield",
    "display",
    "bolt",
    "list.bullet",
    "ellipsis",
    "arrow.up",
    "arrow.down",
    "plus",
    "bolt.circle",
    "arrow.counterclockwise",
    "pencil",
    "stop",
    "play.fill",
    "keyboard",
    "sun.max",
    "moon",
    "power",
    "desktopcomputer",
    "bubble.left.and.text.bubble.right",
    "doc.on.doc",
    "arrow.up.forward.square",
    "sparkles",
    "keyboard.badge.ellipsis",
};

// Collects every name from the five sources into one list. Duplicates are removed, so a name used
// by several sources is checked once.
QStringList everySymbolInUse() {
    QStringList names = viewSymbols;
    for (const ActionDefinition &action : SceneCatalog::all()) names << action.symbol;
    // Builds a throwaway action of each kind with empty strings, only to read the symbol that kind
    // reports.
    for (const CustomAction::Kind kind : CustomAction::allKinds()) names << CustomAction(QString(), QString(), kind, QString()).symbol();
    for (const SceneDefinition &scene : SceneDefinition::defaults()) names << scene.symbol;
    // The page titles are UTF-8 literals and are converted before the lookup. Each title
    // contributes the symbol its heading badge shows.
    for (const char *title : {"按钮管理", "青禾场景", "快捷键", "通用与外观", "权限与兼容", "版本与反馈"}) {
        names << PageHeading::badgeSymbol(QString::fromUtf8(title));
    }
    names.removeDuplicates();
    return names;
}

// The image is 32 × 32 pixels at device pixel ratio 2, so the 16 × 16 logical rectangle covers
// every pixel.
QImage paint(const QString &name, const QColor &color) {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    // Starting fully transparent means untouched pixels keep alpha 0. Both `coverage` and the
    // unknown-name test depend on that.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintSymbol(painter, QRectF(0, 0, 16, 16), name, color);
    return image;
}

// How much of a painted symbol is ink: the sum of its pixels' opacity.
double coverage(const QImage &image) {
    // Each pixel adds its alpha as a fraction: alpha 255 adds 1.0 and alpha 51 adds 0.2. A fully
    // inked image would sum to 1024.
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) sum += qAlpha(image.pixel(x, y)) / 255.0;
    }
    return sum;
}

TEST(SymbolsTest, EverySymbolInUseIsDrawnFromTheResourcesInTheColourAskedFor) {
    const QColor colour(0x00, 0x7a, 0xff);
    for (const QString &name : everySymbolInUse()) {
        SCOPED_TRACE(name.toStdString());
        // An ASSERT here returns from the whole test, so names after the first failing one go
        // unchecked.
        ASSERT_TRUE(isKnownSymbol(name)) << "the icon table has no entry";
        const QStringList files = symbolFiles(name);
        ASSERT_FALSE(files.isEmpty());
        for (const QString &file : files) {
            // Each file must be a Qt resource path (prefix ":/") and must exist among the compiled
            // resources.
            EXPECT_TRUE(file.startsWith(QLatin1String(":/"))) << file.toStdString() << " is not compiled in";
            EXPECT_TRUE(QFile::exists(file)) << file.toStdString() << " is missing from the resources";
        }
        const QImage image = paint(name, colour);
        int covered = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = QColor::fromRgba(image.pixel(x, y));
                // Only pixels at alpha 250 or more are judged. Antialiased edge pixels are
                // skipped, so their blended values cannot fail the colour check.
                if (pixel.alpha() < 250) continue;
                // The colour check that follows allows a summed channel difference of 9. For
                // example, (3, 125, 252) against (0, 122, 255) differs by 3 + 3 + 3 = 9 and
                // passes.
                ++covered;
                // Monochrome: recoloured in the colour asked for.
                ASSERT_LE(std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) + std::abs(pixel.blue() - colour.blue()), 9);
            }
        }
        // At least 21 of the image's 1024 pixels must be nearly opaque for the drawing to count as
        // drawn.
        EXPECT_GT(covered, 20) << "the icon drew nothing";
    }
}

// Checks in both directions: every file the table names is compiled in, and every compiled file is
// either named by the table or is the licence.
TEST(SymbolsTest, TheResourcesHoldExactlyTheDrawingsInUseAndTheSetsLicence) {
    QSet<QString> used;
    for (const QString &name : symbolNames()) {
        // Only the final path component is kept. Two entries naming the same drawing therefore
        // count as one file.
        for (const QString &file : symbolFiles(name)) used.insert(QFileInfo(file).fileName());
    }
    QSet<QString> compiled;
    for (const QString &file : QDir(QStringLiteral(":/symbols")).entryList(QDir::Files)) compiled.insert(file);
    // `remove` returns true only if LICENSE was listed. Taking it out keeps it from breaking the
    // equality check below.
    EXPECT_TRUE(compiled.remove(QStringLiteral("LICENSE"))) << "the set's licence ships with its drawings";
    EXPECT_EQ(compiled, used) << "every drawing the table names is compiled in, and nothing else";

    QFile licence(QStringLiteral(":/symbols/LICENSE"));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    // Checks the licence text contains its opening grant sentence, so a wrong or empty file fails.
    EXPECT_TRUE(licence.readAll().contains("Permission is hereby granted, free of charge"));
}

TEST(SymbolsTest, FilledAndComposedSymbolsDifferFromTheDrawingTheyBuildOn) {
    // A ".fill" name is its outline filled in: the same drawing with more ink. Every ".fill" name
    // whose outline is in the table too is checked, so a new pair is covered without listing it.
    int pairs = 0;
    for (const QString &name : symbolNames()) {
        if (!name.endsWith(QLatin1String(".fill"))) continue;
        // `chopped(5)` strips the ".fill" suffix, so "star.fill" becomes "star". Pairs whose
        // outline is not in the table are skipped.
        const QString outline = name.chopped(5);
        if (!isKnownSymbol(outline)) continue;
        SCOPED_TRACE(name.toStdString());
        ++pairs;
        // The filled form needs more than 1.3 times the outline's ink. If the outline's coverage
        // is 100, the filled form must exceed 130.
        EXPECT_GT(coverage(paint(name, Qt::black)), coverage(paint(outline, Qt::black)) * 1.3);
    }
    // Guards against the loop passing vacuously when no pairs are found.
    EXPECT_GE(pairs, 3) << "star, xmark.circle and playpause come in both forms";

    // A composed symbol shows more than its base: the badge, the circle, the slash, the pause.
    const std::pair<const char *, const char *> composed[] = {
        {"display.trianglebadge.exclamationmark", "display"},
        {"keyboard.badge.ellipsis", "keyboard"},
        {"star.slash", "star"},
        {"bolt.circle", "bolt"},
        {"sun.max.circle", "sun.max"},
        {"exclamationmark.arrow.triangle.2.circlepath", "arrow.triangle.2.circlepath"},
        {"playpause.fill", "play.fill"},
    };
    for (const auto &[name, base] : composed) {
        SCOPED_TRACE(name);
        // `QImage` equality compares pixels, so a single differing pixel is enough for the
        // composed symbol to pass.
        EXPECT_NE(paint(QString::fromLatin1(name), Qt::black), paint(QString::fromLatin1(base), Qt::black));
    }
}

TEST(SymbolsTest, UnknownNamesPaintNothingAndIconsAreSharpAtAnyRatio) {
    // An unknown name must not be in the table, must list no files, and must leave all 1024 pixels
    // at alpha 0.
    EXPECT_FALSE(isKnownSymbol(QStringLiteral("no.such.symbol")));
    EXPECT_TRUE(symbolFiles(QStringLiteral("no.such.symbol")).isEmpty());
    const QImage image = paint(QStringLiteral("no.such.symbol"), Qt::black);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) ASSERT_EQ(qAlpha(image.pixel(x, y)), 0);
    }

    // Each ratio asks for a 16 × 16 logical pixmap. At ratio 3 the pixmap must be 48 × 48 physical
    // pixels and carry ratio 3.
    for (const qreal ratio : {1.0, 2.0, 3.0}) {
        const QPixmap pixmap = symbolIcon(QStringLiteral("gearshape")).pixmap(QSize(16, 16), ratio);
        EXPECT_EQ(pixmap.size(), QSize(16, 16) * ratio) << "drawn at the device's pixels, not scaled up";
        EXPECT_EQ(pixmap.devicePixelRatio(), ratio);
    }
}

} // namespace
