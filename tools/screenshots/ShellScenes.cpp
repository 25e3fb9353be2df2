// The application's status item: its button on the simulated Mac's menu bar, light or dark as the
// system appearance is, and the menu a right click on it pops up.

#include "Scenes.h"
#include "SimulatedMac.h"

#include "platform/sim/SimHost.h"
#include "platform/sim/SimStatusBar.h"
#include "shell/AppDelegate.h"
#include "ui/style/QuickStyle.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPainter>

using namespace vantermoor;
using namespace vantermoor::ui;

namespace screenshots {

namespace {

// The simulated Mac takes the appearance being drawn, so that its menu bar and the application's
// menus follow it; whether that appearance is dark.
bool takeDrawnAppearance(platform::sim::SimHost &host) {
    const bool dark = QuickStyle::appearance(QApplication::palette()) == Appearance::dark;
    host.setPreference(platform::kAnyApplicationDomain, QStringLiteral("AppleInterfaceStyle"),
                       dark ? std::optional(platform::PreferenceValue::string(QStringLiteral("Dark"))) : std::nullopt);
    return dark;
}

// The pictures of the status buttons and the status menu, with the items and the delegate they
// were taken from.
class StatusStage : public Gallery {
public:
    explicit StatusStage(SimulatedMac &mac) : m_host(mac.host()) {
        // The menu bar and the menu in the appearance being drawn.
        takeDrawnAppearance(m_host);
        m_delegate = std::make_unique<AppDelegate>(m_host, AppDelegateOptions{});

        const QImage product = AppDelegate::statusImage(m_host.bundle());
        QFile::remove(m_host.folder() + QStringLiteral("/bundle/Contents/Resources/StatusIcon.svg"));
        const QImage symbol = AppDelegate::statusImage(m_host.bundle());
        addItem(product, {});
        addItem(product, {});
        addItem(symbol, {});
        addItem({}, QStringLiteral("验"));
        m_host.mirrorStatusItems();
        QList<QWidget *> buttons;
        for (int index = 0; index < int(m_items.size()); ++index) {
            QWidget *button = mirror(index);
            if (!button) continue;
            // The second shows the pointer over it.
            if (index == 1) button->setAttribute(Qt::WA_UnderMouse);
            buttons << new PopupPicture(button);
        }
        addRow(QStringLiteral("status button: the product's image, under the pointer, the symbol without it, an acceptance-test bundle's"),
               buttons);

        auto *menu = new QMenu(this);
        m_delegate->fillStatusMenu(*menu);
        addRow(QStringLiteral("status menu (right click)"), {new PopupPicture(menu)});
    }

private:
    void addItem(const QImage &image, const QString &title) {
        auto item = m_host.statusBar().addItem(platform::statusitem::kSquareLength);
        item->setAccessibilityIdentifier(name(m_items.size()));
        if (!image.isNull()) item->setImage(image, true);
        item->setTitle(title);
        m_items.push_back(std::move(item));
    }

    // Unique to the stage: the buttons of a stage drawn before may not have gone yet.
    QString name(std::size_t index) const { return QStringLiteral("screenshot-status-%1-%2").arg(m_stage).arg(index); }

    QWidget *mirror(int index) const {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == name(std::size_t(index))) return window;
        }
        return nullptr;
    }

    inline static int s_stages = 0;
    const int m_stage = s_stages++;
    platform::sim::SimHost &m_host;
    std::unique_ptr<AppDelegate> m_delegate;
    std::vector<std::unique_ptr<platform::StatusItem>> m_items;
};

// The right end of the menu bar with a status button in it and the button's menu dropped from it,
// placed where the simulated Mac places it.
class MenuBarDrop : public QWidget {
public:
    MenuBarDrop(QWidget *button, QMenu *menu, int buttonLeft, int width, QColor barFill) : m_barFill(barFill) {
        auto *buttonPicture = new PopupPicture(button);
        buttonPicture->setParent(this);
        const QRect frame(QPoint(buttonLeft, 0), buttonPicture->size());
        buttonPicture->move(frame.topLeft());
        m_barHeight = frame.height();

        auto *menuPicture = new PopupPicture(menu);
        menuPicture->setParent(this);
        // The picture has the menu's shadow room round its panel; the panel is what is placed.
        const QMargins room = menu->contentsMargins();
        const QSize panel = menuPicture->size().shrunkBy(room);
        const QPoint place = platform::sim::statusMenuPlace(frame, panel, QRect(0, 0, width, 10000));
        menuPicture->move(place - QPoint(room.left(), room.top()));
        setFixedSize(width, menuPicture->geometry().bottom() + 1);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width(), m_barHeight), m_barFill);
    }

private:
    QColor m_barFill;
    int m_barHeight = 0;
};

// The status menu as a right click shows it: under its item in the middle of the menu bar, and
// against the screen's right edge for an item at the bar's right end.
class StatusMenuStage : public Gallery {
public:
    explicit StatusMenuStage(SimulatedMac &mac) : m_host(mac.host()) {
        const bool dark = takeDrawnAppearance(m_host);
        m_delegate = std::make_unique<AppDelegate>(m_host, AppDelegateOptions{});
        m_item = m_host.statusBar().addItem(platform::statusitem::kSquareLength);
        const QString name = QStringLiteral("screenshot-status-menu-%1").arg(s_stages++);
        m_item->setAccessibilityIdentifier(name);
        m_item->setImage(AppDelegate::statusImage(m_host.bundle()), true);
        m_host.mirrorStatusItems();
        QWidget *button = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == name) button = window;
        }
        if (!button) return;
        const QColor fill = platform::sim::menuBarFill(dark ? platform::Application::Appearance::Dark : platform::Application::Appearance::Light);
        constexpr int kWidth = 380;
        for (const auto &[caption, left] : {std::pair(QStringLiteral("status menu under its item (right click)"), 120),
                                            std::pair(QStringLiteral("status menu of an item at the right end: against the screen's edge"),
                                                      kWidth - 8 - button->width())}) {
            auto *menu = new QMenu(this);
            m_delegate->fillStatusMenu(*menu);
            addRow(caption, {new MenuBarDrop(button, menu, left, kWidth, fill)});
        }
    }

private:
    inline static int s_stages = 0;
    platform::sim::SimHost &m_host;
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<platform::StatusItem> m_item;
};

const SceneRegistration statusMenu{QStringLiteral("status-menu"), 420, [] { return new StatusMenuStage(SimulatedMac::fresh()); }};

const SceneRegistration statusItem{QStringLiteral("status-item"), 420, [] { return new StatusStage(SimulatedMac::fresh()); }};

} // namespace

} // namespace screenshots
