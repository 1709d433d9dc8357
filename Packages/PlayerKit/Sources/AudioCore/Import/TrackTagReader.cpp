#include "AudioCore/Import/TrackTagReader.h"

#include "AudioCore/Import/TaggedFile.h"

#include <taglib/aifffile.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/wavfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/tstring.h>

namespace AudioCore {

namespace {

QString toQString(const TagLib::String& text)
{
    const TagLib::ByteVector utf8 = text.data(TagLib::String::UTF8);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::optional<QString> firstValue(const TagLib::PropertyMap& properties, const char* key)
{
    const auto found = properties.find(key);
    if (found == properties.end() || found->second.isEmpty())
        return std::nullopt;
    return toQString(found->second.front());
}

// The ID3v2 tag of an MP3, WAV or AIFF file, when it has one: its numbers are read from its own
// property map, not from the file's merged one. A merged map built through TagLib's TagUnion
// takes the first tag that is not "empty" (title, artist, album, comment, genre, year and track
// all blank), so an ID3v2 tag holding only TPOS could lose its disc to another tag there.
// (TagLib 1.13's MP3 and WAV maps do give such a tag's numbers; this keeps it so.)
const TagLib::ID3v2::Tag* id3v2Tag(TagLib::File* file)
{
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file))
        return mpeg->hasID3v2Tag() ? mpeg->ID3v2Tag() : nullptr;
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file))
        return wav->hasID3v2Tag() ? wav->ID3v2Tag() : nullptr;
    if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(file))
        return aiff->hasID3v2Tag() ? aiff->tag() : nullptr;
    return nullptr;
}

// The RIFF INFO chunk of a WAV file, when it has one. Most tools write a WAV's tags there, while
// TagLib 1.13's tag() of a WAV file is its ID3v2 chunk alone. (An AIFF file's tag() is its ID3
// chunk, "ID3 " or "id3 ", already.)
const TagLib::RIFF::Info::Tag* infoTag(TagLib::File* file)
{
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file))
        return wav->hasInfoTag() ? wav->InfoTag() : nullptr;
    return nullptr;
}

// `text` where `value` is blank.
void fillBlank(QString& value, const TagLib::String& text)
{
    if (value.trimmed().isEmpty() && !text.isEmpty())
        value = toQString(text);
}

// The INFO chunk's track number: "IPRT", which TagLib reads and writes as the track, else "ITRK",
// which other tools write.
std::optional<QString> infoTrackNumber(const TagLib::RIFF::Info::Tag& info)
{
    for (const char* field : {"IPRT", "ITRK"}) {
        const TagLib::String text = info.fieldText(field);
        if (!text.isEmpty())
            return toQString(text);
    }
    return std::nullopt;
}

} // namespace

TrackTags TrackTagReader::read(const QString& path)
{
    TrackTags tags;
    const std::unique_ptr<TaggedFile> opened = TaggedFile::open(path);
    if (!opened)
        return tags;
    // The default read style, so that lengths of variable-rate files are measured.
    const TagLib::FileRef file(opened->stream(), true);
    if (file.isNull())
        return tags;
    tags.opened = true;
    if (const TagLib::Tag* tag = file.tag()) {
        tags.title = toQString(tag->title());
        tags.artist = toQString(tag->artist());
        tags.album = toQString(tag->album());
    }
    if (const TagLib::AudioProperties* properties = file.audioProperties()) {
        tags.hasAudioProperties = true;
        tags.lengthMilliseconds = std::max(properties->lengthInMilliseconds(), 0);
        tags.bitrateKbps = std::max(properties->bitrate(), 0);
    }
    const TagLib::ID3v2::Tag* id3 = id3v2Tag(file.file());
    const TagLib::PropertyMap properties = id3 ? id3->properties() : file.file()->properties();
    tags.trackNumber = firstValue(properties, "TRACKNUMBER");
    tags.discNumber = firstValue(properties, "DISCNUMBER");
    // A WAV file's INFO chunk fills what its ID3v2 chunk leaves blank.
    if (const TagLib::RIFF::Info::Tag* info = infoTag(file.file())) {
        fillBlank(tags.title, info->title());
        fillBlank(tags.artist, info->artist());
        fillBlank(tags.album, info->album());
        if (!tags.trackNumber || tags.trackNumber->trimmed().isEmpty())
            tags.trackNumber = infoTrackNumber(*info);
    }
    return tags;
}

} // namespace AudioCore
