// Radio against the scripted server: the two listings with their counts, paging by the elements
// the server sent, and adding a station.
#include "BackendFixture.h"

using namespace Qt::Literals::StringLiterals;
using namespace NetworkTestSupport::MusicAssistantJSON;
using MusicAssistantKit::MAJSON;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::LibraryRadio;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::MusicBackendError;
using NetworkTestSupport::Started;
using NetworkTestSupport::spinUntil;

// Every radio test starts connected.
class BackendRadioTest : public BackendTest {
protected:
    void SetUp() override { connectNow(); }

    // `count` stations, of which those at `broken` positions lack their name.
    static QString stations(int count, const QList<int>& broken = {})
    {
        // For example, stations(3, {1}) gives three stations and the middle one has no name.
        QJsonArray items;
        for (int index = 0; index < count; ++index) {
            QJsonObject station{{"item_id", index}, {"name", u"Station %1"_s.arg(index)},
                                {"uri", u"library://radio/%1"_s.arg(index)}};
            if (broken.contains(index))
                station.remove(u"name"_s);
            items.append(station);
        }
        return jsonText(items);
    }
};

TEST_F(BackendRadioTest, BothListingsSendTheirRequestsTogether)
{
    // Both replies are held, so heldCount reaching 2 shows that the list request and the count
    // request are both out before either is answered.
    server.script(u"music/radios/library_items"_s, Script::held(stations(2)));
    server.script(u"music/radios/count"_s, Script::held(u"12"_s));
    // A page is {offset, limit}: later, favoriteRadios({10, 5}) sends offset 10 and limit 5.
    Started<MusicBackendKit::Page<LibraryRadio>> all(backend->radios({0, 10}, {}));
    ASSERT_TRUE(spinUntil([&] { return server.heldCount() == 2; }));
    server.releaseHeld();
    ASSERT_TRUE(all.waitDone());
    EXPECT_EQ(all.value().items.size(), 2);
    // The ID comes from the station's uri and the name from its name; fields the station lacks
    // stay empty.
    EXPECT_EQ(all.value().items[0],
              LibraryRadio(MediaID(MediaKind::radio, u"library://radio/0"_s), u"Station 0"_s, std::nullopt, std::nullopt));
    EXPECT_EQ(all.value().total, 12);

    server.script(u"music/radios/library_items"_s, Script::result(stations(1)));
    server.script(u"music/radios/count"_s, Script::result(u"1"_s));
    TestSupport::runTask(backend->favoriteRadios({10, 5}, {}));
    const auto lists = server.requestsOf(u"music/radios/library_items"_s);
    const auto counts = server.requestsOf(u"music/radios/count"_s);
    ASSERT_EQ(lists.size(), 2);
    EXPECT_EQ(lists[0].args, MAJSON::object({{u"limit"_s, 10}, {u"offset"_s, 0}, {u"order_by"_s, u"sort_name"_s}}));
    // The full listing's count takes no arguments.
    EXPECT_EQ(counts[0].args, MAJSON::object({}));
    // The favorites listing adds favorite to the list request and favorite_only to the count.
    EXPECT_EQ(lists[1].args, MAJSON::object({{u"favorite"_s, true}, {u"limit"_s, 5}, {u"offset"_s, 10},
                                             {u"order_by"_s, u"sort_name"_s}}));
    EXPECT_EQ(counts[1].args, MAJSON::object({{u"favorite_only"_s, true}}));
}

TEST_F(BackendRadioTest, ReplyShapesAndCounts)
{
    server.script(u"music/radios/count"_s, Script::result(u"12"_s));
    // A list reply that is an object or null gives an empty page that keeps the total of 12 and
    // has no next offset.
    for (const QString& reply : {u"{}"_s, u"null"_s}) {
        server.script(u"music/radios/library_items"_s, Script::result(reply));
        const auto page = TestSupport::runTask(backend->radios({0, 10}, {}));
        EXPECT_TRUE(page.items.isEmpty());
        EXPECT_EQ(page.total, 12);
        EXPECT_FALSE(page.nextOffset);
    }
    server.script(u"music/radios/library_items"_s, Script::result(stations(2)));
    // A fractional count, a count sent as a string, or a failed count leaves the total unknown,
    // while the page is still served.
    for (const Script& count : {Script::result(u"12.5"_s), Script::result(u"\"12\""_s), Script::error(5)}) {
        server.script(u"music/radios/count"_s, count);
        const auto page = TestSupport::runTask(backend->radios({0, 10}, {}));
        EXPECT_EQ(page.items.size(), 2);
        EXPECT_FALSE(page.total);
    }
    server.script(u"music/radios/count"_s, Script::result(u"12"_s));
    // A failed list fails the whole call, even when the count succeeds.
    server.script(u"music/radios/library_items"_s, Script::error(5, u"down"_s));
    EXPECT_EQ(backendFailure(backend->radios({0, 10}, {})),
              MusicBackendError::backend(u"The Music Assistant server reported an error."_s));
    TestSupport::runTask(backend->disconnect({}));
    EXPECT_EQ(backendFailure(backend->favoriteRadios({0, 10}, {})), MusicBackendError::notConnected());
}

