#pragma once

#include <QList>
#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace vantermoor::ui {

// The column every settings page is: leading-aligned, its blocks 24 pt apart, without margins of
// its own (the settings root pads the page and limits its width). Pages add their blocks to it.
QVBoxLayout *pageColumn(QWidget *page);

// The title of a section of a page: the system font 13 pt semibold.
QLabel *sectionTitle(const QString &title);

// A section of a page: its title over its content, 10 pt apart, leading-aligned.
QWidget *pageSection(const QString &title, const QList<QWidget *> &content);

} // namespace vantermoor::ui
