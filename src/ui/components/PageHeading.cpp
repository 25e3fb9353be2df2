/*
 * Builds a page header row: a badge whose symbol is looked up from the title, then a vertically
 * centred column with the title above a wrapping detail, then a strip of action widgets. The
 * column takes all spare width, and the strip stays hidden until it holds a widget.
 */
#include "ui/components/PageHeading.h"

#include "ui/components/SymbolBadge.h"
#include "ui/components/Text.h"
#include "ui/style/ButtonStyles.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vantermoor::ui {

QString PageHeading::badgeSymbol(const QString &title) {
    // Titles must match exactly. Any other title, including an empty one, falls back to the info
    // symbol.
    static const QList<std::pair<QString, QString>> badges = {
        {QStringLiteral("按钮管理"), QStringLiteral("slider.horizontal.3")},
        {QStringLiteral("青禾场景"), QStringLiteral("bolt")},
        {QStringLiteral("快捷键"), QStringLiteral("keyboard")},
        {QStringLiteral("通用与外观"), QStringLiteral("paintbrush.pointed")},
        {QStringLiteral("权限与兼容"), QStringLiteral("checkmark.shield")},
    };
    for (const auto &[pageTitle, symbol] : badges) {
        if (pageTitle == title) return symbol;
    }
    return QStringLiteral("info.circle");
}

PageHeading::PageHeading(const QString &title, const QString &detail, const QList<QWidget *> &actions, QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 2);
    row->setSpacing(12);

    m_badge = new SymbolBadge(badgeSymbol(title), false, 40);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout();
    column->setSpacing(6);
    m_title = makeText(title, QuickStyle::title());
    m_detail = makeText(detail, QuickStyle::font(12), Tone::secondary, TextOption::wraps);
    column->addWidget(m_title);
    column->addWidget(m_detail);
    centreVertically(column);
    row->addLayout(column, 1);

    m_actions = new QWidget();
    m_actionsLayout = new QHBoxLayout(m_actions);
    m_actionsLayout->setContentsMargins(0, 0, 0, 0);
    m_actionsLayout->setSpacing(8);
    setControlSize(m_actions, ControlSize::regular);
    row->addWidget(m_actions, 0, Qt::AlignVCenter);
    // An empty strip is hidden, so the row leaves no spacing before it.
    m_actions->setVisible(!actions.isEmpty());
    for (QWidget *action : actions) addAction(action);
}

void PageHeading::addAction(QWidget *action) {
    m_actionsLayout->addWidget(action);
    // Every added widget is styled the same way and reveals the strip, so actions added after
    // construction appear as well.
    RoundedActionButtonStyle::applyToButtons(action, false);
    m_actions->setVisible(true);
}

} // namespace vantermoor::ui
