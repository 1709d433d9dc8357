/*
 * Writes real, tagged audio files for tests on top of AudioCoreTestSupport. Each writer makes the
 * parent folders through prepared, writes the encoded bytes of a short 44.1 kHz stereo sine, and
 * tags the file through tagged, returning the path or an empty string. wavWithDiscOnly and m4a
 * then reopen the file with TagLib to add one frame or atom and save it again. noise writes seeded
 * random bytes under any name.
 */
#include "FolderBackendKitTestSupport/TaggedAudio.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/textidentificationframe.h>
#include <taglib/wavfile.h>

namespace FolderBackendKitTestSupport {

using AudioCoreTestSupport::TestAudioFormat;
using AudioCoreTestSupport::TestTags;

namespace {

QString prepared(const QString& folder, const QString& name)
{
    const QString path = folder + u'/' + name;
    // The name may hold subfolders, such as "CD 1/a.flac", so the folders above the file are made
    // here.
    QDir().mkpath(QFileInfo(path).path());
    return path;
}

QString tagged(const QString& path, const TestTags& tags)
{
    // An empty string stands for failure, the rule every public writer follows.
    return AudioCoreTestSupport::writeTags(path, tags) ? path : QString();
}

} // namespace

TestAudioFormat TaggedAudio::format(double seconds)
{
    TestAudioFormat format;
    format.sampleRate = 44100;
    format.channels = 2;
    // Frames are seconds times the rate, truncated toward zero: 0.2 seconds gives 8820 frames.
    format.frames = qint64(seconds * 44100);
    format.content = TestAudioFormat::Content::sine;
    return format;
}

QString TaggedAudio::flac(const QString& folder, const QString& name, const TestTags& tags, double seconds)
{
    const QString path = prepared(folder, name);
    // The path is split back into folder and file name because name may hold subfolders.
    AudioCoreTestSupport::writeFile(QFileInfo(path).path(), QFileInfo(path).fileName(),
                                    AudioCoreTestSupport::flacBytes(format(seconds)));
    return tagged(path, tags);
}

QString TaggedAudio::wav(const QString& folder, const QString& name, const TestTags& tags, double seconds)
{
    const QString path = prepared(folder, name);
    AudioCoreTestSupport::writeFile(QFileInfo(path).path(), QFileInfo(path).fileName(),
                                    AudioCoreTestSupport::wavBytes(format(seconds)));
    return tagged(path, tags);
}

QString TaggedAudio::wavWithDiscOnly(const QString& folder, const QString& name, const QString& disc)
{
    // The WAV is written with empty tags, so the TPOS frame added below is the only one in its
    // ID3v2 chunk.
    const QString path = wav(folder, name);
    if (path.isEmpty())
        return {};
    TagLib::RIFF::WAV::File file(QFile::encodeName(path).constData());
    // addFrame hands the frame's ownership to the tag, so it is not deleted here.
    auto* frame = new TagLib::ID3v2::TextIdentificationFrame("TPOS", TagLib::String::UTF8);
    frame->setText(TagLib::String(disc.toStdString(), TagLib::String::UTF8));
    file.ID3v2Tag()->addFrame(frame);
    // Only the ID3v2 tag type is saved.
    return file.save(TagLib::RIFF::WAV::File::ID3v2) ? path : QString();
}

QString TaggedAudio::m4a(const QString& folder, const QString& name, const TestTags& tags,
                         std::optional<std::pair<int, int>> trackNumber)
{
    const QString path = prepared(folder, name);
    AudioCoreTestSupport::writeFile(QFileInfo(path).path(), QFileInfo(path).fileName(),
                                    AudioCoreTestSupport::aacMp4Bytes(format(0.2)));
    if (tagged(path, tags).isEmpty())
        return {};
    if (trackNumber) {
        TagLib::MP4::File file(QFile::encodeName(path).constData());
        // The pair is stored as (number, total), so (0, 12) records a total of 12 with no track
        // number.
        file.tag()->setItem("trkn", TagLib::MP4::Item(trackNumber->first, trackNumber->second));
        if (!file.save())
            return {};
    }
    return path;
}

QString TaggedAudio::noise(const QString& folder, const QString& name, int size)
{
    QByteArray bytes(size, '\0');
    // The fixed seed gives the same bytes on every run; bounded(256) yields values from 0 to 255.
    QRandomGenerator random(11);
    for (char& c : bytes)
        c = char(random.bounded(256));
    const QString path = prepared(folder, name);
    return AudioCoreTestSupport::writeFile(QFileInfo(path).path(), QFileInfo(path).fileName(), bytes);
}

} // namespace FolderBackendKitTestSupport
