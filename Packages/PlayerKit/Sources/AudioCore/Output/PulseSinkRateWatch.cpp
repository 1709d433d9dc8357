/*
 * Watches one sink's sample rate. The constructor routes the context's subscription events to
 * Callbacks::sinkEvent and subscribes to sink events. watch() chooses the sink and asks for a
 * first reading, and each change event on that sink asks again. Answers reach rateRead(), where
 * the first one after watch() becomes the reference and a later, different rate replaces it and
 * calls changed_. track() keeps the requests in flight in pending_ so the destructor can cancel
 * them.
 */
#include "AudioCore/Output/PulseSinkRateWatch.h"

#include "AudioCore/Output/PulseConnection.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/subscribe.h>

#include <algorithm>

namespace AudioCore {

struct PulseSinkRateWatch::Callbacks {
    static void sinkEvent(pa_context*, pa_subscription_event_type_t type, uint32_t index, void* data)
    {
        auto* self = static_cast<PulseSinkRateWatch*>(data);
        // Only CHANGE events of the sink facility count; new and remove events, and events of
        // other sinks, are ignored. With no sink watched, sink_ is empty and never equals index.
        const bool sinkChanged = (type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SINK
            && (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_CHANGE;
        if (sinkChanged && self->sink_ == index)
            self->readRate();
    }

    static void rateRead(pa_context*, const pa_sink_info* info, int eol, void* data)
    {
        // Called once per sink found and once more with eol set (negative on error); only a real
        // entry is passed on.
        if (info && eol == 0)
            static_cast<PulseSinkRateWatch*>(data)->rateRead(*info);
    }
};

PulseSinkRateWatch::PulseSinkRateWatch(PulseConnection& connection, std::function<void()> changed)
    : connection_(connection), changed_(std::move(changed))
{
    pa_context* context = connection_.context();
    pa_context_set_subscribe_callback(context, &Callbacks::sinkEvent, this);
    // Issued before any rate is read, so no change after the reference reading goes unheard.
    if (pa_operation* operation = pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SINK, nullptr, nullptr))
        pa_operation_unref(operation);
}

PulseSinkRateWatch::~PulseSinkRateWatch()
{
    pa_context* context = connection_.context();
    // The callback is cleared first so no event arriving during teardown reaches this object; the
    // empty mask then ends the subscription.
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    if (pa_operation* operation = pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_NULL, nullptr, nullptr))
        pa_operation_unref(operation);
    // Cancelling keeps pending sink-info callbacks from running on a destroyed object; each
    // reference kept by track() is dropped here.
    for (pa_operation* operation : pending_) {
        pa_operation_cancel(operation);
        pa_operation_unref(operation);
    }
}

void PulseSinkRateWatch::watch(quint32 sinkIndex)
{
    // Clearing rate_ makes the next answer the reference for the new sink; an invalid index leaves
    // nothing watched.
    sink_.reset();
    rate_.reset();
    if (sinkIndex == PA_INVALID_INDEX)
        return;
    sink_ = sinkIndex;
    readRate();
}

void PulseSinkRateWatch::readRate()
{
    // Answers come in order: the first one after watch() is the reference.
    track(pa_context_get_sink_info_by_index(connection_.context(), *sink_, &Callbacks::rateRead, this));
}

void PulseSinkRateWatch::rateRead(const pa_sink_info& info)
{
    if (sink_ != info.index)
        return; // an answer about the sink watched before
    const quint32 rate = info.sample_spec.rate;
    if (!rate_) {
        rate_ = rate;
        return;
    }
    if (*rate_ == rate)
        return;
    rate_ = rate;
    changed_();
}

void PulseSinkRateWatch::track(pa_operation* operation)
{
    // Done or cancelled operations have their reference released and leave pending_; running ones
    // stay.
    const auto finished = [](pa_operation* pending) {
        if (pa_operation_get_state(pending) == PA_OPERATION_RUNNING)
            return false;
        pa_operation_unref(pending);
        return true;
    };
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), finished), pending_.end());
    // A null operation means the request could not be sent, so nothing is kept.
    if (operation)
        pending_.push_back(operation);
}

} // namespace AudioCore
