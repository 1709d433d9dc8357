// Tells when the sink a stream plays to changes its sample rate while the stream plays there.
// Listens to the server's sink events on a connection; after each change of the watched sink it
// reads the sink's rate and calls `changed` (on the mainloop thread) when the rate differs from
// the one the sink had when watching began, or at the last reported change. The connection's
// subscription is this watch's own while it lives. Every member runs with the mainloop locked or
// on its thread.
#pragma once

#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

struct pa_context;
struct pa_operation;
struct pa_sink_info;

namespace AudioCore {

class PulseConnection;

class PulseSinkRateWatch {
public:
    PulseSinkRateWatch(PulseConnection& connection, std::function<void()> changed);
    ~PulseSinkRateWatch();
    PulseSinkRateWatch(const PulseSinkRateWatch&) = delete;
    PulseSinkRateWatch& operator=(const PulseSinkRateWatch&) = delete;

    // Watches this sink (a server index; PA_INVALID_INDEX: none) from now on; its current rate is
    // the reference.
    void watch(quint32 sinkIndex);

private:
    struct Callbacks;
    friend struct Callbacks;

    void readRate();
    void rateRead(const pa_sink_info& info);
    void track(pa_operation* operation);

    PulseConnection& connection_;
    std::function<void()> changed_;
    std::optional<quint32> sink_;
    std::optional<quint32> rate_;
    std::vector<pa_operation*> pending_;
};

} // namespace AudioCore
