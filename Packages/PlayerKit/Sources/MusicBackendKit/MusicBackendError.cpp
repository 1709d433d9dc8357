/*
 * Builds each error kind with only its own payload set, turns an error into the text shown to the
 * user, and compares and hashes errors over the kind and all four payloads. Every factory goes
 * through the private kind constructor, and the message kinds share withMessage.
 */
#include "MusicBackendKit/MusicBackendError.h"

#include "Support/HashCombine.h"

namespace MusicBackendKit {

MusicBackendError MusicBackendError::withMessage(Kind kind, QString message)
{
    MusicBackendError error(kind);
    // Shared by notConfigured, unreachable, backend and forbidden; the message is stored as given,
    // empty included.
    error.message_ = std::move(message);
    return error;
}

MusicBackendError MusicBackendError::notConfigured(QString message)
{
    return withMessage(Kind::notConfigured, std::move(message));
}

MusicBackendError MusicBackendError::notConnected()
{
    return MusicBackendError(Kind::notConnected);
}

MusicBackendError MusicBackendError::unreachable(QString message)
{
    return withMessage(Kind::unreachable, std::move(message));
}

MusicBackendError MusicBackendError::unauthorized()
{
    return MusicBackendError(Kind::unauthorized);
}

MusicBackendError MusicBackendError::notFound(MediaID id)
{
    MusicBackendError error(Kind::notFound);
    error.id_ = std::move(id);
    return error;
}

MusicBackendError MusicBackendError::unsupported(BackendCapabilities missing)
{
    MusicBackendError error(Kind::unsupported);
    error.capabilities_ = missing;
    return error;
}

MusicBackendError MusicBackendError::unknownOutput(OutputDevice::ID output)
{
    MusicBackendError error(Kind::unknownOutput);
    error.output_ = std::move(output);
    return error;
}

MusicBackendError MusicBackendError::backend(QString message)
{
    return withMessage(Kind::backend, std::move(message));
}

MusicBackendError MusicBackendError::forbidden(QString message)
{
    return withMessage(Kind::forbidden, std::move(message));
}

QString MusicBackendError::description() const
{
    switch (kind_) {
    case Kind::notConfigured:
    case Kind::unreachable:
    case Kind::backend:
    case Kind::forbidden: return message_;
    case Kind::notConnected: return QStringLiteral("Not connected to the music source.");
    case Kind::unauthorized: return QStringLiteral("The music source rejected the sign-in.");
    case Kind::notFound:
        // Built from the id: an album with raw value 42 reads "Could not find album 42.".
        return QStringLiteral("Could not find ") + id_.kind.rawValue() + QLatin1Char(' ')
            + id_.rawValue + QLatin1Char('.');
    case Kind::unsupported: return QStringLiteral("This music source does not support that.");
    case Kind::unknownOutput: return QStringLiteral("That output is not available.");
    }
    // Reached only by a kind value outside the enumerators, and gives an empty description.
    return {};
}

bool operator==(const MusicBackendError& a, const MusicBackendError& b)
{
    // Every payload counts: two unsupported errors with different missing capabilities are
    // unequal.
    return a.kind_ == b.kind_ && a.message_ == b.message_ && a.id_ == b.id_
        && a.capabilities_ == b.capabilities_ && a.output_ == b.output_;
}

size_t MusicBackendError::hash(size_t seed) const
{
    // Hashes the same fields that operator== compares, so equal errors hash alike.
    return Support::hashFields(seed, static_cast<int>(kind_), message_, id_, capabilities_,
                               output_);
}

} // namespace MusicBackendKit
