/*
 * Maps the player stream format inside stream/start to and from MAJSON. Codec, sample rate,
 * channels and bit depth are always written and are required on decode, while codec_header appears
 * only when present.
 */
#include "SendspinKit/Messages/SendspinStreamFormat.h"

#include "MusicAssistantKit/MAObjectReader.h"

using namespace MusicAssistantKit;
using namespace Qt::StringLiterals;

namespace SendspinKit {

MAJSON SendspinStreamFormat::toJSON() const
{
    MAJSON::Object members{
        {u"codec"_s, codec},
        {u"sample_rate"_s, sampleRate},
        {u"channels"_s, channels},
        {u"bit_depth"_s, bitDepth},
    };
    // Omitting the key, rather than writing an empty string, keeps an absent header distinct from
    // an empty one.
    if (codecHeader)
        members.append({u"codec_header"_s, *codecHeader});
    return MAJSON(std::move(members));
}

SendspinStreamFormat SendspinStreamFormat::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    // The record starts default-built, with numbers at 0, and each read overwrites one field; a
    // throwing read abandons it.
    SendspinStreamFormat record;
    record.codec = reader.required<QString>(u"codec");
    record.sampleRate = reader.required<qint64>(u"sample_rate");
    record.channels = reader.required<qint64>(u"channels");
    record.bitDepth = reader.required<qint64>(u"bit_depth");
    record.codecHeader = reader.optional<QString>(u"codec_header");
    return record;
}

} // namespace SendspinKit
