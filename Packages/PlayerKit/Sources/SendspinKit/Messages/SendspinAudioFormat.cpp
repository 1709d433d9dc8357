/*
 * Maps one audio format to a JSON object with the keys codec, channels, sample_rate and bit_depth,
 * and back again.
 */
#include "SendspinKit/Messages/SendspinAudioFormat.h"

#include "MusicAssistantKit/MAObjectReader.h"

using namespace MusicAssistantKit;
using namespace Qt::StringLiterals;

namespace SendspinKit {

MAJSON SendspinAudioFormat::toJSON() const
{
    return MAJSON(MAJSON::Object{
        {u"codec"_s, codec},
        {u"channels"_s, channels},
        {u"sample_rate"_s, sampleRate},
        {u"bit_depth"_s, bitDepth},
    });
}

SendspinAudioFormat SendspinAudioFormat::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    // All four members are required and read in order, so the first missing or mistyped one throws
    // MADecodeError; no value range is checked.
    const MAObjectReader reader(json, path);
    SendspinAudioFormat record;
    record.codec = reader.required<QString>(u"codec");
    record.channels = reader.required<qint64>(u"channels");
    record.sampleRate = reader.required<qint64>(u"sample_rate");
    record.bitDepth = reader.required<qint64>(u"bit_depth");
    return record;
}

} // namespace SendspinKit
