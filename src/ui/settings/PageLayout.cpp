/*
 * Shared layout helpers for settings pages: pageColumn installs a margin-free column with 24
 * between blocks on the page, and pageSection builds a new widget holding a sectionTitle label
 * over the given widgets, 10 apart.
 */
#include "ui/settings/PageLayout.h"

#include "ui/components/Text.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vantermoor::ui {

QVBoxLayout *pageColumn(QWidget *page) {
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    return column;
}

QLabel *sectionTitle(const QString &title) { return makeText(title, QuickStyle::font(13, QFont::DemiBold)); }

QWidget *pageSection(const QString &title, const QList<QWidget *> &content) {
    auto *section = new QWidget();
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(sectionTitle(title));
    // Content is added in list order, and an empty list gives a section with only its title.
    for (QWidget *widget : content) column->addWidget(widget);
    return section;
}

} // namespace vantermoor::ui
