/*
 * Tests the server store, which keeps the server list as JSON bytes under one defaults key and
 * reads them back into configurations. Saving writes a fixed form, with keys in the order address,
 * id, name, networks and the id in upper case, while reading accepts looser forms that a save
 * turns back into that form. A list with any bad record reads as empty as a whole, logs one
 * unreadable line with its byte count and leaves the stored bytes untouched. Saving over such
 * bytes first copies them under a second key, and refuses to save when that key already holds
 * different bytes.
 */
#include "MusicAssistantKit/Settings/MusicAssistantServerStore.h"

#include "Support/InMemoryDefaults.h"

#include "TestSupport/LogCapture.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

using namespace MusicAssistantKit;

namespace {

// A fixed id, so saved bytes can be compared with golden strings, where it appears in upper case.
const QUuid serverStoreKitchenID = QUuid::fromString(QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301"));

// A server with no server ID and no networks, which saves without a serverID key and with an empty
// networks array.
MusicAssistantServerConfiguration serverStoreKitchen()
{
    return MusicAssistantServerConfiguration{serverStoreKitchenID, QStringLiteral("Kitchen"),
                                             MusicAssistantServerAddress{QUrl("http://nas:8095"), std::nullopt}, {}};
}

// Counts unreadable lines instead of testing for one, so a test can require exactly one per load.
int serverStoreUnreadableLines(const TestSupport::LogCapture& log)
{
    return int(log.lines().filter(QStringLiteral("stored server list is unreadable (")).size());
}

} // namespace

TEST(ServerStore, SavesTheGoldenBytes)
{
    Support::InMemoryDefaults defaults;
    MusicAssistantServerStore store(defaults);
    // The key name is pinned here along with the exact bytes written under it.
    EXPECT_EQ(MusicAssistantServerStore::defaultsKey(), "MusicAssistantServers");
    ASSERT_TRUE(store.save({serverStoreKitchen()}));
    EXPECT_EQ(*defaults.dataValue(MusicAssistantServerStore::defaultsKey()).value(),
              QByteArray(R"([{"address":{"baseURL":"http://nas:8095"},"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","name":"Kitchen","networks":[]}])"));

    auto full = serverStoreKitchen();
    // A server ID and a network name with a non-ASCII character, so that both are checked to
    // survive a save and a load.
    full.address.serverID = QStringLiteral("abc");
    full.networks = {QStringLiteral("Home"), QStringLiteral("Café")};
    ASSERT_TRUE(store.save({full, serverStoreKitchen()}));
    EXPECT_EQ(store.load(), (QList<MusicAssistantServerConfiguration>{full, serverStoreKitchen()}));
    // Expected true once the saved list holds full, the entry that carries a server ID.
    EXPECT_TRUE(MusicAssistantServerStore::hasVerifiedServer(defaults));
}

TEST(ServerStore, ReadsRecords)
{
    // The id in lower case, spliced into records with arg(); every readable row must save it back
    // in upper case.
    const QString id = QStringLiteral(R"("id":"3f2504e0-4f89-11d3-9a0c-0305e82c3301")");
    // The form every readable Kitchen row below must be written back in.
    const QByteArray golden =
        R"([{"address":{"baseURL":"http://nas:8095"},"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","name":"Kitchen","networks":[]}])";
    struct ServerStoreCase {
        const char* name;
        QByteArray stored;
        qsizetype count;          // -1: unreadable, logged
        QByteArray writtenBack;   // empty: not checked
    };
    // Readable rows differ from the golden form only in ways the reader tolerates: a lower-case
    // id, missing or null networks or serverID, and unknown keys, which a save drops. One bad
    // record, a non-array top level, an id in braces or one character short, or a wrong field type
    // makes the whole list unreadable, even with good records beside it.
    const ServerStoreCase cases[] = {
        {"lower-case id", QStringLiteral(R"([{%1,"name":"Kitchen","address":{"baseURL":"http://nas:8095"},"networks":[]}])").arg(id).toUtf8(), 1, golden},
        {"networks missing, serverID null",
         QStringLiteral(R"([{%1,"name":"Kitchen","address":{"baseURL":"http://nas:8095","serverID":null}}])").arg(id).toUtf8(), 1, golden},
        {"networks null", QStringLiteral(R"([{%1,"name":"Kitchen","address":{"baseURL":"http://nas:8095"},"networks":null}])").arg(id).toUtf8(), 1, golden},
        {"unknown keys at both levels",
         QStringLiteral(R"([{%1,"name":"Kitchen","extra":[1],"address":{"baseURL":"http://nas:8095","port":1}}])").arg(id).toUtf8(), 1, golden},
        {"empty array", "[]", 0, "[]"},
        // URLs the parser keeps as given but writes percent-encoded, in a form that would read
        // as another URL: read in their written form.
        {"baseURL of a fragment only", R"([{"address":{"baseURL":"##0"},"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","name":"A"}])", 1,
         R"([{"address":{"baseURL":"#%230"},"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","name":"A","networks":[]}])"},
        {"baseURL with a noncharacter", R"([{"address":{"baseURL":"http://1:8095/￿"},"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","name":"A"}])", 1,
         R"([{"address":{"baseURL":"http://0.0.0.1:8095/%EF%BF%BF"},"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","name":"A","networks":[]}])"},
        {"two good, one bad id",
         QStringLiteral(R"([{%1,"name":"A","address":{"baseURL":"http://a:8095"}},{"id":"not-a-uuid","name":"B","address":{"baseURL":"http://b:8095","serverID":"b"}},{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3302","name":"C","address":{"baseURL":"http://c:8095","serverID":"c"}}])").arg(id).toUtf8(), -1, {}},
        {"not JSON", "nope", -1, {}},
        {"empty data", "", -1, {}},
        {"a scalar", "3", -1, {}},
        {"an object", R"({"id":"x"})", -1, {}},
        {"id with braces", R"([{"id":"{3f2504e0-4f89-11d3-9a0c-0305e82c3301}","name":"K","address":{"baseURL":"http://nas"}}])", -1, {}},
        {"id of 35 characters", R"([{"id":"3f2504e0-4f89-11d3-9a0c-0305e82c330","name":"K","address":{"baseURL":"http://nas"}}])", -1, {}},
        {"name missing", QStringLiteral(R"([{%1,"address":{"baseURL":"http://nas"}}])").arg(id).toUtf8(), -1, {}},
        {"name a number", QStringLiteral(R"([{%1,"name":1,"address":{"baseURL":"http://nas"}}])").arg(id).toUtf8(), -1, {}},
        {"address missing", QStringLiteral(R"([{%1,"name":"K"}])").arg(id).toUtf8(), -1, {}},
        {"baseURL empty", QStringLiteral(R"([{%1,"name":"K","address":{"baseURL":""}}])").arg(id).toUtf8(), -1, {}},
        {"baseURL with a blank", QStringLiteral(R"([{%1,"name":"K","address":{"baseURL":"http://a b"}}])").arg(id).toUtf8(), -1, {}},
        {"serverID a number", QStringLiteral(R"([{%1,"name":"K","address":{"baseURL":"http://nas","serverID":7}}])").arg(id).toUtf8(), -1, {}},
        {"networks of numbers", QStringLiteral(R"([{%1,"name":"K","address":{"baseURL":"http://nas"},"networks":[1]}])").arg(id).toUtf8(), -1, {}},
        {"element not an object", "[1]", -1, {}},
        {"nested beyond the limit", QByteArray(2000, '[') + QByteArray(2000, ']'), -1, {}},
    };
    // Every row starts from fresh defaults and a fresh store, so no row sees another's bytes or
    // kept copy.
    for (const ServerStoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        Support::InMemoryDefaults defaults;
        defaults.set(MusicAssistantServerStore::defaultsKey(), QVariant(c.stored));
        MusicAssistantServerStore store(defaults);
        TestSupport::LogCapture log;
        const QList<MusicAssistantServerConfiguration> list = store.load();
        // Unreadable: an empty list, exactly one line, no verified server, and the load leaves the
        // stored bytes as they were.
        if (c.count < 0) {
            EXPECT_TRUE(list.isEmpty());
            EXPECT_EQ(serverStoreUnreadableLines(log), 1);
            // The line names the stored size: 4 bytes for "nope", 0 for the empty data.
            EXPECT_TRUE(log.contains(QStringLiteral("co.quorbel.tavlen.MusicAssistantSettings: stored server list is unreadable (%1 bytes)")
                                         .arg(c.stored.size())));
            EXPECT_FALSE(MusicAssistantServerStore::hasVerifiedServer(defaults));
            EXPECT_EQ(*defaults.dataValue(MusicAssistantServerStore::defaultsKey()).value(), c.stored);
            continue;
        }
        // Readable: no line, and the list saves back to the expected form and reads back equal.
        EXPECT_EQ(list.size(), c.count);
        EXPECT_EQ(serverStoreUnreadableLines(log), 0);
        ASSERT_TRUE(store.save(list));
        EXPECT_EQ(*defaults.dataValue(MusicAssistantServerStore::defaultsKey()).value(), c.writtenBack);
        EXPECT_EQ(store.load(), list);
    }
}

// A missing key and a string value stored in place of bytes both read as empty, and neither is
// reported with a line from the settings category, unlike the unreadable rows.
TEST(ServerStore, AbsentOrOtherTypeReadsEmptyWithoutALine)
{
    Support::InMemoryDefaults defaults;
    MusicAssistantServerStore store(defaults);
    TestSupport::LogCapture log;
    EXPECT_TRUE(store.load().isEmpty());
    // The text "[]" is stored as a string, not as bytes, and still reads as empty.
    defaults.set(MusicAssistantServerStore::defaultsKey(), QStringLiteral("[]"));
    EXPECT_TRUE(store.load().isEmpty());
    EXPECT_FALSE(MusicAssistantServerStore::hasVerifiedServer(defaults));
    EXPECT_TRUE(log.lines().filter(QStringLiteral("MusicAssistantSettings")).isEmpty());
}

// Saving over an unreadable record keeps its bytes aside once; a second unreadable record is
// never written over the kept one, and the list under the key stays as it was.
TEST(ServerStore, SavingOverAnUnreadableRecordKeepsItsBytes)
{
    // Two different unreadable lists, each failing on its id.
    const QByteArray first = R"([{"id":"not-a-uuid","name":"A","address":{"baseURL":"http://a:8095","serverID":"a"}}])";
    const QByteArray second = R"([{"id":"also-not","name":"B","address":{"baseURL":"http://b:8095"}}])";
    Support::InMemoryDefaults defaults;
    MusicAssistantServerStore store(defaults);
    EXPECT_EQ(MusicAssistantServerStore::unreadableKey(), "MusicAssistantServers.unreadable");

    // First save over unreadable bytes: they are copied under the side key with a kept-aside line,
    // and the new list is written.
    defaults.set(MusicAssistantServerStore::defaultsKey(), QVariant(first));
    {
        TestSupport::LogCapture log;
        ASSERT_TRUE(store.save({serverStoreKitchen()}));
        EXPECT_TRUE(log.contains(QStringLiteral("stored server list kept aside (%1 bytes)").arg(first.size())));
    }
    EXPECT_EQ(*defaults.dataValue(MusicAssistantServerStore::unreadableKey()).value(), first);
    EXPECT_EQ(store.load(), QList<MusicAssistantServerConfiguration>{serverStoreKitchen()});

    // The same bytes again: nothing new to keep, the save goes through.
    defaults.set(MusicAssistantServerStore::defaultsKey(), QVariant(first));
    // An empty list saves as "[]".
    ASSERT_TRUE(store.save({}));
    EXPECT_EQ(*defaults.dataValue(MusicAssistantServerStore::unreadableKey()).value(), first);
    EXPECT_EQ(*defaults.dataValue(MusicAssistantServerStore::defaultsKey()).value(), QByteArray("[]"));

    // Other unreadable bytes while the kept copy is occupied: nothing is written.
    defaults.set(MusicAssistantServerStore::defaultsKey(), QVariant(second));
    {
        TestSupport::LogCapture log;
        // The save returns false and logs that the list was not overwritten, so neither key
        // changes.
        EXPECT_FALSE(store.save({serverStoreKitchen()}));
        EXPECT_TRUE(log.contains(QStringLiteral("co.quorbel.tavlen.MusicAssistantSettings: stored server list is unreadable; not overwritten")));
    }
    EXPECT_EQ(*defaults.dataValue(MusicAssistantServerStore::defaultsKey()).value(), second);
    EXPECT_EQ(*defaults.dataValue(MusicAssistantServerStore::unreadableKey()).value(), first);
}
