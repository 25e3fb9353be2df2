// Names given by the user or the system (scenes, audio outputs, Bluetooth devices, volumes), however
// long, keep every view within its window: each shows on one line of the row that holds it, cut
// there with an ellipsis, and its tool tip and accessible name carry the whole name. Each window
// is tried with a long name of Chinese text and with one Latin word that no line can break.

#include "app/model/AppModel.h"
#include "support/PrintTo.h"
#include "support/SheetFixture.h"
#include "ui/components/Alert.h"
#include "ui/components/CheckBox.h"
#include "ui/components/LimitedText.h"
#include "ui/components/SymbolLabelButton.h"
#include "ui/panel/PanelView.h"
#include "ui/panel/SceneActionProgress.h"
#include "ui/panel/SceneStatus.h"
#include "ui/settings/SceneLibraryCard.h"
#include "ui/settings/SceneLibraryView.h"
#include "ui/sheets/DevicesSheet.h"
#include "ui/sheets/DisksSheet.h"
#include "ui/tiles/ActionControl.h"
#include "ui/tiles/ChoiceMenuButton.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace vantermoor::ui;
using namespace vantermoor::platform::sim;

namespace {

// 65 characters each.
const QString kChinese = QStringLiteral("晨间专注工作与学习模式").repeated(6).left(65);
// The 29-letter word repeated and cut to 65 characters has no space, so a line can only break
// inside it.
const QString kLatin = QStringLiteral("MORNINGFOCUSFORTHEWHOLESTUDIO").repeated(3).left(65);

// A widget that shows a name, and the whole text it stands for.
struct Shown {
    const char *what;
    QWidget *widget;
    // The full text the widget stands for, which may include a prefix such as the status card's.
    QString whole;
};

// Each test runs once with the Chinese name and once with the Latin one.
class LongNamesTest : public SheetFixture, public ::testing::WithParamInterface<QString> {
protected:
    void TearDown() override {
        // The panel and page are deleted before the fixture tears down, since they were built over
        // its model.
        panel.reset();
        page.reset();
        SheetFixture::TearDown();
    }

    QString name() const { return GetParam(); }

    // A scene carrying the long name, one dark-mode toggle setting and the given action keys.
    SceneDefinition longScene(const QString &id, QStringList actions = {}) const {
        return SceneDefinition(id, name(), QStringLiteral("bolt"), QString(), 0, {{SettingKey::dark, SettingValue::toggle(true)}},
                               std::move(actions));
    }
    void keepScenes(std::vector<SceneDefinition> scenes) {
        Preferences preferences = model->preferences();
        preferences.scenes = std::move(scenes);
        model->setPreferences(std::move(preferences));
    }
    // Gives an entry of a list of the simulated Mac the long name.
    void nameEntry(const QStringList &path, qsizetype index = 0) {
        // Edits the simulated Mac's stored JSON; the array and entry are copies, so each is
        // written back in turn.
        host->store().update([&](QJsonObject &state) {
            QJsonArray list = arrayAt(state, path);
            QJsonObject entry = list.at(index).toObject();
            entry.insert(QStringLiteral("name"), name());
            list.replace(index, entry);
            setValueAt(state, path, list);
        });
    }
    // Flushes posted layout requests and spins three times, since settling one layout can post
    // requests for others.
    static void settleLayouts() {
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            spin();
        }
    }

    // The view asks for no more width than its window has, and every name in it keeps to the
    // window, cut short on one line, its whole text in its tool tip and accessible name.
    static void expectKeptWithin(const char *view, const QWidget *measured, int width, const QList<Shown> &names) {
        SCOPED_TRACE(view);
        // Both the preferred and the minimum width must fit, so no layout is forced wider than the
        // window.
        EXPECT_LE(measured->sizeHint().width(), width) << "asked for";
        EXPECT_LE(measured->minimumSizeHint().width(), width) << "at the least";
        for (const Shown &shown : names) {
            SCOPED_TRACE(shown.what);
            ASSERT_NE(shown.widget, nullptr);
            const QWidget *window = shown.widget->window();
            EXPECT_LE(shown.widget->mapTo(window, QPoint(shown.widget->width(), 0)).x(), window->width()) << "within its window";
            // Narrower than the whole name's advance in the widget's font, which shows it was cut.
            EXPECT_LT(shown.widget->width(), QFontMetricsF(shown.widget->font()).horizontalAdvance(shown.whole)) << "narrower than the name";
            EXPECT_EQ(shown.widget->toolTip(), shown.whole);
            // Uses contains so an accessible name may add words around the whole text.
            EXPECT_TRUE(shown.widget->accessibleName().contains(shown.whole)) << shown.widget->accessibleName().toStdString();
            // For LimitedText the shown text must be exactly one line ending in an ellipsis
            // (U+2026).
            if (const auto *text = qobject_cast<const LimitedText *>(shown.widget)) {
                const QStringList lines = text->shownLines();
                ASSERT_EQ(lines.size(), 1);
                EXPECT_TRUE(lines.first().endsWith(QChar(0x2026))) << lines.first().toStdString();
            }
        }
    }

    std::unique_ptr<PanelView> panel;
    std::unique_ptr<QWidget> page;
};

