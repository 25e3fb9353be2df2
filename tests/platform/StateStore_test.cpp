// The simulated Mac's state shared between stores (processes): a change is read at once by every
// other store, reads are served from a parsed copy, and a change that died midway or a file
// replaced by hand is never hidden behind that copy where it matters.

#include "platform/sim/StateStore.h"

#include "core/JSONFile.h"
#include "core/Json.h"
#include "support/PrintTo.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>

using namespace vantermoor;
using namespace vantermoor::platform::sim;

namespace {

const QStringList kMark{QStringLiteral("test"), QStringLiteral("mark")};

class StateStoreTest : public ::testing::Test {
protected:
    QString folder() const { return dir.filePath(QStringLiteral("mac")); }

    static void mark(StateStore &store, int value) {
        store.update([value](QJsonObject &state) { setValueAt(state, kMark, value); });
    }
    static QJsonValue markOf(const StateStore &store) { return valueAt(store.read(), kMark); }

    // The state file replaced as another program would, without the host's lock or its count.
    void replaceByHand(int value) {
        QJsonObject state = writer.read();
        setValueAt(state, kMark, value);
        file::replaceAtomically(writer.statePath(), json::encode(state));
    }
    // The count of changes as a change that died while writing leaves it: odd.
    void leaveChangeUnfinished() {
        QFile counter(folder() + QStringLiteral("/state.generation"));
        ASSERT_TRUE(counter.open(QIODevice::ReadWrite));
        std::uint64_t count = 0;
        ASSERT_EQ(counter.read(reinterpret_cast<char *>(&count), sizeof count), qint64(sizeof count));
        count = (count + 1) | 1;
        ASSERT_TRUE(counter.seek(0));
        ASSERT_EQ(counter.write(reinterpret_cast<const char *>(&count), sizeof count), qint64(sizeof count));
    }

    QTemporaryDir dir;
    StateStore writer{folder()};
    StateStore reader{folder(), StateStore::Open::ExistingOnly};
};

TEST_F(StateStoreTest, EveryChangeIsReadAtOnceByEveryOtherStore) {
    for (int value = 1; value <= 3; ++value) {
        mark(writer, value);
        EXPECT_EQ(markOf(reader), QJsonValue(value)) << "read after change " << value;
        EXPECT_EQ(markOf(writer), QJsonValue(value));
    }
    // A store opened later starts from the same state.
    EXPECT_EQ(markOf(StateStore(folder())), QJsonValue(3));
}

TEST_F(StateStoreTest, AChangeThatDiedMidwayLeavesReadersOnTheFile) {
    mark(writer, 1);
    ASSERT_EQ(markOf(reader), QJsonValue(1));
    // The change's writer died after it counted itself: a read before its file and one after.
    leaveChangeUnfinished();
    EXPECT_EQ(markOf(reader), QJsonValue(1));
    replaceByHand(2);
    EXPECT_EQ(markOf(reader), QJsonValue(2)) << "no copy is trusted while a change has not settled";
    // The next change settles the count again, and builds on the file as it is.
    writer.update([](QJsonObject &state) { setValueAt(state, {QStringLiteral("test"), QStringLiteral("other")}, true); });
    EXPECT_EQ(markOf(reader), QJsonValue(2));
    EXPECT_EQ(valueAt(reader.read(), {QStringLiteral("test"), QStringLiteral("other")}), QJsonValue(true));
}

TEST_F(StateStoreTest, AChangeBuildsOnAFileReplacedOrRemovedByHand) {
    mark(writer, 1);
    ASSERT_EQ(markOf(reader), QJsonValue(1));
    replaceByHand(2);
    reader.update([](QJsonObject &state) { setValueAt(state, {QStringLiteral("test"), QStringLiteral("other")}, true); });
    EXPECT_EQ(markOf(writer), QJsonValue(2)) << "what was put in by hand survives the next change";

    ASSERT_TRUE(QFile::remove(writer.statePath()));
    mark(reader, 3);
    EXPECT_EQ(valueAt(writer.read(), {QStringLiteral("test"), QStringLiteral("other")}), QJsonValue(QJsonValue::Undefined))
        << "a removed state starts over as the default Mac";
    EXPECT_EQ(markOf(writer), QJsonValue(3));
}

} // namespace
