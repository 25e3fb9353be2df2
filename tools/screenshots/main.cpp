// Renders every registered scene to PNG files, in the light and the dark appearance, at twice the
// point size (as on a Retina display): <output>/<appearance>/<scene>.png.
//
//   vantermoor-screenshots [--output <folder>] [<scene name> ...]

#include "Scenes.h"
#include "SimulatedMac.h"

#include "ui/style/ApplicationStyle.h"
#include "ui/style/FocusRing.h"
#include "ui/style/QuickStyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QLocale>
#include <QPixmap>
#include <QTextStream>

#include <memory>

using namespace vantermoor::ui;

namespace {

constexpr qreal pixelRatio = 2.0;

// The offscreen platform warns that it cannot pass size hints to a window system it does not have.
void printMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (message.contains(QLatin1String("propagateSizeHints"))) return;
    QTextStream(stderr) << qFormatLogMessage(type, context, message) << "\n";
}

// Puts the widgets a scene marked into their states: hovered, pressed.
void applyStates(QWidget *root) {
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : widgets) {
        if (widget->property("screenshotHovered").toBool()) {
            widget->setAttribute(Qt::WA_UnderMouse, true);
            widget->update();
        }
        if (widget->property("screenshotFocused").toBool()) {
            widget->window()->activateWindow();
            QApplication::setActiveWindow(widget->window());
            widget->setFocus(Qt::OtherFocusReason);
        }
        if (widget->property("screenshotKeyboardFocused").toBool()) FocusRing::show(widget);
        if (widget->property("screenshotPressed").toBool()) {
            if (auto *button = qobject_cast<QAbstractButton *>(widget)) button->setDown(true);
        }
    }
}

// As tall as the content needs at `width`, or `height` when the scene has one; true when that
// changed the size.
bool resizeToContent(QWidget *widget, int width, int height = 0) {
    const QSize size(width, height > 0                     ? height
                            : widget->hasHeightForWidth() ? widget->heightForWidth(width)
                                                          : widget->sizeHint().height());
    if (size == widget->size()) return false;
    widget->resize(size);
    return true;
}

bool render(const screenshots::Scene &scene, const QDir &folder) {
    std::unique_ptr<QWidget> widget(scene.build());
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    // A window's layout would hold it at its minimum height, which for wrapped text is the height
    // at the narrowest width, and hand the surplus to the components; the scene is as tall as its
    // content needs at the width it is drawn at.
    if (QLayout *layout = widget->layout()) layout->setSizeConstraint(QLayout::SetNoConstraint);
    widget->resize(scene.width, scene.height > 0 ? scene.height : 10);
    widget->show();
    QApplication::processEvents();
    const int width = std::max(scene.width, widget->minimumSizeHint().width());
    resizeToContent(widget.get(), width, scene.height);
    QApplication::processEvents();
    screenshots::runStepsBeforeDrawing(widget.get());
    applyStates(widget.get());
    QApplication::processEvents();
    // Content that changed while the scene settled (a window following its sheet) is drawn whole.
    if (resizeToContent(widget.get(), width, scene.height)) QApplication::processEvents();
    if (screenshots::runLastSteps(widget.get())) {
        // Only the layout follows what the step changed: what it started stays in flight.
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            resizeToContent(widget.get(), width, scene.height);
        }
    }

    QPixmap picture(widget->size() * pixelRatio);
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(QuickStyle::canvas(widget->palette()));
    widget->render(&picture);
    const QString file = folder.filePath(scene.name + QStringLiteral(".png"));
    if (!picture.save(file)) {
        QTextStream(stderr) << "Cannot write " << file << "\n";
        return false;
    }
    QTextStream(stdout) << file << "\n";
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(printMessage);
    QApplication app(argc, argv);
    // Menus, tool tips and scroll bars in the shared look, as the application installs it.
    ApplicationStyle::install();
    // Dates and times as a Mac set to Chinese writes them.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // The simulated Mac goes before the application object, however the run ends.
    const struct ReleaseSimulatedMac {
        ~ReleaseSimulatedMac() { screenshots::SimulatedMac::release(); }
    } releaseSimulatedMac;

    QString output = QStringLiteral("screenshots");
    QStringList only;
    const QStringList arguments = QApplication::arguments().mid(1);
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        if (arguments[index] == QLatin1String("--output") && index + 1 < arguments.size()) {
            output = arguments[++index];
        } else {
            only << arguments[index];
        }
    }

    bool ok = true;
    for (const auto &[appearance, name] : {std::pair{Appearance::light, "light"}, std::pair{Appearance::dark, "dark"}}) {
        QApplication::setPalette(QuickStyle::systemPalette(appearance));
        QDir folder(output);
        if (!folder.mkpath(QString::fromLatin1(name)) || !folder.cd(QString::fromLatin1(name))) {
            QTextStream(stderr) << "Cannot create " << folder.filePath(QString::fromLatin1(name)) << "\n";
            return 1;
        }
        for (const screenshots::Scene &scene : screenshots::scenes()) {
            if (!only.isEmpty() && !only.contains(scene.name)) continue;
            ok = render(scene, folder) && ok;
        }
    }
    return ok ? 0 : 1;
}
