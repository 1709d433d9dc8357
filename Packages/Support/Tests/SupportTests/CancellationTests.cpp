/*
 * Tests CancellationSource and CancellationToken: a default token, onCancel callbacks and their
 * registrations, sources linked to a parent token, and a CancelledError that is not a
 * UserFacingError. That last rule lets code that rethrows user-facing errors in other words pass a
 * cancellation through unchanged.
 */
#include "Support/CancellationSource.h"
#include "Support/CancellationToken.h"
#include "Support/CancelledError.h"
#include "Support/UserFacingError.h"

#include <gtest/gtest.h>

#include <type_traits>

using Support::CancellationSource;
using Support::CancellationToken;
using Support::CancelledError;

static_assert(std::is_base_of_v<std::exception, CancelledError>);
static_assert(!std::is_base_of_v<Support::UserFacingError, CancelledError>,
              "error mapping must let a cancellation through unchanged");

TEST(Cancellation, defaultTokenIsNeverCancelled)
{
    // A default token has no source, so it can never become cancelled.
    const CancellationToken token;
    EXPECT_FALSE(token.isCancelled());
    EXPECT_FALSE(token.canBeCancelled());
    EXPECT_NO_THROW(token.throwIfCancelled());
}

TEST(Cancellation, callbacksRunOnceAtCancelOrAtOnceWhenAlreadyCancelled)
{
    CancellationSource source;
    const CancellationToken token = source.token();
    int before = 0;
    int dropped = 0;
    auto registration = token.onCancel([&] { ++before; });
    {
        // The registration is dropped at the end of this block, which unregisters the callback;
        // dropped stays 0.
        auto gone = token.onCancel([&] { ++dropped; });
    }
    source.cancel();
    // A second cancel runs no callback again; before stays 1.
    source.cancel();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(dropped, 0);
    EXPECT_THROW(token.throwIfCancelled(), CancelledError);

    int late = 0;
    // Registering on an already cancelled token runs the callback inside onCancel.
    auto lateRegistration = token.onCancel([&] { ++late; });
    EXPECT_EQ(late, 1);
}

TEST(Cancellation, linkedSourceFollowsItsParentButNotTheOtherWay)
{
    CancellationSource parent;
    // The child and sibling follow the parent's token; cancelling the child reaches neither the
    // parent nor the sibling.
    CancellationSource child(parent.token());
    CancellationSource sibling(parent.token());
    child.cancel();
    EXPECT_FALSE(parent.isCancelled());
    EXPECT_FALSE(sibling.isCancelled());

    // The link moves with the source: cancelling the parent still reaches the moved-to source.
    CancellationSource moved = std::move(sibling);
    parent.cancel();
    EXPECT_TRUE(moved.isCancelled());
    EXPECT_TRUE(moved.token().isCancelled());

    // Linking to a parent that is already cancelled starts cancelled.
    CancellationSource late(parent.token());
    EXPECT_TRUE(late.isCancelled());
}

TEST(Cancellation, mappingThatWrapsFailuresPassesCancellationThrough)
{
    // Catches only UserFacingError; the static_assert above guarantees CancelledError passes
    // through, and a PlainError comes out as a PlainError either way.
    const auto mapped = [](auto&& work) {
        try {
            work();
        } catch (const Support::UserFacingError& error) {
            throw Support::PlainError(QStringLiteral("Loading failed: ") + error.description());
        }
    };
    EXPECT_THROW(mapped([] { throw CancelledError(); }), CancelledError);
    EXPECT_THROW(mapped([] { throw Support::PlainError(QStringLiteral("x")); }),
                 Support::PlainError);
}
