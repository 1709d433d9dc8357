/*
 * Wraps one transport call so that its callers see only user-facing errors: any transport loading
 * failure becomes either the caller's chosen too-large error or offline, while every other
 * exception, cancellation included, passes through unchanged.
 */
#include "SkinMuseum/MuseumSend.h"

#include "SkinMuseum/MuseumTransport.h"
#include "SkinMuseum/MuseumTransportError.h"

namespace SkinMuseum {

QCoro::Task<MuseumResponse> museumSend(MuseumTransport& transport, MuseumRequest request, MuseumError whenTooLarge,
                                       Support::CancellationToken token)
{
    try {
        auto sending = transport.send(std::move(request), std::move(token));
        co_return co_await std::move(sending);
    } catch (const MuseumTransportError& error) {
        if (error.kind() == MuseumTransportError::Kind::bodyTooLarge)
            throw whenTooLarge;
        throw MuseumError::offline();
    }
}

} // namespace SkinMuseum
