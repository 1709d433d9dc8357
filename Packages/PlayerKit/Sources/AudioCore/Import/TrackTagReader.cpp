#include "AudioCore/Import/TrackTagReader.h"

#include <QFile>

#include <taglib/fileref.h>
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

} // namespace

TrackTags TrackTagReader::read(const QString& path)
{
    TrackTags tags;
    // The default read style, so that lengths of variable-rate files are measured, not guessed.
    const TagLib::FileRef file(QFile::encodeName(path).constData(), true);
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
    const TagLib::PropertyMap properties = file.file()->properties();
    tags.trackNumber = firstValue(properties, "TRACKNUMBER");
    tags.discNumber = firstValue(properties, "DISCNUMBER");
    return tags;
}

} // namespace AudioCore
