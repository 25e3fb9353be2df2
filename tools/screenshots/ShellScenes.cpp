// The application's status item: its button on the simulated Mac's menu bar, light or dark as the
// system appearance is, and the menu a right click on it pops up.

#include "Scenes.h"
#include "SimulatedMac.h"

#include "platform/sim/SimHost.h"
#include "shell/AppDelegate.h"
#include "ui/style/QuickStyle.h"

#include <QApplication>
#include <QFile>
#include <QMenu>

using namespace vantermoor;
using namespace vantermoor::ui;

namespace screenshots {

namespace {

// The pictures of the status buttons and the status menu, with the items and the delegate they
// were taken from.
class StatusStage : public Gallery {
public:
    explicit StatusStage(SimulatedMac &mac) : m_host(mac.host()) {
        // The menu bar and the menu in the appearance being drawn.
        const bool dark = QuickStyle::appearance(QApplication::palette()) == Appearance::dark;
        m_host.setPreference(platform::kAnyApplicationDomain, QStringLiteral("AppleInterfaceStyle"),
                             dark ? std::optional(platform::PreferenceValue::string(QStringLiteral("Dark"))) : std::nullopt);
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

const SceneRegistration statusItem{QStringLiteral("status-item"), 420, [] { return new StatusStage(SimulatedMac::fresh()); }};

} // namespace

} // namespace screenshots