TEST_P(LongNamesTest, ThePanelKeepsToItsWidth) {
    // Refreshes first so the device list exists before an entry is renamed and devices are
    // reloaded.
    ASSERT_TRUE(await(model->refresh(false)));
    nameEntry({QStringLiteral("audio"), QStringLiteral("devices")});
    model->refreshDevices();
    keepScenes({longScene(QStringLiteral("one")), longScene(QStringLiteral("two")), longScene(QStringLiteral("three"))});
    // Starting a scene whose action is headphones shows the progress card; an empty banner
    // confirms it began.
    ASSERT_TRUE(await(model->beginSceneNow(longScene(QStringLiteral("one"), {QStringLiteral("headphones")}))));
    ASSERT_EQ(model->banner(), QString());

    for (const QString &layout : {QStringLiteral("grid"), QStringLiteral("list")}) {
        SCOPED_TRACE(layout.toStdString());
        Preferences preferences = model->preferences();
        preferences.layout = layout;
        preferences.favorites.prepend(QStringLiteral("headphones"));
        model->setPreferences(std::move(preferences));
        // A new panel per layout, built after the preferences change; assigning it deletes the
        // previous one.
        panel = std::make_unique<PanelView>(*model, standInRouteSheet);
        panel->setFixedHeight(700);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        settleLayouts();

        const int width = PanelView::panelWidth;
        // The scroll content must not be wider than the viewport, or its right side would be
        // clipped.
        EXPECT_LE(panel->scrollContent()->width(), panel->scrollArea()->viewport()->width()) << "nothing cut at the right";
        SceneStatus *status = panel->sceneStatus();
        ASSERT_TRUE(status->statusCard()->isVisible());
        ASSERT_TRUE(status->progressCard()->isVisible());
        expectKeptWithin("scene status", status, width,
                         {{"running scene", status->title(), QStringLiteral("正在运行 · ") + name()},
                          {"scene's actions", status->progressCard()->title(), QStringLiteral("场景操作 · ") + name()}});
        QList<Shown> strip;
        for (SymbolLabelButton *button : panel->sceneButtons()) strip.append({"scene button", button, name()});
        ASSERT_EQ(strip.size(), 3);
        expectKeptWithin("scene strip", panel->sceneStrip(), width, strip);
        ActionControl *tile = panel->tile(QStringLiteral("headphones"));
        ASSERT_NE(tile, nullptr);
        // The tile shows no name to check; only its size hints and, below, its right edge are
        // tested.
        expectKeptWithin("audio output tile", tile, width, {});
        EXPECT_LE(tile->mapTo(panel.get(), QPoint(tile->width(), 0)).x(), width);
    }
}

TEST_P(LongNamesTest, SheetsKeepToTheirWidth) {
    nameEntry({QStringLiteral("audio"), QStringLiteral("devices")});
    nameEntry({QStringLiteral("bluetooth"), QStringLiteral("devices")});
    // The cast yields null when opening fails or the content is not a DevicesSheet, which the
    // assertion catches.
    auto *devices = qobject_cast<DevicesSheet *>(open(SheetRoute::devices()) ? sheet()->content() : nullptr);
    ASSERT_NE(devices, nullptr);
    // The Bluetooth rows appear only after this button is clicked and everything settles.
    devices->showBluetoothButton()->click();
    ASSERT_TRUE(settleAll());
    settleLayouts();
    ASSERT_FALSE(devices->bluetoothRows().isEmpty());
    const BluetoothRow *bluetooth = devices->bluetoothRows().first();
    expectKeptWithin("devices", sheet(), sheet()->width(),
                     {{"audio output", devices->outputRows().first(), name()},
                      {"Bluetooth device", bluetooth->findChild<LimitedText *>(), name()}});
    // The devices sheet is closed before the disks sheet opens.
    model->closeSheet(model->sheetInstance());
    ASSERT_TRUE(settleAll());

    // The first two are the system's own volumes, which are not listed.
    nameEntry({QStringLiteral("workspace"), QStringLiteral("volumes")}, 2);
    auto *disks = qobject_cast<DisksSheet *>(open(SheetRoute::disks()) ? sheet()->content() : nullptr);
    ASSERT_NE(disks, nullptr);
    settleLayouts();
    expectKeptWithin("disks", sheet(), sheet()->width(), {{"volume", disks->volumeRows().first(), name()}});
}

TEST_P(LongNamesTest, TheSceneLibraryKeepsToItsPage) {
    keepScenes({longScene(QStringLiteral("one")), longScene(QStringLiteral("two"))});
    page = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(page.get());
    column->setContentsMargins(0, 0, 0, 0);
    auto *library = new SceneLibraryView(*model);
    column->addWidget(library);
    // The narrowest page the settings window shows.
    const int width = 560;
    page->resize(width, 1000);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    settleLayouts();
    expectKeptWithin("scene library", library, width, {{"scene card", library->cards().first()->name(), name()}});

    // Asking to delete the first card's scene opens the alert checked below.
    library->askToDelete(library->cards().first()->scene());
    Alert *alert = library->deleteAlert();
    ASSERT_NE(alert, nullptr);
    settleLayouts();
    SCOPED_TRACE("delete alert");
    // The alert keeps a fixed width, its panel plus the left and right shadow margins, however
    // long the scene name.
    EXPECT_EQ(alert->width(), Alert::panelWidth + Alert::shadowMargins().left() + Alert::shadowMargins().right());
    EXPECT_LE(alert->messageLabel()->sizeHint().width(), Alert::panelWidth);
    // The message shortens the name with an ellipsis, while the accessible description and tool
    // tip keep it whole.
    EXPECT_TRUE(alert->messageLabel()->text().contains(QChar(0x2026))) << alert->messageLabel()->text().toStdString();
    EXPECT_TRUE(alert->accessibleDescription().contains(name()));
    EXPECT_TRUE(alert->messageLabel()->toolTip().contains(name()));
    alert->reject();
}

// Names the two runs Chinese and Latin by their index in Values.
INSTANTIATE_TEST_SUITE_P(Names, LongNamesTest, ::testing::Values(kChinese, kLatin), [](const ::testing::TestParamInfo<QString> &info) {
    return info.index == 0 ? std::string("Chinese") : std::string("Latin");
});

} // namespace
