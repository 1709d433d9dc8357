// Feeds arbitrary bytes, as a Sendspin server could send them, to the client's two readers: as a
// text frame to SendspinIncoming::decode and as a binary frame to SendspinWire::parseAudioChunk.
// Only SendspinError malformed may leave a reader; anything else, a crash or a broken invariant
// below is a finding.
//
// Invariants: a text frame reads as a message or fails with "unknown" or its own type string;
// a message, once written and read back, writes and reads back unchanged. A binary frame gives a
// chunk holding the bytes after the header, nothing for a frame of another type, or
// malformed("audio") for a short audio frame; its server time converts through a time filter
// fed with times from the same bytes.
#include "MusicAssistantKit/MAJSON.h"
#include "SendspinKit/Clock/SendspinClockState.h"
#include "SendspinKit/Messages/SendspinIncoming.h"
#include "SendspinKit/Messages/SendspinOutgoing.h"
#include "SendspinKit/SendspinError.h"
#include "SendspinKit/SendspinWire.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace SendspinKit;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The type string of each alternative of SendspinIncoming::Message, in order.
QString typeOf(const SendspinIncoming::Message& message)
{
    static const char* const types[] = {"server/hello", "server/time",  "stream/start",  "stream/clear",
                                        "stream/end",   "group/update", "server/command"};
    return QString::fromLatin1(types[message.index()]);
}

// The message written back as a frame; empty for Ignored.
QString written(const SendspinIncoming& incoming)
{
    return std::visit(
        [&incoming](const auto& payload) -> QString {
            if constexpr (std::is_same_v<std::decay_t<decltype(payload)>, SendspinIncoming::Ignored>)
                return {};
            else
                return SendspinOutgoing::encode(typeOf(incoming.message), payload.toJSON());
        },
        incoming.message);
}

void checkText(const QString& text)
{
    SendspinIncoming first;
    try {
        first = SendspinIncoming::decode(text);
    } catch (const SendspinError& error) {
        require(error.kind() == SendspinError::Kind::malformed);
        return;
    }
    const QString once = written(first);
    if (once.isEmpty())
        return;
    // Lone surrogates become U+FFFD on the first write; from then on nothing changes.
    const SendspinIncoming second = SendspinIncoming::decode(once);
    const QString twice = written(second);
    require(SendspinIncoming::decode(twice) == second);
    require(written(SendspinIncoming::decode(twice)) == twice);
}

qint64 readTime(const uint8_t* data, size_t size, size_t at)
{
    qint64 value = 0;
    if (at + sizeof value <= size)
        std::memcpy(&value, data + at, sizeof value);
    return value;
}

void checkBinary(const uint8_t* data, size_t size)
{
    const QByteArrayView frame(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::optional<SendspinAudioChunk> chunk;
    try {
        chunk = SendspinWire::parseAudioChunk(frame);
    } catch (const SendspinError& error) {
        require(error == SendspinError::malformed(QStringLiteral("audio")));
        require(size >= 1 && data[0] == 4 && size < 9);
        return;
    }
    if (!chunk) {
        require(size == 0 || data[0] != 4);
        return;
    }
    require(chunk->payload == frame.sliced(SendspinWire::audioHeaderLength));

    // Times from the frame's own bytes, as a hostile server would send them.
    SendspinClockState state;
    for (size_t at = 1; at + 32 <= size && at < 1 + 32 * 8; at += 32) {
        SendspinClockBurst burst;
        burst.add({readTime(data, size, at), readTime(data, size, at + 8), readTime(data, size, at + 16),
                   readTime(data, size, at + 24)});
        state.finish(burst);
    }
    (void)state.filter.computeClientTime(chunk->serverMicros);
    (void)state.filter.computeServerTime(chunk->serverMicros);
    (void)state.filter.error();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    checkText(QString::fromUtf8(bytes));
    checkBinary(data, size);
    return 0;
}
