// Scenes and the small preference edits through the model on the simulated Mac: the favourite
// buttons and their moves.

#include "app/model/AppModel.h"

#include "support/AppModelFixture.h"
#include "support/PrintTo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vantermoor;
using namespace vantermoor::testing;
using ::testing::ElementsAre;

namespace {

class AppModelScenesTest : public AppModelFixture {
protected:
    void SetUp() override {
        AppModelFixture::SetUp();
        make();
        model->preferencesChanged = [this](const Preferences &, const Preferences &after) { saved.push_back(after.favorites); };
    }

    // The favourites as stored, without a save being counted.
    void setFavorites(QStringList favorites) {
        Preferences preferences = model->preferences();
        preferences.favorites = std::move(favorites);
        model->setPreferences(preferences);
        saved.clear();
    }
    QStringList storedFavorites() {
        const auto stored = JSONFile<Preferences>(dataFile(QStringLiteral("Preferences.json"))).load();
        return stored ? stored->favorites : QStringList();
    }

    // The favourites of each saved change, in order.
    std::vector<QStringList> saved;
};

QStringList ids(const std::vector<ActionDefinition> &actions) {
    QStringList list;
    for (const ActionDefinition &action : actions) list.append(action.id);
    return list;
}

TEST_F(AppModelScenesTest, FavoritesAreTheBuiltInActionsOfTheStoredIdsInOrder) {
    setFavorites({QStringLiteral("lock"), QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301"), QStringLiteral("brightness"),
                  QStringLiteral("dark")});
    EXPECT_EQ(ids(model->favorites()), (QStringList{QStringLiteral("lock"), QStringLiteral("dark")}))
        << "custom actions and the scene-only brightness have no built-in entry";
}

TEST_F(AppModelScenesTest, FavoriteAppendsAnAbsentIdAndRemovesEveryOccurrenceOfAPresentOne) {
    setFavorites({QStringLiteral("dark"), QStringLiteral("lock"), QStringLiteral("mic"), QStringLiteral("lock")});

    model->favorite(QStringLiteral("lock"));
    EXPECT_EQ(model->preferences().favorites, (QStringList{QStringLiteral("dark"), QStringLiteral("mic")}));
    model->favorite(QStringLiteral("trash"));
    EXPECT_EQ(model->preferences().favorites, (QStringList{QStringLiteral("dark"), QStringLiteral("mic"), QStringLiteral("trash")}));

    EXPECT_THAT(saved, ElementsAre(QStringList{QStringLiteral("dark"), QStringLiteral("mic")},
                                   QStringList{QStringLiteral("dark"), QStringLiteral("mic"), QStringLiteral("trash")}))
        << "one save per call";
    EXPECT_EQ(storedFavorites(), model->preferences().favorites);
}

} // namespace
