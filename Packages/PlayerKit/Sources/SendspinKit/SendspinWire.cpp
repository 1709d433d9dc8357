/*
 * Parses one binary audio frame into a chunk, checking only the type byte and the header length.
 */
#include "SendspinKit/SendspinWire.h"

#include "SendspinKit/SendspinError.h"

#include <QtEndian>

#include <bit>

using namespace Qt::StringLiterals;

namespace SendspinKit {

namespace {

constexpr char audioChunkType = 4;

} // namespace

std::optional<SendspinAudioChunk> SendspinWire::parseAudioChunk(QByteArrayView frame, Dialect)
{
    if (frame.isEmpty() || frame.front() != audioChunkType)
        return std::nullopt;
    if (frame.size() < audioHeaderLength)
        throw SendspinError::malformed(u"audio"_s);
    // Reads bytes 1 to 8 as unsigned and bit_casts them, so eight bytes of 0xFF give -1 rather
    // than failing; a 9-byte frame gives an empty payload.
    const quint64 bits = qFromBigEndian<quint64>(frame.data() + 1);
    return SendspinAudioChunk{std::bit_cast<qint64>(bits),
                              frame.sliced(audioHeaderLength).toByteArray()};
}

} // namespace SendspinKit
