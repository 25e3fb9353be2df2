#pragma once

#include <QList>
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
