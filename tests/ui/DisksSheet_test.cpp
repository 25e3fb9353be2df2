// The disks sheet on the simulated Mac: ticking volumes, the poll dropping the ticks of volumes
// that went, ejecting the ticked ones (ticks cleared at once, the sheet held open), a failure that
// stops the rest, and the empty state.

#include "support/PrintTo.h"
#include "support/SheetFixture.h"
#include "ui/components/CheckBox.h"
#include "ui/components/RowDivider.h"
#include "ui/components/SettingsGroup.h"
#include "ui/components/SheetActions.h"
#include "ui/sheets/DisksSheet.h"

#include <QJsonArray>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace vantermoor::ui;
using namespace vantermoor::platform::sim;

namespace {

const QStringList kVolumes{QStringLiteral("workspace"), QStringLiteral("volumes")};
// One poll interval of the disks sheet, used to run its poll on the fake timers.
constexpr auto kPoll = std::chrono::milliseconds(DisksSheet::pollMilliseconds);

class DisksSheetTest : public SheetFixture {
protected:
    DisksSheet *openDisks() {
        open(SheetRoute::disks());
        return shown<DisksSheet>();
    }
    void unplug(const QString &name) {
        host->store().update([&](QJsonObject &state) {
            QJsonArray volumes = arrayAt(state, kVolumes);
            for (qsizetype index = 0; index < volumes.size(); ++index) {
                // After a removal, stepping the index back re-checks the element that moved into
                // the removed slot. This removes every volume with that name.
                if (volumes.at(index).toObject().value(QStringLiteral("name")).toString() == name) volumes.removeAt(index--);
            }
            setValueAt(state, kVolumes, volumes);
        });
    }
    static QStringList labels(const DisksSheet *sheet) {
        QStringList names;
        for (const CheckBox *box : sheet->volumeRows()) names << box->label() + (box->isChecked() ? QStringLiteral(" ✓") : QString());
        return names;
    }
    // Returns nullptr when no row has that label. The tests dereference the result at once, so the
    // name must be listed.
    static CheckBox *row(const DisksSheet *sheet, const QString &name) {
        for (CheckBox *box : sheet->volumeRows()) {
            if (box->label() == name) return box;
        }
        return nullptr;
    }
    QStringList mounted() const {
        QStringList names;
        // What the model reports as mounted, independent of what the sheet shows.
        for (const VolumeInfo &volume : model->volumes()) names << volume.name;
        return names;
    }
};

TEST_F(DisksSheetTest, TicksFollowTheListedVolumesAndTheButtonFollowsTheTicks) {
    // The simulated Mac already has one removable volume, "旅行备份". The added volume is listed after
    // it.
    plugInVolumes({QStringLiteral("Tom & Jerry")});
    DisksSheet *sheet = openDisks();
    EXPECT_EQ(labels(sheet), (QStringList{QStringLiteral("旅行备份"), QStringLiteral("Tom & Jerry")})) << "names verbatim";
    EXPECT_EQ(row(sheet, QStringLiteral("Tom & Jerry"))->accessibleName(), QStringLiteral("Tom & Jerry"));
    EXPECT_EQ(row(sheet, QStringLiteral("Tom & Jerry"))->symbol(), QStringLiteral("externaldrive"));
    int dividers = 0;
    for (const RowDivider *divider : sheet->volumeGroup()->findChildren<RowDivider *>()) dividers += divider->isVisible() ? 1 : 0;
    // Of the two rows' dividers, only the one between them is visible.
    EXPECT_EQ(dividers, 1) << "none below the last row";
    // With nothing ticked, the eject button is disabled. It follows the ticks both ways.
    EXPECT_FALSE(sheet->ejectButton()->isEnabled());

    row(sheet, QStringLiteral("Tom & Jerry"))->click();
    EXPECT_TRUE(sheet->ejectButton()->isEnabled());
    row(sheet, QStringLiteral("Tom & Jerry"))->click();
    EXPECT_FALSE(sheet->ejectButton()->isEnabled());

    // A ticked volume unplugged leaves the list and the selection at the next poll.
    row(sheet, QStringLiteral("Tom & Jerry"))->click();
    unplug(QStringLiteral("Tom & Jerry"));
    // At the next poll, the unplugged volume leaves both the list and the selection, and the
    // button is disabled again.
    timers.tick(kPoll);
    EXPECT_EQ(labels(sheet), QStringList{QStringLiteral("旅行备份")});
    EXPECT_TRUE(sheet->selected().isEmpty());
    EXPECT_FALSE(sheet->ejectButton()->isEnabled());

    // The poll runs only while the sheet shows.
    EXPECT_EQ(timers.running(kPoll), 1u);
    model->setSheet(std::nullopt);
    EXPECT_EQ(timers.running(kPoll), 0u);
}

TEST_F(DisksSheetTest, EjectingClearsTheTicksAtOnceAndHoldsTheSheetOpenUntilItEnds) {
    plugInVolumes({QStringLiteral("一号")});
    DisksSheet *sheet = openDisks();
    row(sheet, QStringLiteral("一号"))->click();
    row(sheet, QStringLiteral("旅行备份"))->click();

    sheet->ejectButton()->click();
    // The ticks clear when the eject starts, but both volumes stay listed until it ends.
    EXPECT_TRUE(sheet->selected().isEmpty());
    EXPECT_EQ(labels(sheet), (QStringList{QStringLiteral("旅行备份"), QStringLiteral("一号")})) << "no ticks; both still listed";
    EXPECT_TRUE(sheet->isEjecting());
    EXPECT_FALSE(sheet->ejectButton()->isEnabled());
    // Cancel is disabled, and the model blocks closing, so the sheet stays open while the eject
    // runs.
    EXPECT_FALSE(sheet->actions()->cancelButton()->isEnabled());
    EXPECT_TRUE(model->sheetClosingBlocked());

    ASSERT_TRUE(settleAll());
    EXPECT_EQ(mounted(), QStringList());
    EXPECT_EQ(model->toast(), QStringLiteral("所选磁盘已推出"));
    EXPECT_FALSE(model->sheetClosingBlocked());
    EXPECT_TRUE(sheet->actions()->cancelButton()->isEnabled());
    // With every volume ejected, the empty state shows and the sheet becomes closable again.
    EXPECT_TRUE(sheet->emptyState()->isVisible());
}

TEST_F(DisksSheetTest, AFailureStopsTheEjectAndTheRestStayMounted) {
    plugInVolumes({QStringLiteral("一号"), QStringLiteral("二号"), QStringLiteral("三号")});
    // Ejecting the volume at "/Volumes/二号" fails.
    fault(QStringLiteral("workspace.eject"), QStringLiteral("/Volumes/二号"), CallFaultKind::Fail, 0, 1);
    DisksSheet *sheet = openDisks();
    // The ticks are clicked out of list order. The eject still works through the volumes in the
    // list's order.
    for (const QString &name : {QStringLiteral("三号"), QStringLiteral("一号"), QStringLiteral("二号")}) row(sheet, name)->click();
    sheet->ejectButton()->click();
    ASSERT_TRUE(settleAll());
    // "一号" is ejected, "二号" fails, and "三号" is never attempted. The already listed "旅行备份" was not
    // ticked, so it stays.
    EXPECT_EQ(mounted(), (QStringList{QStringLiteral("旅行备份"), QStringLiteral("二号"), QStringLiteral("三号")}))
        << "in the list's order: the first ejected, the second failing, the third left";
    EXPECT_EQ(model->banner(), QStringLiteral("未能推出“二号”，因为一个或多个程序可能正在使用它。（错误 -1）"));
    EXPECT_EQ(labels(sheet), (QStringList{QStringLiteral("旅行备份"), QStringLiteral("二号"), QStringLiteral("三号")}));
    // A failed eject raises a banner with the volume's name and shows no success toast.
    EXPECT_EQ(model->toast(), QString());
}

TEST_F(DisksSheetTest, WithoutRemovableVolumesItSaysSo) {
    // Removing the only preexisting volume leaves nothing to list.
    unplug(QStringLiteral("旅行备份"));
    DisksSheet *sheet = openDisks();
    EXPECT_TRUE(sheet->emptyState()->isVisible());
    EXPECT_FALSE(sheet->volumeGroup()->isVisible());
    EXPECT_FALSE(sheet->ejectButton()->isEnabled());
    // With nothing to eject, cancel stays enabled, so the sheet can still be closed.
    EXPECT_TRUE(sheet->actions()->cancelButton()->isEnabled());
}

} // namespace
