/*
 * Reads, writes and hashes an audio format. All six of its fields are optional, so an empty object
 * reads as a format with nothing set.
 */
#include "MusicAssistantKit/Models/MAAudioFormat.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "MusicAssistantKit/MAObjectWriter.h"
#include "Support/HashCombine.h"

namespace MusicAssistantKit {

MAAudioFormat MAAudioFormat::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    MAAudioFormat record;
    // Fields are read in declaration order. When several keys have bad types, the error names the
    // first of them, so content_type is reported before codec_type.
    record.contentType = reader.optional<QString>(u"content_type");
    record.codecType = reader.optional<QString>(u"codec_type");
    // The four counts are read as qint64, so a fractional value such as 44100.5 throws invalid
    // data rather than being rounded.
    record.sampleRate = reader.optional<qint64>(u"sample_rate");
    record.bitDepth = reader.optional<qint64>(u"bit_depth");
    record.channels = reader.optional<qint64>(u"channels");
    record.bitRate = reader.optional<qint64>(u"bit_rate");
    return record;
}

void MAAudioFormat::write(QString& out) const
{
    MAObjectWriter writer(out);
    writer.optionalField(u"content_type", contentType);
    writer.optionalField(u"codec_type", codecType);
    writer.optionalField(u"sample_rate", sampleRate);
    writer.optionalField(u"bit_depth", bitDepth);
    writer.optionalField(u"channels", channels);
    writer.optionalField(u"bit_rate", bitRate);
    writer.finish();
}

size_t qHash(const MAAudioFormat& value, size_t seed)
{
    // All six fields take part in the hash, the same ones the defaulted operator== compares.
    return Support::hashFields(seed,
                               value.contentType, value.codecType, value.sampleRate, value.bitDepth,
                               value.channels, value.bitRate);
}

} // namespace MusicAssistantKit
