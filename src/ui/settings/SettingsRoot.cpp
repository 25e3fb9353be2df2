#include "ui/settings/SettingsRoot.h"

#include "app/model/AppModel.h"
#include "ui/components/FeedbackBar.h"
#include "ui/components/KeyboardRound.h"
#include "ui/components/OverlayScrollArea.h"
#include "ui/settings/SettingsSidebar.h"
#include "ui/style/ButtonStyles.h"
#include "ui/style/QuickStyle.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace vantermoor::ui {

// Lays the page out in a block padded on every side and at most so wide (the padding included),
// centred across the width and at the top; the page is as tall as it needs at the block's width.
class SettingsRoot::PageLayout : public QLayout {
public:
    PageLayout(QWidget *parent, int padding) : QLayout(parent), m_padding(padding) { setContentsMargins(0, 0, 0, 0); }
    ~PageLayout() override { delete m_item; }

    void setMaximumBlockWidth(int width) {
        m_maximum = width;
        invalidate();
    }

    void addItem(QLayoutItem *item) override {
        delete m_item;
        m_item = item;
        invalidate();
    }
    int count() const override { return m_item ? 1 : 0; }
    QLayoutItem *itemAt(int index) const override { return index == 0 ? m_item : nullptr; }
    QLayoutItem *takeAt(int index) override {
        if (index != 0 || !m_item) return nullptr;
        QLayoutItem *item = std::exchange(m_item, nullptr);
        invalidate();
        return item;
    }

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return m_item ? pageHeight(innerWidth(width)) + 2 * m_padding : 0; }
    QSize sizeHint() const override { return QSize(m_maximum, heightForWidth(m_maximum)); }
    QSize minimumSize() const override {
        // The height follows the width; only the width has a floor.
        return QSize((m_item ? m_item->minimumSize().width() : 0) + 2 * m_padding, 0);
    }

    void setGeometry(const QRect &rect) override {
        QLayout::setGeometry(rect);
        if (!m_item) return;
        const int block = std::min(rect.width(), m_maximum);
        const int inner = innerWidth(rect.width());
        m_item->setGeometry(QRect(rect.left() + (rect.width() - block) / 2 + m_padding, rect.top() + m_padding, inner, pageHeight(inner)));
    }

private:
    int innerWidth(int width) const { return std::max(0, std::min(width, m_maximum) - 2 * m_padding); }
    // What the page asks for at that width (its minimum would be its height at its narrowest).
    int pageHeight(int inner) const {
        if (m_item->hasHeightForWidth()) return m_item->heightForWidth(inner);
        return std::max(m_item->sizeHint().height(), m_item->minimumSize().height());
    }

    int m_padding;
    int m_maximum = 920;
    QLayoutItem *m_item = nullptr;
};

namespace {

// The hairline between the sidebar and the detail area.
class SidebarEdge : public QWidget {
public:
    SidebarEdge() { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), QuickStyle::separator(palette()));
    }
};

} // namespace

SettingsRoot::SettingsRoot(AppModel &model, std::vector<SettingsPage> workspace, std::vector<SettingsPage> settings, SheetFactory sheets,
                           QWidget *parent)
    : QWidget(parent), m_model(model), m_workspace(std::move(workspace)), m_settings(std::move(settings)) {
    setMinimumSize(minimumWidth, minimumHeight);
    setFont(QuickStyle::font(13));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_sidebar = new SettingsSidebar(model, m_workspace, m_settings);
    row->addWidget(m_sidebar);
    row->addWidget(new SidebarEdge());

    auto *detail = new QVBoxLayout();
    detail->setSpacing(0);
    m_scroll = new OverlayScrollArea();
    // The window sets the detail area's size; a page never measured whole for it.
    m_scroll->setSizeHintFromContent(false);
    m_frame = new QWidget();
    m_frame->setAutoFillBackground(false);
    m_pageLayout = new PageLayout(m_frame, pagePadding);
    m_scroll->setWidget(m_frame);
    detail->addWidget(m_scroll, 1);
    m_feedback = new FeedbackBar(model);
    detail->addWidget(m_feedback);
    row->addLayout(detail, 1);

    // Buttons nobody styled, on every page and in every row made later, take the plain style.
    RoundedActionButtonStyle::keepOfferingToButtons(this, false);
    m_presenter = new SheetPresenter(model, *this, QStringLiteral("settings"), std::move(sheets));

    connect(m_sidebar->list(), &SettingsPageList::pageChosen, this, &SettingsRoot::choosePage);
    // Nothing changes; the page's row comes back.
    connect(m_sidebar->list(), &SettingsPageList::deselected, this, [this] { m_sidebar->list()->showPage(m_model.page()); });
    connect(&model, &AppModel::pageChanged, this, &SettingsRoot::followPage);
    followPage();
}

QString SettingsRoot::title() const {
    for (const auto *pages : {&m_workspace, &m_settings}) {
        for (const SettingsPage &page : *pages) {
            if (page.id == m_model.page()) return page.title;
        }
    }
    return QStringLiteral("按钮管理");
}

void SettingsRoot::choosePage(const QString &id) {
    m_model.setPage(id);
    m_model.setQuery(QString());
    m_model.setCategory(QStringLiteral("全部"));
}

void SettingsRoot::followPage() {
    const QString &id = m_model.page();
    m_sidebar->list()->showPage(id);
    if (m_page && id == m_pageID) return;
    const bool changed = static_cast<bool>(m_page);
    if (QLayoutItem *item = m_pageLayout->takeAt(0)) delete item;
    if (m_page) {
        // Its own signal may be on the stack (a page's control navigated elsewhere).
        m_page->hide();
        m_page->deleteLater();
    }
    m_pageID = id;
    m_page = makeSettingsPage(m_model, id);
    m_pageLayout->setMaximumBlockWidth(settingsPageMaximumWidth(id));
    m_pageLayout->addWidget(m_page);
    m_scroll->verticalScrollBar()->setValue(0);
    if (changed) reportTitle();
}

void SettingsRoot::reportTitle() {
    if (m_model.updateWindowTitle) m_model.updateWindowTitle(title());
}

void SettingsRoot::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Once as the root comes on screen; the window system's own report of it adds nothing.
    if (event->spontaneous()) return;
    reportTitle();
    // The page list takes the keyboard's focus when nothing in the window has it.
    if (!window()->focusWidget()) m_sidebar->list()->setFocus(Qt::OtherFocusReason);
}

bool SettingsRoot::focusNextPrevChild(bool next) {
    // Pages are made when first chosen, and they make parts of themselves again as the model
    // changes (the favourites, the shortcut rows, the scene cards).
    orderKeyboardRound(*this);
    return QWidget::focusNextPrevChild(next);
}

void SettingsRoot::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), QuickStyle::canvas(palette()));
}

} // namespace vantermoor::ui
