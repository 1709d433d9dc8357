/*
 * Opens a file through TaggedFile, lets TagLib pick its format, and takes the first embedded
 * picture from the tag type that format uses. readPicture does the blocking work. artworkData runs
 * it on a worker and awaits it, and artwork passes a track's file path on. Picture data that is
 * empty counts as no picture.
 */
#include "AudioCore/NowPlaying/EmbeddedArtworkLoader.h"

#include "AudioCore/Import/TaggedFile.h"
#include "AudioCore/Track.h"
#include "Support/ThreadHop.h"

#include <aifffile.h>
#include <attachedpictureframe.h>
#include <fileref.h>
#include <flacfile.h>
#include <flacpicture.h>
#include <id3v2tag.h>
#include <mp4coverart.h>
#include <mp4file.h>
#include <mp4tag.h>
#include <mpegfile.h>
#include <opusfile.h>
#include <vorbisfile.h>
#include <wavfile.h>
#include <xiphcomment.h>

namespace AudioCore {

namespace {

std::optional<QByteArray> bytes(const TagLib::ByteVector& data)
{
    if (data.isEmpty())
        return std::nullopt;
    return QByteArray(data.data(), qsizetype(data.size()));
}

std::optional<QByteArray> fromID3v2(TagLib::ID3v2::Tag* tag)
{
    if (!tag)
        return std::nullopt;
    // Only the first frame that really is an attached picture is looked at; if its data is empty
    // the answer is nothing, and later APIC frames are not tried.
    const TagLib::ID3v2::FrameList frames = tag->frameListMap()["APIC"];
    for (TagLib::ID3v2::Frame* frame : frames)
        if (auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame))
            return bytes(picture->picture());
    return std::nullopt;
}

std::optional<QByteArray> fromPictures(const TagLib::List<TagLib::FLAC::Picture*>& pictures)
{
    if (pictures.isEmpty())
        return std::nullopt;
    // The first picture is taken whatever its picture type.
    return bytes(pictures.front()->data());
}

std::optional<QByteArray> fromXiph(TagLib::Ogg::XiphComment* comment)
{
    if (!comment)
        return std::nullopt;
    return fromPictures(comment->pictureList());
}

std::optional<QByteArray> fromMP4(TagLib::MP4::Tag* tag)
{
    // contains is checked before item(), so a tag without the "covr" key gives nothing.
    if (!tag || !tag->contains("covr"))
        return std::nullopt;
    const TagLib::MP4::CoverArtList covers = tag->item("covr").toCoverArtList();
    if (covers.isEmpty())
        return std::nullopt;
    return bytes(covers.front().data());
}

} // namespace

std::optional<QByteArray> EmbeddedArtworkLoader::readPicture(const QString& path)
{
    const std::unique_ptr<TaggedFile> opened = TaggedFile::open(path);
    if (!opened)
        return std::nullopt;
    // false: audio properties are not read, since only the tag is needed.
    TagLib::FileRef ref(opened->stream(), false);
    TagLib::File* file = ref.file();
    if (!file || !file->isValid())
        return std::nullopt;

    // The casts are tried in turn and the first match decides: a matching file without a picture
    // gives nothing rather than falling through to the next type.
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file))
        return fromID3v2(mpeg->ID3v2Tag());
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file))
        return fromPictures(flac->pictureList());
    if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file))
        return fromMP4(mp4->tag());
    if (auto* vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File*>(file))
        return fromXiph(vorbis->tag());
    if (auto* opus = dynamic_cast<TagLib::Ogg::Opus::File*>(file))
        return fromXiph(opus->tag());
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file))
        return fromID3v2(wav->ID3v2Tag());
    // An AIFF file's tag() is its ID3v2 tag, so it shares the APIC path.
    if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(file))
        return fromID3v2(aiff->tag());
    return std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> EmbeddedArtworkLoader::artworkData(QString path)
{
    // The work is a named object: GCC 12 destroys a temporary made inside a co_await
    // expression twice, which would release the captured path once too often.
    const auto read = [path] { return readPicture(path); };
    // The lambda holds its own copy of the path, so the worker does not depend on the caller's
    // string.
    co_return co_await Support::runOnWorker(read);
}

QCoro::Task<std::optional<QByteArray>> EmbeddedArtworkLoader::artwork(const Track& track)
{
    // The path is copied into artworkData's by-value parameter at this call, so the track need not
    // outlive the task.
    return artworkData(track.source.filePath);
}

} // namespace AudioCore
