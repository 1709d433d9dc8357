#include "Adapters/MusicAssistantPortAdapter.h"

#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"

namespace Tavlen {

MusicAssistantPortAdapter::MusicAssistantPortAdapter(std::shared_ptr<MusicAssistantKit::MusicAssistantBackend> backend)
    : backend_(std::move(backend))
{
}

MusicAssistantPortAdapter::~MusicAssistantPortAdapter()
{
    for (const auto& sender : std::as_const(activityStandIns_))
        sender.finish();
}

bool MusicAssistantPortAdapter::isConnected() const
{
    return backend_->isConnected();
}

QCoro::Task<void> MusicAssistantPortAdapter::probe(Support::CancellationToken token)
{
    const std::shared_ptr<MusicAssistantKit::MusicAssistantBackend> backend = backend_;
    auto probing = backend->probe(std::move(token));
    co_await std::move(probing);
}

Support::Channel<MusicAssistantKit::ConnectionState> MusicAssistantPortAdapter::connectionStates()
{
    return backend_->connectionStates();
}

Support::Channel<QList<MusicBackendKit::OutputActivity>> MusicAssistantPortAdapter::playbackActivity()
{
    // Stand-in until the backend publishes its activity: open, silent.
    auto [channel, sender] =
        Support::Channel<QList<MusicBackendKit::OutputActivity>>::make(Support::ChannelBuffering::unbounded());
    activityStandIns_.append(std::move(sender));
    return std::move(channel);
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
