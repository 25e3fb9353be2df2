// The simulated Mac's state shared between stores (processes): a change is read at once by every
// other store, and reads, though served from a parsed copy, see at once a state file replaced,
// edited, damaged or removed by hand.

#include "platform/sim/StateStore.h"

#include "core/Error.h"
#include "core/JSONFile.h"
#include "core/Json.h"
#include "platform/sim/DefaultMac.h"
#include "support/Failure.h"
#include "support/PrintTo.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace vantermoor;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;

namespace {

const QStringList kMark{QStringLiteral("test"), QStringLiteral("mark")};

// Two stores on one folder stand for two processes.
class StateStoreTest : public ::testing::Test {
protected:
    QString folder() const { return dir.filePath(QStringLiteral("mac")); }

    static void mark(StateStore &store, int value) {
        store.update([value](QJsonObject &state) { setValueAt(state, kMark, value); });
    }
    static QJsonValue markOf(const StateStore &store) { return valueAt(store.read(), kMark); }
    // Encodes a whole default Mac state with the mark set, as bytes a hand edit can write.
    QByteArray markedState(int value) const {
        QJsonObject state = defaultMacState();
        setValueAt(state, kMark, value);
        return json::encode(state);
    }

    // Declared first because members are built in declaration order, and both stores call
    // folder(), which needs dir.
    QTemporaryDir dir;
    StateStore writer{folder()};
    // Built after writer, and opened with StateStore::Open::ExistingOnly.
    StateStore reader{folder(), StateStore::Open::ExistingOnly};
};

TEST_F(StateStoreTest, EveryChangeIsReadAtOnceByEveryOtherStore) {
    // Each change through writer shows through reader on the very next read, with no reload call.
    for (int value = 1; value <= 3; ++value) {
        mark(writer, value);
        EXPECT_EQ(markOf(reader), QJsonValue(value)) << "read after change " << value;
        EXPECT_EQ(markOf(writer), QJsonValue(value));
    }
    // A store opened later starts from the same state.
    EXPECT_EQ(markOf(StateStore(folder())), QJsonValue(3));
}

TEST_F(StateStoreTest, AFileChangedByHandIsReadAtOnce) {
    struct Case {
        const char *change;
        std::function<void(const QString &path)> apply;
        QJsonValue mark;  // what a read then finds
    };
    const auto inPlace = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    const Case cases[] = {
        {"replaced by another file", [&](const QString &path) { file::replaceAtomically(path, markedState(2)); }, QJsonValue(2)},
        {"edited in place", [&](const QString &path) { inPlace(path, markedState(30)); }, QJsonValue(30)},
        {"removed", [](const QString &path) { ASSERT_TRUE(QFile::remove(path)); }, QJsonValue(QJsonValue::Undefined)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        // Each case first makes reader parse a state marked 1, so the hand change must replace
        // that parsed copy.
        mark(writer, 1);
        ASSERT_EQ(markOf(reader), QJsonValue(1));
        c.apply(reader.statePath());
        EXPECT_EQ(markOf(reader), c.mark);
    }

    // Damaged in place: every read fails until the file is whole again.
    mark(writer, 1);
    ASSERT_EQ(markOf(reader), QJsonValue(1));
    // A lone brace is not valid JSON. Reads then fail with the store's damage message rather than
    // serve the old copy.
    inPlace(reader.statePath(), "{");
    EXPECT_TRUE(failure([&] { reader.read(); }).contains(QStringLiteral("已损坏")));
    inPlace(reader.statePath(), markedState(4));
    EXPECT_EQ(markOf(reader), QJsonValue(4));
}

// An update through reader starts from the file replaced by hand, not from its parsed copy, so
// both mark 2 and the new key remain.
TEST_F(StateStoreTest, AChangeBuildsOnAFileReplacedByHand) {
    mark(writer, 1);
    ASSERT_EQ(markOf(reader), QJsonValue(1));
    file::replaceAtomically(writer.statePath(), markedState(2));
    reader.update([](QJsonObject &state) { setValueAt(state, {QStringLiteral("test"), QStringLiteral("other")}, true); });
    EXPECT_EQ(markOf(writer), QJsonValue(2)) << "what was put in by hand survives the next change";
    EXPECT_EQ(valueAt(writer.read(), {QStringLiteral("test"), QStringLiteral("other")}), QJsonValue(true));
}

} // namespace
