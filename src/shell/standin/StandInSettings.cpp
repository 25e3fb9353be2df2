/*
 * Builds the settings window's content from two lists of pages. A fixed 220-wide sidebar holds one
 * button per page, and each button asks the model to set its page. A detail column holds the page
 * heading above a stretch and the feedback bar. On every pageChanged the heading is replaced, and
 * the title is reported through updateWindowTitle while visible or on show. m_pages collects both
 * lists in sidebar order for pageTitle's lookup.
 */
#include "shell/standin/StandInSettings.h"

#include "app/model/AppModel.h"
#include "ui/components/FeedbackBar.h"
#include "ui/components/SheetPresenter.h"
#include "ui/components/PageHeading.h"
#include "ui/components/Text.h"
#include "ui/style/ButtonStyles.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantermoor::standin {

using namespace vantermoor::ui;

namespace {

// The sidebar's background: a shade apart from the page's.
class Sidebar final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // A 4% tint of the primary colour, with a one-pixel separator down the right edge.
        painter.fillRect(rect(), QuickStyle::withOpacity(QuickStyle::primary(palette()), 0.04));
        painter.fillRect(QRect(width() - 1, 0, 1, height()), QuickStyle::separator(palette()));
    }
};

} // namespace

StandInSettings::StandInSettings(AppModel &model, std::vector<SettingsPage> workspace, std::vector<SettingsPage> settings, QWidget *parent)
    : QWidget(parent), m_model(model), m_presenter(new SheetPresenter(model, *this, QStringLiteral("settings"), makeRouteSheet)) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *sidebar = new Sidebar();
    sidebar->setFixedWidth(220);
    auto *list = new QVBoxLayout(sidebar);
    list->setContentsMargins(12, 40, 12, 16);
    list->setSpacing(2);
    // Each page's id is copied into its button's handler. The page itself is appended to m_pages,
    // so a duplicate id across the two lists resolves to the first one.
    const auto addGroup = [&](const QString &name, const std::vector<SettingsPage> &pages) {
        list->addWidget(makeText(name, QuickStyle::font(11, QFont::DemiBold), Tone::secondary));
        for (const SettingsPage &page : pages) {
            auto *entry = new QPushButton(symbolIcon(page.symbol, QuickStyle::accent(palette())), page.title);
            QuietButtonStyle::apply(entry);
            entry->setMinimumHeight(30);
            connect(entry, &QAbstractButton::clicked, this, [this, id = page.id] { m_model.setPage(id); });
            list->addWidget(entry);
            m_pages.push_back(page);
        }
        list->addSpacing(12);
    };
    addGroup(QStringLiteral("工作区"), workspace);
    addGroup(QStringLiteral("设置"), settings);
    list->addStretch();
    row->addWidget(sidebar);

    m_detail = new QWidget();
    auto *detail = new QVBoxLayout(m_detail);
    // The 40 top margin matches the sidebar's, so the heading lines up with the first group title.
    detail->setContentsMargins(24, 40, 24, 0);
    detail->setSpacing(24);
    // The heading is inserted above this stretch at index 0, which keeps the feedback bar at the
    // bottom.
    detail->addStretch();
    detail->addWidget(new FeedbackBar(model));
    row->addWidget(m_detail, 1);

    connect(&model, &AppModel::pageChanged, this, &StandInSettings::pageChanged);
    // This first call builds the heading. It reports no title because the widget is not visible
    // yet; showEvent does that.
    pageChanged();
}

QString StandInSettings::pageTitle() const {
    for (const SettingsPage &page : m_pages) {
        if (page.id == m_model.page()) return page.title;
    }
    // Any page id found in neither list falls back to this title.
    return QStringLiteral("按钮管理");
}

void StandInSettings::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_model.updateWindowTitle) m_model.updateWindowTitle(pageTitle());
}

void StandInSettings::pageChanged() {
    auto *detail = static_cast<QVBoxLayout *>(m_detail->layout());
    // The old heading stays in the layout until the event loop deletes it. The new one is inserted
    // at index 0, above it.
    if (m_heading) m_heading->deleteLater();
    m_heading = new PageHeading(pageTitle(), QStringLiteral("这一页即将完成。"));
    // A Maximum vertical policy stops the heading from claiming the stretch's space.
    m_heading->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    detail->insertWidget(0, m_heading);
    if (isVisible() && m_model.updateWindowTitle) m_model.updateWindowTitle(pageTitle());
}

} // namespace vantermoor::standin
