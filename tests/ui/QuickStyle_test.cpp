#include "ui/style/QuickStyle.h"

#include <QFontDatabase>
#include <QRawFont>

#include <gtest/gtest.h>

using namespace vantermoor::ui;

namespace {

struct WeightCase {
    const char *host;
    QList<int> installed;
    int requested;
    int drawn;
};

// The faces of the families the style names: Debian's small Noto CJK package, the package with
// every weight (Thin, Light, DemiLight, Regular, Medium, Bold, Black) and the Mac's PingFang SC,
// which has no Bold.
const QList<int> notoSmall = {400, 700};
const QList<int> notoEvery = {100, 300, 350, 400, 500, 700, 900};
const QList<int> pingFang = {100, 200, 300, 400, 500, 600};

class NearestWeightTest : public testing::TestWithParam<WeightCase> {};

TEST_P(NearestWeightTest, PicksTheFaceATextOfThatWeightIsDrawnIn) {
    const WeightCase &weightCase = GetParam();
    EXPECT_EQ(QuickStyle::nearestWeight(weightCase.requested, weightCase.installed), weightCase.drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, NearestWeightTest,
    testing::Values(
        // Every weight installed: medium is Medium, semibold the nearest face short of Bold.
        WeightCase{"noto every", notoEvery, 400, 400}, WeightCase{"noto every", notoEvery, 500, 500},
        WeightCase{"noto every", notoEvery, 600, 500}, WeightCase{"noto every", notoEvery, 700, 700},
        WeightCase{"noto every", notoEvery, 800, 700}, WeightCase{"noto every", notoEvery, 200, 100},
        // The Mac has a Semibold face, and its heaviest face draws bold.
        WeightCase{"pingfang", pingFang, 600, 600}, WeightCase{"pingfang", pingFang, 700, 600},
        // Regular and Bold only: medium is Regular, semibold Bold (the nearest).
        WeightCase{"noto small", notoSmall, 500, 400}, WeightCase{"noto small", notoSmall, 600, 700},
        WeightCase{"noto small", notoSmall, 300, 400},
        // No face at all: the request stands.
        WeightCase{"none", {}, 600, 600}),
    [](const testing::TestParamInfo<WeightCase> &info) {
        std::string name = std::string(info.param.host) + "_" + std::to_string(info.param.requested);
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(QuickStyleFontTest, TextIsDrawnInTheInstalledFaceTheRulePicks) {
    const QString family = QStringLiteral("Noto Sans CJK SC");
    if (!QFontDatabase::hasFamily(family)) GTEST_SKIP() << "the simplified-Chinese family is not installed";
    QList<int> installed;
    for (const QString &style : QFontDatabase::styles(family)) {
        if (!QFontDatabase::italic(family, style)) installed << QFontDatabase::weight(family, style);
    }
    for (const QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold}) {
        SCOPED_TRACE(static_cast<int>(weight));
        const QRawFont face = QRawFont::fromFont(QuickStyle::font(13, weight), QFontDatabase::SimplifiedChinese);
        ASSERT_TRUE(face.isValid());
        EXPECT_EQ(face.familyName(), family);
        EXPECT_EQ(face.weight(), QuickStyle::nearestWeight(weight, installed));
    }
}

} // namespace
