/*
 * Serves the PulseAudio server's sinks as output devices. shareFor keeps one PulseShare per server
 * address, holding the connection and the listeners of default-sink changes; it is made on first
 * use and replaced when its connection is no longer good. defaultOutputDeviceChanges subscribes
 * the share once to server and sink events. Their handler, onEvent, reads the default sink's name,
 * looks that sink up and passes its id to every listener whose last seen id differs. Device ids
 * are sink indexes plus one, and describe subtracts the one again before querying.
 */
#include "AudioCore/Output/SystemOutputDeviceProvider.h"

#include "AudioCore/AudioOutputLog.h"
#include "AudioCore/Engine/OutputBackend.h"
#include "AudioCore/Engine/OutputNode.h"
#include "AudioCore/Output/OutputTransport.h"
#include "AudioCore/Output/PulseConnection.h"
#include "AudioCore/Output/PulseError.h"
#include "AudioCore/Output/PulseQueries.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>

#include <map>
#include <mutex>

namespace AudioCore {

namespace {

// A sink rate outside this range is reported by describe as 0, and its latency as 0 as well.
constexpr double lowestRate = 8000;
constexpr double highestRate = 384000;

// One stream of default-sink changes.
struct Listener {
    Support::ChannelSender<quint32> sender;
    // The id this listener last received or was seeded with; only a different id is pushed.
    std::optional<quint32> last;
};

// The process-wide connection to one server, with the change listeners fed from its
// subscription on the mainloop thread.
struct PulseShare {
    // Guards listeners against defaultSinkIs on the mainloop thread racing with callers adding or
    // removing listeners.
    std::mutex listenersMutex;
    std::vector<std::shared_ptr<Listener>> listeners;
    // Held by callers around subscribe() so the flag is checked and set by one thread at a time.
    std::mutex subscribeMutex;
    bool subscribed = false;
    std::unique_ptr<PulseConnection> connection; // last: goes first, stopping the callbacks

    void defaultSinkIs(quint32 id)
    {
        std::lock_guard lock(listenersMutex);
        for (const auto& listener : listeners) {
            // Each listener is compared on its own, so an event that finds the same default sink
            // pushes nothing to a listener that already has it, while one seeded with an older id
            // still gets the new one.
            if (listener->last != id) {
                listener->last = id;
                listener->sender.push(id);
            }
        }
    }
};

std::shared_ptr<PulseShare> shareFor(const QByteArray& server)
{
    // The map lives for the whole process and the mutex serialises lookups. shares[server] inserts
    // an empty pointer on first use, which the check below fills.
    static std::mutex mutex;
    static std::map<QByteArray, std::shared_ptr<PulseShare>> shares;
    std::lock_guard lock(mutex);
    std::shared_ptr<PulseShare>& share = shares[server];
    // A replaced share starts with a new connection and no listeners; holders of the old share
    // keep it alive until they let go of it.
    if (!share || !share->connection->isGood()) {
        auto made = std::make_shared<PulseShare>();
        made->connection = std::make_unique<PulseConnection>(server, "tv-pulse");
        share = made;
    }
    return share;
}

// Example: sink index 0 becomes id 1 and index 5 becomes id 6; the invalid index gives no id.
std::optional<quint32> idOf(quint32 index)
{
    if (index == PA_INVALID_INDEX)
        return std::nullopt;
    return index + 1;
}

// Mainloop thread: a server or sink event; asks for the default sink and passes its id on.
void onEvent(pa_context* context, pa_subscription_event_type_t, uint32_t, void* data)
{
    // Every event, whatever its kind, starts two chained queries: the server info for the default
    // sink's name, then that sink by name. The share travels as data through both. The operations
    // are unreferenced at once because their answers arrive by callback.
    pa_operation* operation = pa_context_get_server_info(
        context,
        [](pa_context* context, const pa_server_info* info, void* data) {
            if (!info || !info->default_sink_name)
                return;
            pa_operation* lookup = pa_context_get_sink_info_by_name(
                context, info->default_sink_name,
                [](pa_context*, const pa_sink_info* sink, int eol, void* data) {
                    if (sink && eol == 0) {
                        if (const auto id = idOf(sink->index))
                            static_cast<PulseShare*>(data)->defaultSinkIs(*id);
                    }
                },
                data);
            if (lookup)
                pa_operation_unref(lookup);
        },
        data);
    if (operation)
        pa_operation_unref(operation);
}

bool subscribe(PulseShare& share)
{
    // A share is subscribed at most once; later change streams reuse the same subscription and
    // handler.
    if (share.subscribed)
        return true;
    PulseConnection& connection = *share.connection;
    share.subscribed = connection.succeeds([&](PulseConnection::SuccessCallback callback, void* data) {
        // The handler is installed before the subscribe request, so no event sent after the
        // subscription goes unheard.
        pa_context_set_subscribe_callback(connection.context(), &onEvent, &share);
        return pa_context_subscribe(connection.context(),
                                    pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SINK),
                                    callback, data);
    });
    return share.subscribed;
}

} // namespace

