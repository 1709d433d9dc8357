/*
 * Maps each AsyncError kind to one fixed English sentence, which serves both as the
 * std::logic_error message and as description().
 */
#include "Support/AsyncError.h"

namespace Support {

namespace {

QString sentence(AsyncError::Kind kind)
{
    switch (kind) {
    case AsyncError::Kind::abandoned:
        return QStringLiteral("The result was abandoned: nothing is left that could deliver it.");
    case AsyncError::Kind::waitedTwice:
        return QStringLiteral("A result that can be awaited once was awaited a second time.");
    case AsyncError::Kind::concurrentWaits:
        return QStringLiteral("A second wait started while the one wait allowed was still waiting.");
    case AsyncError::Kind::noEventLoop:
        return QStringLiteral("A coroutine waited on a thread that has no event loop to resume it.");
    }
    // Reached only for a value outside the enumeration, such as one cast from an integer, and
    // gives an empty text.
    return {};
}

} // namespace

// The kind is kept, so description() rebuilds the same sentence on each call.
AsyncError::AsyncError(Kind kind) : std::logic_error(sentence(kind).toStdString()), kind_(kind) {}

QString AsyncError::description() const
{
    return sentence(kind_);
}

} // namespace Support
