// Small steps shared by the backend's operation files: the held client or notConnected, the
// check that the backend still exists after a wait, and decoding a reply with the client's
// decoding error, and the count child of a listing page.
#pragma once

#include "MusicAssistantKit/Client/MusicAssistantClient.h"
#include "MusicAssistantKit/Client/MusicAssistantError.h"
#include "MusicAssistantKit/MAJSON.h"

#include "MusicBackendKit/MusicBackendError.h"

#include "Support/CancelledError.h"

#include <memory>

namespace MusicAssistantKit::MusicAssistantBackendSteps {

inline std::shared_ptr<MusicAssistantClient> requireClient(const std::shared_ptr<MusicAssistantClient>& client)
{
    if (!client)
        throw MusicBackendKit::MusicBackendError::notConnected();
    return client;
}

// A backend destroyed during a wait ends the operation as cancelled.
template <typename Backend>
void ensureAlive(const std::weak_ptr<Backend>& weak)
{
    if (weak.expired())
        throw Support::CancelledError();
}

template <typename T>
T decodeReply(const MAJSON& reply, const QString& command)
{
    try {
        return reply.template decode<T>();
    } catch (const std::exception& error) {
        throw MusicAssistantError::decoding(command, MusicAssistantClient::describe(error));
    }
}

// The count child of a listing page: never fails; no count is JSON null.
inline QCoro::Task<MAJSON> countOrNull(std::shared_ptr<MusicAssistantClient> client, MARequest request,
                                       Support::CancellationToken token)
{
    try {
        auto calling = client->call(std::move(request), std::nullopt, token);
        co_return co_await std::move(calling);
    } catch (...) {
        co_return MAJSON();
    }
}

} // namespace MusicAssistantKit::MusicAssistantBackendSteps
