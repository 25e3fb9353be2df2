/*
 * Builds the general settings page and its appearance cards. Every choice goes through
 * changePreferences, which copies the model's preferences, edits the copy and hands it back with
 * setPreferences. The model's preferencesAssigned signal then drives preferencesAssigned, which
 * sets every card, chip and the music menu from the stored values. The login switch takes another
 * path: toggles go to askLogin, and the switch reads loginEnabled back. AppearanceCard paints its
 * own background, state wash and border, and its child widgets let clicks through to it.
 */
#include "ui/settings/PreferencesView.h"

#include "app/model/AppModel.h"
#include "ui/components/ChoiceChip.h"
#include "ui/components/PageHeading.h"
#include "ui/components/RowDivider.h"
#include "ui/components/SelectionMenu.h"
#include "ui/components/SettingRow.h"
#include "ui/components/SettingsGroup.h"
#include "ui/components/Surface.h"
#include "ui/components/Switch.h"
#include "ui/components/SymbolBadge.h"
#include "ui/components/SymbolImage.h"
#include "ui/components/Text.h"
#include "ui/settings/PageLayout.h"
#include "ui/style/FocusRing.h"
#include "ui/style/Shapes.h"
#include "ui/style/Symbols.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace vantermoor::ui {

namespace {

// These are the identifiers stored in Preferences::musicApp; musicLabel compares only against
// kSpotify.
const QString kSpotify = QStringLiteral("com.spotify.client");
const QString kAppleMusic = QStringLiteral("com.apple.Music");

// A row of controls for a row's trailing end, `spacing` apart and centred vertically.
QWidget *controlRow(const QList<QWidget *> &controls, int spacing) {
    auto *row = new QWidget();
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *control : controls) layout->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

// MARK: AppearanceCard

AppearanceCard::AppearanceCard(QString value, QWidget *parent) : ChoiceButton(parent), m_value(std::move(value)) {
    // The text is set before the layout is built, because the accessible name and the label below
    // both copy text().
    setText(title(m_value));
    setAccessibleName(text());
    // The fixed height and expanding width let the page's three cards, each added with stretch 1,
    // share the row's width equally while all stay cardHeight tall.
    setFixedHeight(cardHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    FocusRing::attach(this, Surface::radius);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(10);
    m_badge = new SymbolBadge(symbol(m_value), false, 32);
    QLabel *label = makeText(text(), QuickStyle::font(12, QFont::Medium));
    m_mark = new SymbolImage(QStringLiteral("circle"), 13, Tone::secondary, 0.45);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    row->addWidget(label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    // The whole card takes the click.
    for (QWidget *child : {static_cast<QWidget *>(m_badge), static_cast<QWidget *>(label), static_cast<QWidget *>(m_mark)}) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

QString AppearanceCard::title(const QString &value) {
    if (value == QLatin1String("light")) return QStringLiteral("浅色");
    if (value == QLatin1String("dark")) return QStringLiteral("深色");
    return QStringLiteral("跟随系统");
}

QString AppearanceCard::symbol(const QString &value) {
    if (value == QLatin1String("light")) return QStringLiteral("sun.max");
    if (value == QLatin1String("dark")) return QStringLiteral("moon");
    return QStringLiteral("display");
}

// setChecked alone would not change the badge or the mark. This keeps all three in step and
// repaints, because paintEvent reads the checked state.
void AppearanceCard::setSelected(bool selected) {
    setChecked(selected);
    m_badge->setActive(selected);
    m_mark->setSymbol(selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"));
    m_mark->setTone(selected ? Tone::accent : Tone::secondary, selected ? 1.0 : 0.45);
    update();
}

// The width comes from the layout's contents; the height is pinned to cardHeight so that both
// hints agree with setFixedHeight.
QSize AppearanceCard::sizeHint() const { return QSize(layout()->sizeHint().width(), cardHeight); }

QSize AppearanceCard::minimumSizeHint() const { return QSize(layout()->minimumSize().width(), cardHeight); }

void AppearanceCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRectF card = rect();
    // Painting goes background, then the wash for the current button state, then the border, so
    // the border always lies over the wash.
    const bool selected = isSelected();
    Surface::paintBackground(painter, card, palette(), selected);
    // The quiet style's wash, in the card's own corners so it never shows outside them.
    const QColor wash = QuietButtonStyle::wash(palette(), state());
    if (wash.alpha() > 0) fillRounded(painter, card, Surface::radius, wash);
    Surface::paintBorder(painter, card, palette(), selected);
}

// MARK: PreferencesView

PreferencesView::PreferencesView(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model) {
    QVBoxLayout *column = pageColumn(this);
    column->addWidget(new PageHeading(QStringLiteral("通用与外观"), QStringLiteral("让青禾小舟适合你的使用习惯。")));

    auto *cards = new QWidget();
    auto *cardRow = new QHBoxLayout(cards);
    cardRow->setContentsMargins(0, 0, 0, 0);
    cardRow->setSpacing(10);
    for (const QString &value : {QStringLiteral("light"), QStringLiteral("dark"), QStringLiteral("system")}) {
        auto *card = new AppearanceCard(value);
        // value is captured by copy in the outer lambda. The inner lambda captures by reference,
        // which holds because changePreferences calls it before returning.
        connect(card, &AppearanceCard::clicked, this, [this, value] { changePreferences([&](Preferences &p) { p.appearance = value; }); });
        cardRow->addWidget(card, 1);
        m_cards << card;
    }
    column->addWidget(pageSection(QStringLiteral("外观"), {cards}));

    m_grid = new ChoiceChip(QStringLiteral("卡片"), QStringLiteral("square.grid.2x2"), false);
    m_list = new ChoiceChip(QStringLiteral("列表"), QStringLiteral("list.bullet"), false);
    connect(m_grid, &ChoiceChip::clicked, this, [this] { changePreferences([](Preferences &p) { p.layout = QStringLiteral("grid"); }); });
    connect(m_list, &ChoiceChip::clicked, this, [this] { changePreferences([](Preferences &p) { p.layout = QStringLiteral("list"); }); });
    column->addWidget(pageSection(QStringLiteral("快捷面板"),
                                  {new SettingsGroup({new SettingRow(QStringLiteral("按钮布局"), QStringLiteral("同时应用到常用按钮管理与快捷面板"),
                                                                     controlRow({m_grid, m_list}, 6))})}));

    m_login = new Switch(QStringLiteral("登录时启动"));
    connect(m_login, &Switch::toggleRequested, this, &PreferencesView::askLogin);
    m_music = new SelectionMenu(QStringLiteral("音乐应用"), QString());
    m_music->setFixedWidth(140);
    m_music->addOption(QStringLiteral("Apple Music"), kAppleMusic);
    m_music->addOption(QStringLiteral("Spotify"), kSpotify);
    // The chosen value is stored as a string; the menu's label and selection are then reset from
    // the stored value by preferencesAssigned, not by this handler.
    connect(m_music, &SelectionMenu::selectionChanged, this, [this](const QVariant &value) {
        changePreferences([&](Preferences &p) { p.musicApp = value.toString(); });
    });
    m_keys = new QPushButton(QStringLiteral("设置…"));
    // Only the page changes: the library's search and category stay as they were. The root
    // replaces this page in answer, deleting it once this click has been handled.
    connect(m_keys, &QPushButton::clicked, this, [this] { m_model.setPage(QStringLiteral("keys")); });
    column->addWidget(pageSection(
        QStringLiteral("日常使用"),
        {new SettingsGroup({
            new SettingRow(QStringLiteral("登录时启动"), QStringLiteral("登录 Mac 后在菜单栏中运行"), m_login),
            new SettingRow(QStringLiteral("音乐控制"), QStringLiteral("播放 / 暂停按钮控制的应用"), m_music),
            new SettingRow(QStringLiteral("快捷键"), QStringLiteral("呼出面板，或直接执行常用按钮"), m_keys),
        })}));

    m_quit = new QPushButton(QStringLiteral("退出青禾小舟"));
    m_quit->setIcon(symbolIcon(QStringLiteral("power")));
    // The glyph side for 12 pt is rounded up to whole pixels; a side of 14.2, for example, gives a
    // 15 by 15 icon.
    const int glyph = static_cast<int>(std::ceil(symbolSide(12)));
    m_quit->setIconSize(QSize(glyph, glyph));
    m_quit->setToolTip(QStringLiteral("退出青禾小舟（⌘Q）"));
    RoundedActionButtonStyle::apply(m_quit, false);
    // The application's quit request; the application answers it with its orderly quit.
    connect(m_quit, &QPushButton::clicked, this, [] { QCoreApplication::quit(); });
    auto *quitRow = new QHBoxLayout();
    quitRow->setContentsMargins(0, 2, 0, 0);
    // The leading stretch pushes the quit button to the trailing edge, and the top margin adds 2
    // above it.
    quitRow->addStretch(1);
    quitRow->addWidget(m_quit);
    column->addLayout(quitRow);
    column->addStretch(1);

    // The controls are filled from the model before the signals are connected, so the page is
    // correct from its first showing, without waiting for a change.
    preferencesAssigned();
    m_login->setOn(m_model.loginEnabled());
    connect(&m_model, &AppModel::preferencesAssigned, this, &PreferencesView::preferencesAssigned);
    connect(&m_model, &AppModel::loginEnabledChanged, this, [this] { m_login->setOn(m_model.loginEnabled()); });
}

// Any value other than kSpotify, including an empty one, gets the other option's label.
QString PreferencesView::musicLabel(const QString &musicApp) {
    return musicApp == kSpotify ? QStringLiteral("Spotify") : QStringLiteral("Apple Music");
}

// Each edit works on a full copy, so the model always receives a whole Preferences value. For
// example, the list chip sets only layout and passes every other field through unchanged.
template <typename Change>
void PreferencesView::changePreferences(Change change) {
    Preferences preferences = m_model.preferences();
    change(preferences);
    m_model.setPreferences(std::move(preferences));
}

void PreferencesView::preferencesAssigned() {
    const Preferences &preferences = m_model.preferences();
    // A card is selected only when its value equals the stored appearance exactly, so an unknown
    // stored value leaves all three cards unselected.
    for (AppearanceCard *card : std::as_const(m_cards)) card->setSelected(preferences.appearance == card->value());
    // Likewise, a stored layout other than "grid" or "list" selects neither chip.
    m_grid->setSelected(preferences.layout == QLatin1String("grid"));
    m_list->setSelected(preferences.layout == QLatin1String("list"));
    // Both the label and the selection are set. The label goes through musicLabel, so an unknown
    // identifier still shows a name.
    m_music->setValueLabel(musicLabel(preferences.musicApp));
    m_music->setSelection(preferences.musicApp);
}

void PreferencesView::askLogin(bool wanted) {
    m_model.setLogin(wanted);
    // The model publishes what the system answered; read it again all the same, so the switch
    // never keeps a position the system did not confirm.
    m_login->setOn(m_model.loginEnabled());
}

} // namespace vantermoor::ui
