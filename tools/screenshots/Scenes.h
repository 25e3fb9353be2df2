#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>

class QAbstractButton;
class QGridLayout;
class QVBoxLayout;

// The scenes the screenshot renderer draws. A scene builds one widget (a gallery of components in
// their states, a window, a sheet); the renderer draws it in the light and the dark appearance.
namespace screenshots {

struct Scene {
    QString name;
    // The width the scene is laid out at; its height follows its content unless it has one.
    int width;
    std::function<QWidget *()> build;
    // A fixed height (a window's); 0: as tall as the content needs.
    int height = 0;
};

QList<Scene> &scenes();

// Registers a scene at start-up: `static const SceneRegistration scene{"name", 480, [] { ... }};`
struct SceneRegistration {
    SceneRegistration(const QString &name, int width, std::function<QWidget *()> build);
    // A scene of a fixed size: a window at the size it opens with.
    SceneRegistration(const QString &name, QSize size, std::function<QWidget *()> build);
};

// Shows a widget as the pointer being over it.
QWidget *hovered(QWidget *widget);
// Shows a button as held down.
QAbstractButton *pressed(QAbstractButton *button);
QWidget *disabled(QWidget *widget);
// Shows a control as the keyboard's focus: with its focus ring. Several controls of one scene can
// show it at once.
QWidget *keyboardFocused(QWidget *widget);
// Runs `step` once the scene is laid out at its size, just before it is drawn (to scroll a view,
// say, which needs the final layout).
void beforeDrawing(QWidget *owner, std::function<void()> step);
// Runs the steps `beforeDrawing` registered inside `root`.
void runStepsBeforeDrawing(QWidget *root);
// Runs `step` last, once the scene is laid out and in its states: a step that starts an operation
// (an eject, a write held by the scene's settings) to draw the scene while it is in flight. After
// it the renderer only lays the scene out again; nothing else it queued runs before the drawing.
void lastStep(QWidget *owner, std::function<void()> step);
// Runs the steps `lastStep` registered inside `root`; false when there were none.
bool runLastSteps(QWidget *root);

// Runs a model operation to its end while a scene is built (at most 20 seconds of the simulated
// tools' work).
void runToEnd(QCoro::Task<> task);
// Lets queued work (a task the model queued) run until `ready` holds (at most 20 seconds).
void spinUntil(const std::function<bool()> &ready);

// A picture of a pop-up window (a menu, a tool tip, a popover) as it shows, drawn sharp at twice the
// point size, with its transparent room and shadow.
class PopupPicture : public QWidget {
public:
    explicit PopupPicture(QWidget *popup);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
};

// A gallery: a column of captioned sections on the window background, 20 pt from its edges.
class Gallery : public QWidget {
public:
    Gallery();

    // Adds a caption and, under it, the widgets in a row (left-aligned).
    void addRow(const QString &caption, std::initializer_list<QWidget *> widgets);
    void addRow(const QString &caption, const QList<QWidget *> &widgets);
    // Adds a caption and one widget at full width.
    void addBlock(const QString &caption, QWidget *widget);
    // Adds a table: a caption, column headings and rows of widgets, each row led by its heading.
    void addTable(const QString &caption, const QStringList &columns, const QList<std::pair<QString, QList<QWidget *>>> &rows);

private:
    QVBoxLayout *m_column;
};

} // namespace screenshots
