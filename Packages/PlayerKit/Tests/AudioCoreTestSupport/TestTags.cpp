/*
 * Writes test tags by reading a TagLib file's property map, replacing only the keys that were
 * given, and saving. Before that it adds any picture in the container's own form, chosen by the
 * file's concrete TagLib type. mp3Bytes repeats one fixed silent frame.
 */
#include "AudioCoreTestSupport/TestTags.h"

#include <QFile>

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>

namespace AudioCoreTestSupport {

namespace {

void put(TagLib::PropertyMap& map, const char* key, const std::optional<QString>& value)
{
    // An absent value leaves whatever the file already holds under that key; a present one
    // replaces all values of the key with this single UTF-8 string.
    if (value)
        map.replace(key, TagLib::StringList(TagLib::String(value->toStdString(), TagLib::String::UTF8)));
}

TagLib::ByteVector vectorOf(const QByteArray& bytes)
{
    return TagLib::ByteVector(bytes.constData(), unsigned(bytes.size()));
}

void addAPIC(TagLib::ID3v2::Tag* tag, const QByteArray& picture)
{
    // The frame is marked as a PNG front cover, whatever the bytes hold.
    auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
    frame->setMimeType("image/png");
    frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    frame->setPicture(vectorOf(picture));
    tag->addFrame(frame);
}

// The picture in the file's own container; false for a format without one here.
bool addPicture(TagLib::File* file, const QByteArray& picture)
{
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
        auto* block = new TagLib::FLAC::Picture;
        block->setType(TagLib::FLAC::Picture::FrontCover);
        block->setMimeType("image/png");
        block->setData(vectorOf(picture));
        flac->addPicture(block);
        return true;
    }
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) {
        // Passing true asks TagLib to create the ID3v2 tag when the MP3 has none.
        addAPIC(mpeg->ID3v2Tag(true), picture);
        return true;
    }
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) {
        addAPIC(wav->ID3v2Tag(), picture);
        return true;
    }
    if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) {
        TagLib::MP4::CoverArtList covers;
        covers.append(TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::PNG, vectorOf(picture)));
        // Setting covr replaces any covers the file already had with this single one.
        mp4->tag()->setItem("covr", TagLib::MP4::Item(covers));
        return true;
    }
    // Any other file type makes writeTags fail before any tag is changed.
    return false;
}

} // namespace

bool writeTags(const QString& path, const TestTags& tags)
{
    TagLib::FileRef file(QFile::encodeName(path).constData());
    if (file.isNull())
        return false;
    // The picture is added before the property map is read and written back.
    if (tags.picture && !addPicture(file.file(), *tags.picture))
        return false;
    // This is a read-modify-write, so keys this call does not set keep their values.
    TagLib::PropertyMap map = file.file()->properties();
    put(map, "TITLE", tags.title);
    put(map, "ARTIST", tags.artist);
    put(map, "ALBUM", tags.album);
    put(map, "TRACKNUMBER", tags.trackNumber);
    put(map, "DISCNUMBER", tags.discNumber);
    file.file()->setProperties(map);
    // Nothing reaches disk until save, whose result is returned.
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
    // Ten frames make 4170 bytes, which is 11,520 samples or about 0.261 s; zero frames give an
    // empty array.
    for (int i = 0; i < frames; ++i)
        bytes.append(frame);
    return bytes;
}

} // namespace AudioCoreTestSupport
