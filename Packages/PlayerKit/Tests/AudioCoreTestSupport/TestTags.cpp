#include "AudioCoreTestSupport/TestTags.h"

#include <QFile>

#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

namespace AudioCoreTestSupport {

namespace {

void put(TagLib::PropertyMap& map, const char* key, const std::optional<QString>& value)
{
    if (value)
        map.replace(key, TagLib::StringList(TagLib::String(value->toStdString(), TagLib::String::UTF8)));
}

} // namespace

bool writeTags(const QString& path, const TestTags& tags)
{
    TagLib::FileRef file(QFile::encodeName(path).constData());
    if (file.isNull())
        return false;
    TagLib::PropertyMap map = file.file()->properties();
    put(map, "TITLE", tags.title);
    put(map, "ARTIST", tags.artist);
    put(map, "ALBUM", tags.album);
    put(map, "TRACKNUMBER", tags.trackNumber);
    put(map, "DISCNUMBER", tags.discNumber);
    file.file()->setProperties(map);
    return file.save();
}

QByteArray mp3Bytes(int frames)
{
    // Header: sync, MPEG-1, Layer III, no CRC; 128 kbps, 44100 Hz, no padding; mono.
    // Frame length 144 * 128000 / 44100 = 417 bytes. Zero side information decodes as silence.
    constexpr int frameBytes = 417;
    QByteArray frame(frameBytes, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0xC4);
    QByteArray bytes;
    bytes.reserve(frameBytes * frames);
    for (int i = 0; i < frames; ++i)
        bytes.append(frame);
    return bytes;
}

} // namespace AudioCoreTestSupport
