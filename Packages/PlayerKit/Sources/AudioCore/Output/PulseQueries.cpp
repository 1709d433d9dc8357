/*
 * Asks a PulseAudio server for its default sink, a sink's facts, a card's active profile or a
 * module's name. Each query goes through PulseConnection::perform, so the request is issued with
 * the mainloop locked and awaited without it, within the connection's timeout. Each query keeps an
 * Answer on its own stack, and the Answer's address is the callback's data: the callback fills the
 * value and calls finish, which wakes the waiting caller. A list answer (sink, card, module) comes
 * as one call per entry, then an end-of-list call, and only that last call finishes the wait. A
 * request that was not issued or got no answer in time yields nothing.
 */
#include "AudioCore/Output/PulseQueries.h"

#include "AudioCore/Output/PulseConnection.h"

#include <pulse/context.h>
#include <pulse/introspect.h>

namespace AudioCore::PulseQueries {

namespace {

// The value stays empty when the server sends no entry, so a query that was answered can still
// return nothing.
template <typename Value>
struct Answer {
    PulseWait wait;
    std::optional<Value> value;
};

// Copies the callback's pa_sink_info into owned Qt values; a null name or description becomes
// empty, and the port and bus stay empty when the sink has none.
SinkFacts factsOf(const pa_sink_info& info)
{
    SinkFacts facts;
    facts.index = info.index;
    facts.name = QByteArray(info.name ? info.name : "");
    facts.description = QString::fromUtf8(info.description ? info.description : "");
    facts.sampleRate = info.sample_spec.rate;
    facts.latencyMicros = info.latency;
    facts.configuredLatencyMicros = info.configured_latency;
    facts.card = info.card;
    facts.ownerModule = info.owner_module;
    if (info.active_port && info.active_port->name)
        facts.activePort = QString::fromUtf8(info.active_port->name);
    if (const char* bus = pa_proplist_gets(info.proplist, "device.bus"))
        facts.bus = QString::fromUtf8(bus);
    facts.isHardware = (info.flags & PA_SINK_HARDWARE) != 0;
    return facts;
}

// Called once for each matching sink with eol 0, then once more at the end of the list (or with
// info null on error); only that call finishes the wait, so the value is in place before the
// caller reads it.
void sinkAnswer(pa_context*, const pa_sink_info* info, int eol, void* data)
{
    auto* answer = static_cast<Answer<SinkFacts>*>(data);
    if (info && eol == 0)
        answer->value = factsOf(*info);
    else
        answer->wait.finish();
}

} // namespace

std::optional<QByteArray> defaultSinkName(PulseConnection& connection)
{
    Answer<QByteArray> answer;
    const bool answered = connection.perform(
        [&] {
            return pa_context_get_server_info(
                connection.context(),
                [](pa_context*, const pa_server_info* info, void* data) {
                    auto* answer = static_cast<Answer<QByteArray>*>(data);
                    if (info && info->default_sink_name)
                        answer->value = QByteArray(info->default_sink_name);
                    answer->wait.finish();
                },
                &answer);
        },
        answer.wait);
    // A server that answered but named no default sink also yields nothing.
    return answered ? answer.value : std::nullopt;
}

std::optional<SinkFacts> sinkByIndex(PulseConnection& connection, quint32 index)
{
    Answer<SinkFacts> answer;
    const bool answered = connection.perform(
        [&] { return pa_context_get_sink_info_by_index(connection.context(), index, &sinkAnswer, &answer); }, answer.wait);
    return answered ? answer.value : std::nullopt;
}

std::optional<SinkFacts> sinkByName(PulseConnection& connection, const QByteArray& name)
{
    Answer<SinkFacts> answer;
    const bool answered = connection.perform(
        [&] { return pa_context_get_sink_info_by_name(connection.context(), name.constData(), &sinkAnswer, &answer); },
        answer.wait);
    return answered ? answer.value : std::nullopt;
}

QString activeProfileOfCard(PulseConnection& connection, quint32 card)
{
    // PA_INVALID_INDEX, the card a SinkFacts keeps when it has none, asks the server nothing.
    if (card == PA_INVALID_INDEX)
        return {};
    Answer<QString> answer;
    const bool answered = connection.perform(
        [&] {
            return pa_context_get_card_info_by_index(
                connection.context(), card,
                [](pa_context*, const pa_card_info* info, int eol, void* data) {
                    auto* answer = static_cast<Answer<QString>*>(data);
                    if (info && eol == 0) {
                        // A card with no active profile, or one without a name, leaves the value
                        // empty.
                        if (info->active_profile2 && info->active_profile2->name)
                            answer->value = QString::fromUtf8(info->active_profile2->name);
                    } else {
                        answer->wait.finish();
                    }
                },
                &answer);
        },
        answer.wait);
    // No answer, no answer in time and no profile all give an empty string.
    return answered ? answer.value.value_or(QString()) : QString();
}

QString moduleName(PulseConnection& connection, quint32 module)
{
    // As with cards, an invalid module index asks nothing and gives an empty name.
    if (module == PA_INVALID_INDEX)
        return {};
    Answer<QString> answer;
    const bool answered = connection.perform(
        [&] {
            return pa_context_get_module_info(
                connection.context(), module,
                [](pa_context*, const pa_module_info* info, int eol, void* data) {
                    auto* answer = static_cast<Answer<QString>*>(data);
                    if (info && eol == 0)
                        answer->value = QString::fromUtf8(info->name ? info->name : "");
                    else
                        answer->wait.finish();
                },
                &answer);
        },
        answer.wait);
    return answered ? answer.value.value_or(QString()) : QString();
}

} // namespace AudioCore::PulseQueries
