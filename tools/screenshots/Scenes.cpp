/*
 * Gives the screenshot scenes a shared toolkit: each SceneRegistration is a global object that
 * adds its name, size and builder to one static list when the program starts. Helpers mark widgets
 * as hovered, pressed or keyboard-focused by properties, and run coroutines or wait on conditions
 * by turning nested event loops. Work that must wait until a scene is laid out is kept in child
 * objects of a widget, tagged by object name, and later found and run from the root. PopupPicture
 * freezes a popup into a pixmap so it can be placed inside a scene, and Gallery lays widgets out
 * under captions in rows, blocks and tables.
 */
#include "Scenes.h"

#include "ui/components/Text.h"
#include "ui/style/QuickStyle.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace vantermoor::ui;

namespace screenshots {

// A function-local static is initialised on first use, so registrations from other files' global
// constructors find the list ready whatever order those globals start in.
QList<Scene> &scenes() {
    static QList<Scene> all;
    return all;
}

// Only the width is given, so the height is left to the Scene's default.
SceneRegistration::SceneRegistration(const QString &name, int width, std::function<QWidget *()> build) {
    scenes().append({name, width, std::move(build)});
}

// The fixed-size form passes the height as the fourth field as well.
SceneRegistration::SceneRegistration(const QString &name, QSize size, std::function<QWidget *()> build) {
    scenes().append({name, size.width(), std::move(build), size.height()});
}

QWidget *hovered(QWidget *widget) {
    // Only a property is set; the widget's real hover state is untouched, and the same widget
    // comes back so the call can wrap it inline.
    widget->setProperty("screenshotHovered", true);
    return widget;
}

QAbstractButton *pressed(QAbstractButton *button) {
    button->setProperty("screenshotPressed", true);
    return button;
}

QWidget *disabled(QWidget *widget) {
    // Unlike the other markers, this changes the widget's real state.
    widget->setEnabled(false);
    return widget;
}

QWidget *keyboardFocused(QWidget *widget) {
    widget->setProperty("screenshotKeyboardFocused", true);
    return widget;
}

namespace {

// A step to run before drawing, held by the widget it concerns.
class StepBeforeDrawing : public QObject {
public:
    // Parenting to the owner ties the step's life to that widget and lets findChildren reach it;
    // the object name carries the kind.
    StepBeforeDrawing(QWidget *owner, const QString &kind, std::function<void()> step) : QObject(owner), m_step(std::move(step)) {
        setObjectName(kind);
    }
    void run() const { m_step(); }

private:
    std::function<void()> m_step;
};

const QString kBeforeDrawing = QStringLiteral("screenshotStepBeforeDrawing");
const QString kLast = QStringLiteral("screenshotLastStep");

// findChildren searches all descendants by object name, so steps anywhere under the root run, in
// the order it returns them. The result says whether any were found.
bool runSteps(QWidget *root, const QString &kind) {
    const QList<QObject *> steps = root->findChildren<QObject *>(kind);
    for (const QObject *child : steps) {
        if (const auto *step = dynamic_cast<const StepBeforeDrawing *>(child)) step->run();
    }
    return !steps.isEmpty();
}

// Any exception is swallowed, so the flag is set and the loop is told to quit however the task
// ends.
QCoro::Task<> signalWhenDone(QCoro::Task<> task, bool *done, QEventLoop *loop) {
    try {
        co_await task;
    } catch (...) {
    }
    *done = true;
    loop->quit();
}

} // namespace

// If the task finishes before this coroutine first suspends, done is already true and no loop
// runs; otherwise the loop spins until the task ends or for at most 20000 ms.
void runToEnd(QCoro::Task<> task) {
    bool done = false;
    QEventLoop loop;
    QCoro::Task<> waiting = signalWhenDone(std::move(task), &done, &loop);
    if (!done) {
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// At most 2000 turns of 10 ms, about 20 seconds, after which it returns whether or not the
// condition has become true.
void spinUntil(const std::function<bool()> &ready) {
    for (int turn = 0; turn < 2000 && !ready(); ++turn) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// The step belongs to its owner and is deleted with it, so nothing is returned.
void beforeDrawing(QWidget *owner, std::function<void()> step) { new StepBeforeDrawing(owner, kBeforeDrawing, std::move(step)); }

void runStepsBeforeDrawing(QWidget *root) { runSteps(root, kBeforeDrawing); }

void lastStep(QWidget *owner, std::function<void()> step) { new StepBeforeDrawing(owner, kLast, std::move(step)); }

// Returns true when there was at least one last step to run, even if it did nothing.
bool runLastSteps(QWidget *root) { return runSteps(root, kLast); }

// The popup is drawn into a pixmap twice its size at device pixel ratio 2, so 200 × 100 gives 400
// × 200 pixels. The transparent fill and DrawChildren without the window background leave the
// shadow margins see-through.
PopupPicture::PopupPicture(QWidget *popup) {
    popup->ensurePolished();
    popup->adjustSize();
    m_picture = QPixmap(popup->size() * 2);
    m_picture.setDevicePixelRatio(2);
    m_picture.fill(Qt::transparent);
    popup->render(&m_picture, QPoint(), QRegion(), QWidget::DrawChildren);
    setFixedSize(popup->size());
    // Clicks pass through the picture to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PopupPicture::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

namespace {

// A caption is small secondary demi-bold text with 6 of room above it.
QLabel *caption(const QString &text) {
    QLabel *label = makeText(text, QuickStyle::font(11, QFont::DemiBold), Tone::secondary);
    label->setContentsMargins(0, 6, 0, 0);
    return label;
}

} // namespace

Gallery::Gallery() {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(20, 16, 20, 20);
    m_column->setSpacing(8);
}

void Gallery::addRow(const QString &title, std::initializer_list<QWidget *> widgets) { addRow(title, QList<QWidget *>(widgets)); }

// The stretch at the end keeps the row's widgets packed to the left.
void Gallery::addRow(const QString &title, const QList<QWidget *> &widgets) {
    m_column->addWidget(caption(title));
    auto *row = new QHBoxLayout();
    row->setSpacing(12);
    for (QWidget *widget : widgets) row->addWidget(widget, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_column->addLayout(row);
}

void Gallery::addBlock(const QString &title, QWidget *widget) {
    m_column->addWidget(caption(title));
    m_column->addWidget(widget);
}

// Headings sit in row 0 shifted one column right, leaving column 0 for row headings. The stretch
// after the last column keeps the table packed left, and a row with fewer widgets than columns
// leaves the remaining cells empty.
void Gallery::addTable(const QString &title, const QStringList &columns, const QList<std::pair<QString, QList<QWidget *>>> &rows) {
    m_column->addWidget(caption(title));
    auto *grid = new QGridLayout();
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    for (qsizetype column = 0; column < columns.size(); ++column) {
        grid->addWidget(makeText(columns[column], QuickStyle::font(10), Tone::secondary), 0, int(column) + 1, Qt::AlignLeft);
    }
    int line = 1;
    for (const auto &[heading, widgets] : rows) {
        grid->addWidget(makeText(heading, QuickStyle::font(10), Tone::secondary), line, 0, Qt::AlignLeft | Qt::AlignVCenter);
        for (qsizetype column = 0; column < widgets.size(); ++column) grid->addWidget(widgets[column], line, int(column) + 1, Qt::AlignLeft | Qt::AlignVCenter);
        ++line;
    }
    grid->setColumnStretch(int(columns.size()) + 1, 1);
    m_column->addLayout(grid);
}

} // namespace screenshots