SystemOutputDeviceProvider::SystemOutputDeviceProvider(QByteArray server) : server_(std::move(server)) {}

std::optional<quint32> SystemOutputDeviceProvider::defaultOutputDevice()
{
    try {
        const auto share = shareFor(server_);
        // Two queries: the server's default sink name, then the sink of that name for its index.
        const auto name = PulseQueries::defaultSinkName(*share->connection);
        if (!name)
            return std::nullopt;
        const auto sink = PulseQueries::sinkByName(*share->connection, *name);
        return sink ? idOf(sink->index) : std::nullopt;
    } catch (const PulseError&) {
        return std::nullopt;
    }
}

Support::Channel<quint32> SystemOutputDeviceProvider::defaultOutputDeviceChanges()
{
    auto [channel, sender] = Support::Channel<quint32>::make(Support::ChannelBuffering::newest(1));
    std::shared_ptr<PulseShare> share;
    // Holds a PulseAudio error code; a thrown PulseError counts as a refused connection.
    int failure = 0;
    try {
        share = shareFor(server_);
        std::lock_guard lock(share->subscribeMutex);
        if (!subscribe(*share))
            failure = pa_context_errno(share->connection->context());
    } catch (const PulseError&) {
        failure = PA_ERR_CONNECTIONREFUSED;
    }
    // On failure the channel is finished at once, so its consumer sees it end instead of waiting
    // forever; with no code at hand, PA_ERR_UNKNOWN is logged.
    if (!share || failure || !share->subscribed) {
        const int error = failure ? failure : PA_ERR_UNKNOWN;
        qCWarning(lcAudioOutput, "could not listen for default output changes: %d (%s)", error, pa_strerror(error));
        sender.finish();
        return std::move(channel);
    }
    // last starts as the default read now, so a later event that finds the same sink pushes
    // nothing.
    auto listener = std::make_shared<Listener>(Listener{sender, defaultOutputDevice()});
    {
        std::lock_guard lock(share->listenersMutex);
        share->listeners.push_back(listener);
    }
    // Weak pointers keep the termination handler from holding the share or the listener alive; if
    // the share is gone by then, there is nothing to remove.
    std::weak_ptr<PulseShare> weakShare = share;
    std::weak_ptr<Listener> weakListener = listener;
    sender.onTermination([weakShare, weakListener](Support::ChannelTermination) {
        const auto share = weakShare.lock();
        if (!share)
            return;
        std::lock_guard lock(share->listenersMutex);
        std::erase_if(share->listeners, [&](const auto& each) { return each == weakListener.lock(); });
    });
    return std::move(channel);
}

int SystemOutputDeviceProvider::listenerCount() const
{
    try {
        // Looking up the share may create it, along with its connection, when none exists yet.
        const auto share = shareFor(server_);
        std::lock_guard lock(share->listenersMutex);
        return int(share->listeners.size());
    } catch (const PulseError&) {
        return 0;
    }
}

std::optional<quint32> SystemOutputDeviceProvider::boundDevice(const OutputNode& node)
{
    // A backend rendering manually has no system device: it reports none and ignores bind().
    if (node.backend().isManualRendering())
        return std::nullopt;
    return node.backend().boundDevice();
}

void SystemOutputDeviceProvider::bind(quint32 device, OutputNode& node)
{
    if (node.backend().isManualRendering())
        return;
    node.backend().bindDevice(device);
}

std::optional<OutputDeviceDescription> SystemOutputDeviceProvider::describe(quint32 device)
{
    // Id 0 is no device; any other id minus one is the sink index.
    if (device == 0)
        return std::nullopt;
    try {
        const auto share = shareFor(server_);
        PulseConnection& connection = *share->connection;
        const auto sink = PulseQueries::sinkByIndex(connection, device - 1);
        if (!sink)
            return std::nullopt;
        OutputDeviceDescription description;
        description.id = device;
        // The sink's description is preferred as the name; its internal name is used when the
        // description is empty.
        description.name = sink->description.isEmpty() ? QString::fromUtf8(sink->name) : sink->description;
        const double rate = sink->sampleRate;
        // Example: 48000 Hz is kept, while 0 or 768000 Hz gives 0.
        description.nominalSampleRate = rate >= lowestRate && rate <= highestRate ? rate : 0;
        // The current latency when it is known, otherwise the configured one. Example: 25000 µs
        // becomes 0.025 s, reported only with a rate in range.
        const quint64 latency = sink->latencyMicros ? sink->latencyMicros : sink->configuredLatencyMicros;
        description.latencySeconds = description.nominalSampleRate > 0 ? double(latency) / 1e6 : 0;
        // The transport label is derived from the active port, the card's active profile, the bus,
        // the owner module's name and the hardware flag; the profile and module need two more
        // queries.
        description.transport = outputTransportName({sink->activePort,
                                                     PulseQueries::activeProfileOfCard(connection, sink->card),
                                                     sink->bus, PulseQueries::moduleName(connection, sink->ownerModule),
                                                     sink->isHardware});
        return description;
    } catch (const PulseError&) {
        return std::nullopt;
    }
}

} // namespace AudioCore
