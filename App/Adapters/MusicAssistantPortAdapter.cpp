/*
 * Forwards each MusicAssistantPort member to one shared MusicAssistantBackend and returns the
 * backend's channels, endpoint and connection state unchanged.
 */
#include "Adapters/MusicAssistantPortAdapter.h"

#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"

namespace Tavlen {

MusicAssistantPortAdapter::MusicAssistantPortAdapter(std::shared_ptr<MusicAssistantKit::MusicAssistantBackend> backend)
    : backend_(std::move(backend))
{
}

bool MusicAssistantPortAdapter::isConnected() const
{
    return backend_->isConnected();
}

QCoro::Task<void> MusicAssistantPortAdapter::probe(Support::CancellationToken token)
{
    // The backend is copied into the coroutine frame, so it stays alive across the suspension even
    // if the adapter is destroyed while the probe runs.
    const std::shared_ptr<MusicAssistantKit::MusicAssistantBackend> backend = backend_;
    auto probing = backend->probe(std::move(token));
    // An exception thrown by the backend's probe task is rethrown here, so it reaches the caller
    // through this task.
    co_await std::move(probing);
}

Support::Channel<MusicAssistantKit::ConnectionState> MusicAssistantPortAdapter::connectionStates()
{
    return backend_->connectionStates();
}

Support::Channel<QList<MusicBackendKit::OutputActivity>> MusicAssistantPortAdapter::playbackActivity()
{
    return backend_->playbackActivity();
}

std::optional<MusicAssistantKit::MusicAssistantSendspinEndpoint> MusicAssistantPortAdapter::sendspinEndpoint() const
{
    return backend_->sendspinEndpoint();
}

void MusicAssistantPortAdapter::setLocalSendspinClientID(std::optional<QString> id)
{
    backend_->setLocalSendspinClientID(std::move(id));
}

} // namespace Tavlen
