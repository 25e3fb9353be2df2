#pragma once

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
    // The width the scene is laid out at; its height follows its content.
    int width;
    std::function<QWidget *()> build;
};

QList<Scene> &scenes();

// Registers a scene at start-up: `static const SceneRegistration scene{"name", 480, [] { ... }};`
struct SceneRegistration {
    SceneRegistration(const QString &name, int width, std::function<QWidget *()> build);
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
