// The ranking rules: candidates for a Wi-Fi network, decisions from partial outcomes, the texts
// of a choice, the library label and the Tailscale test.
#include "MusicAssistantKit/Discovery/MusicAssistantServerRanking.h"

#include "DiscoveryTesting.h"
#include "QtPrinting.h"

#include <gtest/gtest.h>

using namespace MusicAssistantKit;
using namespace MusicAssistantKit::MusicAssistantServerRanking;
using DiscoveryTesting::server;

namespace {

// Four saved servers: a and c list Home among their networks, b lists none, and d has no server
// id.
class ServerRankingTest : public ::testing::Test {
protected:
    MusicAssistantServerConfiguration a = server(QStringLiteral("A"), QStringLiteral("http://a:8095"), QStringLiteral("ida"), {QStringLiteral("Home")});
    MusicAssistantServerConfiguration b = server(QStringLiteral("B"), QStringLiteral("http://b:8095"), QStringLiteral("idb"));
    MusicAssistantServerConfiguration c = server(QStringLiteral("C"), QStringLiteral("http://c:8095"), QStringLiteral("idc"),
                                                 {QStringLiteral("Office"), QStringLiteral("Home")});
    MusicAssistantServerConfiguration d = server(QStringLiteral("D"), QStringLiteral("http://d:8095"), std::nullopt, {QStringLiteral("Home")});
    QList<MusicAssistantServerConfiguration> list{a, b, c, d};
};

} // namespace

TEST_F(ServerRankingTest, NetworkServersFirstThenListOrder)
{
    // The SSID is trimmed before matching. Servers listing it come first in list order and the
    // rest follow in list order; the unverified d is left out even though it lists Home.
    const QList<Candidate> ranked = candidates(list, QStringLiteral(" Home "));
    const QList<Candidate> expected{{a, Basis::network(QStringLiteral("Home"))},
                                    {c, Basis::network(QStringLiteral("Home"))},
                                    {b, Basis::listOrder()}};
    EXPECT_EQ(ranked, expected);
}

TEST_F(ServerRankingTest, CaseCountsBlankSSIDRanksByOrder)
{
    // Matching is case-sensitive, so home matches nothing; an absent or blank SSID also ranks
    // every verified server by list order.
    const QList<Candidate> byOrder{{a, Basis::listOrder()}, {b, Basis::listOrder()}, {c, Basis::listOrder()}};
    EXPECT_EQ(candidates(list, QStringLiteral("home")), byOrder);
    EXPECT_EQ(candidates(list, std::nullopt), byOrder);
    EXPECT_EQ(candidates(list, QStringLiteral("  \t")), byOrder);
    // An unverified server is never a candidate, so a list holding only d gives nothing.
    EXPECT_TRUE(candidates({d}, QStringLiteral("Home")).isEmpty());
}

TEST_F(ServerRankingTest, NetworkEntriesAreTrimmedAndComparedCanonically)
{
    MusicAssistantServerConfiguration spaced = b;
    spaced.networks = {QStringLiteral(" Home\n")};
    // Stored network entries are trimmed too, and the basis reports the matched name without the
    // stray whitespace.
    EXPECT_EQ(candidates({spaced}, QStringLiteral("Home")).value(0).basis, Basis::network(QStringLiteral("Home")));

    MusicAssistantServerConfiguration decomposed = b;
    // A decomposed accent matches its composed form, so the match does not depend on how the text
    // was encoded.
    decomposed.networks = {QStringLiteral("Cafe\u0301")};
    const QList<Candidate> ranked = candidates({decomposed}, QStringLiteral("Caf\u00E9"));
    EXPECT_EQ(ranked.value(0).basis.kind, Basis::Kind::network);

    // Entries are compared one by one, never joined.
    MusicAssistantServerConfiguration split = b;
    split.networks = {QStringLiteral("Ho"), QStringLiteral("me")};
    EXPECT_EQ(candidates({split}, QStringLiteral("Home")).value(0).basis, Basis::listOrder());
}

TEST_F(ServerRankingTest, DecideRows)
{
    // Both candidates use the list-order basis, so only their order and the outcomes drive decide.
    const Candidate x{a, Basis::listOrder()};
    const Candidate y{b, Basis::listOrder()};
    struct DecideRankingCase {
        const char* id;
        QHash<QUuid, Outcome> outcomes;
        Decision expected;
    };
    // decide walks the candidates in order. It waits while an earlier one has no outcome, picks
    // the first reachable one once every candidate before it has failed, and gives none only when
    // all have failed. Timeouts, mismatches and refused schemas all count as failures, and
    // outcomes for other ids are ignored.
    const QList<DecideRankingCase> cases = {
        {"nothing yet", {}, Decision::undecided()},
        {"only the second answered", {{b.id, Outcome::reachable}}, Decision::undecided()},
        {"first timed out, second reachable", {{a.id, Outcome::timedOut}, {b.id, Outcome::reachable}}, Decision::chosen(y)},
        {"all failed", {{a.id, Outcome::mismatch}, {b.id, Outcome::unreachable}}, Decision::none()},
        {"first reachable, second pending", {{a.id, Outcome::reachable}}, Decision::chosen(x)},
        {"schema refused then reachable", {{a.id, Outcome::schemaUnsupported}, {b.id, Outcome::reachable}}, Decision::chosen(y)},
        {"an id that is no candidate", {{c.id, Outcome::reachable}}, Decision::undecided()},
    };
    for (const DecideRankingCase& row : cases) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(decide({x, y}, row.outcomes), row.expected);
    }
    // With no candidates there is nothing to wait for, so the decision is none.
    EXPECT_EQ(decide({}, {}), Decision::none());
}

