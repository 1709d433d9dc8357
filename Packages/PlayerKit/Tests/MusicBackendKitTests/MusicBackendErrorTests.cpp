/*
 * Checks MusicBackendError's texts and comparisons, and the bit-set behaviour of
 * BackendCapabilities and PlaylistEditing. Each error kind carries the sentence given by the
 * source, has a fixed sentence, or, for notFound, builds one from the media kind and raw value.
 * what() must return the same text as description() in UTF-8. Equality and hashing compare both
 * the kind and its payload.
 */
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicBackendKit/PlaylistEditing.h"

#include <gtest/gtest.h>

using namespace MusicBackendKit;

TEST(MusicBackendErrorTest, DescriptionsAreTheSourceSentenceOrTheFixedText)
{
    using E = MusicBackendError;
    struct Case {
        E error;
        QString description;
    };
    const Case cases[] = {
        {E::notFound(MediaID(MediaKind::playlist, "7")), "Could not find playlist 7."},
        {E::notFound(MediaID(MediaKind::radio, "r")), "Could not find radio r."},
        {E::notFound(MediaID(MediaKind::track, "a b:c")), "Could not find track a b:c."},
        {E::unsupported(BackendCapabilities::favorites),
         "This music source does not support that."},
        {E::unsupported(BackendCapabilities::radio | BackendCapabilities::search),
         "This music source does not support that."},
        {E::notConfigured(""), ""},
        {E::notConfigured("Choose a music folder."), "Choose a music folder."},
        {E::unreachable("Server down."), "Server down."},
        {E::backend("Odd reply."), "Odd reply."},
        {E::forbidden("Admins only."), "Admins only."},
        {E::notConnected(), "Not connected to the music source."},
        {E::unauthorized(), "The music source rejected the sign-in."},
        {E::unknownOutput(OutputDevice::ID("x")), "That output is not available."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.description(), c.description);
        EXPECT_STREQ(c.error.what(), c.description.toUtf8().constData());
    }
}

TEST(MusicBackendErrorTest, EqualityCoversKindAndPayload)
{
    using E = MusicBackendError;
    // The capability payload takes part in equality, so unsupported errors for different
    // capabilities differ.
    EXPECT_NE(E::unsupported(BackendCapabilities::remoteOutputs),
              E::unsupported(BackendCapabilities::favorites));
    EXPECT_EQ(E::notFound(MediaID(MediaKind::album, "1")), E::notFound(MediaID(MediaKind::album, "1")));
    EXPECT_EQ(qHash(E::notFound(MediaID(MediaKind::album, "1"))),
              qHash(E::notFound(MediaID(MediaKind::album, "1"))));
    EXPECT_NE(E::notFound(MediaID(MediaKind::album, "1")), E::notFound(MediaID(MediaKind::artist, "1")));
    // The same text under different kinds is still unequal.
    EXPECT_NE(E::backend("x"), E::forbidden("x"));
    EXPECT_EQ(E::unsupported(BackendCapabilities::radio).capabilities(), BackendCapabilities::radio);
}

TEST(BackendCapabilitiesTest, ContainsMeansEveryBitIsSet)
{
    // of combines the listed flags; together these two give raw value 257.
    const auto set = BackendCapabilities::of({BackendCapabilities::search, BackendCapabilities::radio});
    EXPECT_EQ(set.rawValue, 257);
    EXPECT_TRUE(set.contains(BackendCapabilities::radio));
    EXPECT_TRUE(set.contains(BackendCapabilities(257)));
    // contains needs every bit of its argument, so one missing flag makes it false, while the
    // empty set is contained in any set.
    EXPECT_FALSE(set.contains(BackendCapabilities::radio | BackendCapabilities::favorites));
    EXPECT_TRUE(set.contains(BackendCapabilities()));
    EXPECT_EQ(BackendCapabilities::queueEditing.rawValue, 512);

    const auto editing = PlaylistEditing::rename;
    EXPECT_TRUE(editing.contains(PlaylistEditing::rename));
    EXPECT_FALSE(editing.contains(PlaylistEditing::delete_));
}