// Elements that do not read still count for paging: the next page starts after everything the
// server sent, so it neither overlaps this one nor ends the list early.
TEST_F(BackendRadioTest, PagingCountsTheElementsTheServerSent)
{
    // Stations 10 and 20 have no name; the count fails, so the total is unknown.
    server.script(u"music/radios/library_items"_s, Script::result(stations(100, {10, 20})));
    server.script(u"music/radios/count"_s, Script::error(5));
    const auto open = TestSupport::runTask(backend->radios({200, 100}, {}));
    // 98 stations read, but all 100 elements count: the next page starts at 200 + 100 = 300.
    EXPECT_EQ(open.items.size(), 98);
    EXPECT_EQ(open.offset, 200);
    EXPECT_EQ(open.nextOffset, 300);

    server.script(u"music/radios/count"_s, Script::result(u"250"_s));
    // With a total of 250, a page at 0 of 100 leads on to 100, while a page at 200 reaches 300,
    // past 250, and is the last.
    EXPECT_EQ(TestSupport::runTask(backend->radios({0, 100}, {})).nextOffset, 100);
    EXPECT_FALSE(TestSupport::runTask(backend->radios({200, 100}, {})).nextOffset);

    // Two elements that neither read as stations: with the total still 250 and a full page of 2
    // sent, a page that reads nothing has no next offset.
    server.script(u"music/radios/library_items"_s, Script::result(u"[{\"x\":1},{\"y\":2}]"_s));
    const auto nothing = TestSupport::runTask(backend->radios({0, 2}, {}));
    EXPECT_TRUE(nothing.items.isEmpty());
    EXPECT_FALSE(nothing.nextOffset);
}

TEST_F(BackendRadioTest, AddingAStation)
{
    server.script(u"builtin/add_radio"_s, Script::result(u"null"_s));
    const QString address = u"http://radio.example/stream"_s;
    // With a null reply, the station is built from the given address and name.
    EXPECT_EQ(TestSupport::runTask(backend->addRadio(address, u"Jazz"_s, {})),
              LibraryRadio(MediaID(MediaKind::radio, address), u"Jazz"_s, std::nullopt, std::nullopt));
    // A null name is still sent under the name key.
    TestSupport::runTask(backend->addRadio(address, QString(), {}));
    const auto sent = server.requestsOf(u"builtin/add_radio"_s);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].args, MAJSON::object({{u"name"_s, u"Jazz"_s}, {u"url"_s, address}}));
    EXPECT_EQ(sent[1].args, MAJSON::object({{u"name"_s, QString()}, {u"url"_s, address}}));

    // When the reply is a record, its uri and name ("Jazz FM") win over what was given, and
    // favorite comes through as false.
    server.script(u"builtin/add_radio"_s,
                  Script::result(u"{\"item_id\":31,\"name\":\"Jazz FM\",\"uri\":\"library://radio/31\",\"favorite\":false}"_s));
    EXPECT_EQ(TestSupport::runTask(backend->addRadio(address, u"Jazz"_s, {})),
              LibraryRadio(MediaID(MediaKind::radio, u"library://radio/31"_s), u"Jazz FM"_s, std::nullopt, false));

    server.script(u"builtin/add_radio"_s, Script::error(12));
    // Code 12 fails as unsupported with empty capabilities and marks builtin/add_radio as not
    // offered.
    EXPECT_EQ(backendFailure(backend->addRadio(address, u"Jazz"_s, {})),
              MusicBackendError::unsupported(BackendCapabilities()));
    EXPECT_FALSE(backend->supports(u"builtin/add_radio"));
    server.script(u"builtin/add_radio"_s, Script::result(u"null"_s));
    TestSupport::runTask(backend->addRadio(address, u"Jazz"_s, {}));
    // Five requests from five calls: adding a station still sends its request after the command
    // was marked not offered.
    EXPECT_EQ(server.requestsOf(u"builtin/add_radio"_s).size(), 5);
}