TEST_F(ServerRankingTest, ReasonTexts)
{
    const auto generic = server(QStringLiteral("Music Assistant"), QStringLiteral("http://192.168.1.20:8095"), QStringLiteral("x"));
    // A generic name is replaced by the host. A list-order pick reads first reachable, unless its
    // address is a Tailscale one, in which case it reads via Tailscale; a network pick names the
    // network.
    EXPECT_EQ(reason(Candidate{generic, Basis::listOrder()}), QStringLiteral("192.168.1.20 \u2014 first reachable"));
    const auto studio = server(QStringLiteral("Studio"), QStringLiteral("http://100.64.0.1:8095"), QStringLiteral("x"));
    EXPECT_EQ(reason(Candidate{studio, Basis::listOrder()}), QStringLiteral("Studio \u2014 via Tailscale"));
    const auto home = server(QStringLiteral("Home"), QStringLiteral("http://nas:8095"), QStringLiteral("x"));
    EXPECT_EQ(reason(Candidate{home, Basis::network(QStringLiteral("Attic-5G"))}), QStringLiteral("Home \u2014 on network Attic-5G"));

    // A chosen decision uses its candidate's text and an undecided one has none; the boolean only
    // picks between the two texts for none.
    EXPECT_EQ(reason(Decision::chosen({home, Basis::listOrder()}), true), QStringLiteral("Home \u2014 first reachable"));
    EXPECT_EQ(reason(Decision::undecided(), true), std::nullopt);
    EXPECT_EQ(reason(Decision::none(), true), QStringLiteral("No Music Assistant server reachable"));
    EXPECT_EQ(reason(Decision::none(), false), QStringLiteral("No Music Assistant server tested yet"));
    EXPECT_EQ(checkingText(), QStringLiteral("Finding a server\u2026"));
    EXPECT_EQ(notCheckedText(), QStringLiteral("Not checked yet"));
}

TEST(ServerRankingTailscale, Rows)
{
    struct TailscaleRankingCase {
        const char* url;
        bool expected;
    };
    // The IPv4 rows bound the range: 100.64 through 100.127 match, while 100.63 and 100.128 do
    // not. The IPv6 prefix matches in any letter case, and malformed addresses match nothing.
    const QList<TailscaleRankingCase> cases = {
        {"http://100.64.0.1:8095", true},
        {"http://100.127.255.255:8095", true},
        {"http://[FD7A:115C:A1E0::1]:8095", true},
        {"http://100.63.0.1:8095", false},
        {"http://100.128.0.1:8095", false},
        // QUrl (Qt 6.4) reads a short IPv4 form as inet_aton does: "100.64.0" is 100.64.0.0,
        // an address of the range, and "100.64" is 100.0.0.64, which is not.
        {"http://100.64.0:8095", true},
        {"http://100.64:8095", false},
        {"http://100.64.0.256:8095", false},
        {"http://100..1.2:8095", false},
        {"http://nas.example.com:8095", false},
        {"http://nas.tail1234.ts.net:8095", true},
        {"http://nas.tail1234.ts.net.:8095", true},
        {"https://NAS.TAIL1234.TS.NET", true},
        {"http://fd7a:8095", false},
        {"file:///tmp/x", false},
    };
    // Hosts under ts.net match with or without a trailing dot and in any letter case; a bare fd7a
    // is a host name, not an IPv6 address, and a file URL has no host to test.
    for (const TailscaleRankingCase& row : cases) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(isTailscale(QUrl(QString::fromLatin1(row.url))), row.expected);
    }
}

TEST(ServerRankingLibraryLabel, Rows)
{
    const auto kitchen = server(QStringLiteral(" Kitchen "), QStringLiteral("http://k:8095"), QStringLiteral("k"));
    const auto generic = server(QStringLiteral("Music Assistant (abc123)"), QStringLiteral("http://g:8095"), QStringLiteral("g"));
    // A specific name is given trimmed when the count is two or more, while a count of one, a
    // generic name or an absent server gives no label.
    EXPECT_EQ(libraryLabel(kitchen, 2), QStringLiteral("Kitchen"));
    EXPECT_EQ(libraryLabel(kitchen, 1), std::nullopt);
    EXPECT_EQ(libraryLabel(generic, 3), std::nullopt);
    EXPECT_EQ(libraryLabel(std::nullopt, 3), std::nullopt);
}
