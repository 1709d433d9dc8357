/*
 * Checks the user-facing sentence for each MusicAssistantError case, equality and hashing of
 * errors by case and payload, MusicAssistantClient::describe for decoder and other errors, and the
 * delays a ReconnectPolicy gives. Each test builds its values directly and compares them with
 * fixed expectations, so no client connects and no server takes part. The reconnect tests pass
 * their own random source, which lets them check the exact ends of the jitter band.
 */
#include "MusicAssistantKit/Client/MusicAssistantClient.h"
#include "MusicAssistantKit/Client/MusicAssistantError.h"
#include "MusicAssistantKit/Client/ReconnectPolicy.h"
#include "MusicAssistantKit/MADecodeError.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

using namespace MusicAssistantKit;
using namespace std::chrono_literals;

TEST(MusicAssistantError, EveryCaseHasItsSentence)
{
    // Several different cases share this one sentence: transport codes -1004 and -1, a timeout, a
    // failed handshake and a disconnect. The loop streams debugText on failure so the failing case
    // can still be told apart.
    const QString unreachable = QStringLiteral("Can't reach the Music Assistant server.");
    // In the schema rows, a first value below 28 gives the too-old sentence naming 28. The pairs
    // 70/66 and 28/66 both give the too-new sentence, which names the second value.
    const std::pair<MusicAssistantError, QString> cases[] = {
        {MusicAssistantError::transport(-1022),
         QStringLiteral("App Transport Security requires https for this address (network error -1022).")},
        {MusicAssistantError::transport(-1004), unreachable},
        {MusicAssistantError::transport(-1), unreachable},
        {MusicAssistantError::transport(-1103), QStringLiteral("The Music Assistant server's answer was too large to read.")},
        {MusicAssistantError::transport(-1150), QStringLiteral("The Music Assistant server sent more than Tavlen can read.")},
        {MusicAssistantError::schemaUnsupported(27, 20),
         QStringLiteral("This Music Assistant server is too old for Tavlen (schema 27; needs 28 or later).")},
        {MusicAssistantError::schemaUnsupported(70, 66),
         QStringLiteral("This Music Assistant server is too new for Tavlen (it needs clients newer than schema 66).")},
        {MusicAssistantError::schemaUnsupported(28, 66),
         QStringLiteral("This Music Assistant server is too new for Tavlen (it needs clients newer than schema 66).")},
        {MusicAssistantError::server(7, QStringLiteral("x")), QStringLiteral("The Music Assistant server reported an error.")},
        {MusicAssistantError::timeout(QStringLiteral("players/all")), unreachable},
        {MusicAssistantError::decoding(QStringLiteral("players/get"), QStringLiteral("d")),
         QStringLiteral("The Music Assistant server's answer could not be read.")},
        {MusicAssistantError::invalidURL(), QStringLiteral("The Music Assistant address is not valid.")},
        {MusicAssistantError::handshakeFailed(), unreachable},
        {MusicAssistantError::serverMismatch(), QStringLiteral("A different Music Assistant server answered at this address.")},
        {MusicAssistantError::tokenRejected(), QStringLiteral("The Music Assistant token was rejected.")},
        {MusicAssistantError::unauthenticated(), QStringLiteral("Music Assistant needs a token before it will answer.")},
        {MusicAssistantError::disconnected(), unreachable},
        {MusicAssistantError::notConnected(), QStringLiteral("Not connected to Music Assistant.")},
    };
    for (const auto& [error, sentence] : cases)
        EXPECT_EQ(error.description(), sentence) << error.debugText().toStdString();
}

TEST(MusicAssistantError, EqualByCaseAndPayload)
{
    // The payload counts: two server errors with the same code but different text are unequal, and
    // so are two transport errors with different codes.
    EXPECT_NE(MusicAssistantError::server(7, QStringLiteral("a")), MusicAssistantError::server(7, QStringLiteral("b")));
    EXPECT_EQ(MusicAssistantError::timeout(QStringLiteral("players/all")),
              MusicAssistantError::timeout(QStringLiteral("players/all")));
    EXPECT_NE(MusicAssistantError::transport(-1004), MusicAssistantError::transport(-1003));
    EXPECT_NE(MusicAssistantError::disconnected(), MusicAssistantError::handshakeFailed());
    // Equal errors must hash alike, so that they can be used as keys in Qt hashes.
    EXPECT_EQ(qHash(MusicAssistantError::transport(-1)), qHash(MusicAssistantError::transport(-1)));
}

TEST(MusicAssistantClientDescribe, UsesTheDecodersTextElseUnreadable)
{
    // With an empty path, the text still ends in " at " followed by nothing, so the key is named
    // but no location is given.
    EXPECT_EQ(MusicAssistantClient::describe(MADecodeError(MADecodeError::Kind::missingKey, {}, QStringLiteral("server_id"))),
              QStringLiteral("missing key server_id at "));
    // Path components are joined with dots.
    EXPECT_EQ(MusicAssistantClient::describe(
                  MADecodeError(MADecodeError::Kind::typeMismatch, {QStringLiteral("player"), QStringLiteral("volume")})),
              QStringLiteral("type mismatch at player.volume"));
    // Anything that is not an MADecodeError is described as unreadable, and that includes a
    // MusicAssistantError.
    EXPECT_EQ(MusicAssistantClient::describe(std::runtime_error("x")), QStringLiteral("unreadable"));
    EXPECT_EQ(MusicAssistantClient::describe(MusicAssistantError::disconnected()), QStringLiteral("unreadable"));
}

TEST(ReconnectPolicy, DefaultPolicyDrawsWithinItsJitterAndReachesBothEnds)
{
    const ReconnectPolicy policy = ReconnectPolicy::defaultPolicy();
    // The random source is injected. 0 is the low end of the jitter, randomRange the high end and
    // half of it the middle, so attempt 1 gives 0.8, 1.2 and 1.0 seconds: a one-second step with
    // ±20 %.
    const auto lowest = [] { return std::uint64_t(0); };
    const auto highest = [] { return ReconnectPolicy::randomRange; };
    const auto middle = [] { return ReconnectPolicy::randomRange / 2; };
    using Seconds = std::chrono::duration<double>;
    const auto seconds = [](ReconnectPolicy::Duration d) { return Seconds(d).count(); };

    EXPECT_NEAR(seconds(policy.delay(1, lowest)), 0.8, 1e-9);
    EXPECT_NEAR(seconds(policy.delay(1, highest)), 1.2, 1e-9);
    EXPECT_NEAR(seconds(policy.delay(1, middle)), 1.0, 1e-9);
    // Attempts 0, 6, 100 and -3 all get the cap. The values 24 and 36 seconds are 30 s with 20 %
    // taken off and 20 % added.
    for (qint64 attempt : {qint64(0), qint64(6), qint64(100), qint64(-3)}) {
        EXPECT_NEAR(seconds(policy.delay(attempt, lowest)), 24.0, 1e-9) << attempt;
        EXPECT_NEAR(seconds(policy.delay(attempt, highest)), 36.0, 1e-9) << attempt;
    }
    // Attempt 5 at the high end gives 19.2 s, which is a 16 s step times 1.2.
    EXPECT_NEAR(seconds(policy.delay(5, highest)), 19.2, 1e-9);
    // With the default random source, every draw must stay inside the 0.8 to 1.2 s band.
    for (int i = 0; i < 100; ++i) {
        const double drawn = seconds(policy.delay(1));
        EXPECT_GE(drawn, 0.8);
        EXPECT_LE(drawn, 1.2);
    }
}

TEST(ReconnectPolicy, WithoutJitterGivesTheSmallerOfStepAndCap)
{
    // The steps are 5 s and 50 s, the cap is 30 s and the jitter is 0. Attempt 1 takes 5 s,
    // attempt 2 is cut from 50 s to the 30 s cap, and attempt 3, past the steps, takes the cap.
    const ReconnectPolicy policy{{5s, 50s}, 30s, 0};
    EXPECT_EQ(policy.delay(1), ReconnectPolicy::Duration(5s));
    EXPECT_EQ(policy.delay(2), ReconnectPolicy::Duration(30s));
    EXPECT_EQ(policy.delay(3), ReconnectPolicy::Duration(30s));
    // Equality compares steps, cap and jitter together, so this policy is unequal to the default
    // one.
    EXPECT_EQ(policy, (ReconnectPolicy{{5s, 50s}, 30s, 0}));
    EXPECT_NE(policy, ReconnectPolicy::defaultPolicy());
}
