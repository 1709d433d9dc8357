// Reads a local audio file's tags and audio properties through TagLib, in one parse: the title,
// artist and album texts, the length, the estimated data rate, and the raw texts of the first
// TRACKNUMBER and DISCNUMBER values (for every format TagLib reads; for a file with an ID3v2 tag,
// from that tag's own property map). A WAV file's RIFF INFO chunk gives the title, artist, album
// and track number its ID3v2 chunk leaves blank. Texts come back as stored,
// untrimmed; deciding what counts as missing is the caller's.
//
// Embedded pictures above TagTrim's cap are never read (they are left out with a log line), so
// reading costs a small multiple of that cap at most.
//
// Blocking file I/O: call it on a worker thread. Only a regular file is opened (without waiting),
// and TagLib reads through that descriptor.
#pragma once

#include <QString>

#include <optional>

namespace AudioCore {

struct TrackTags {
    bool opened = false; // false when TagLib could not read the file at all
    bool hasAudioProperties = false;
    QString title;
    QString artist;
    QString album;
    int lengthMilliseconds = 0; // 0 when unknown
    int bitrateKbps = 0; // 0 when unknown
    std::optional<QString> trackNumber;
    std::optional<QString> discNumber;
};

class TrackTagReader {
public:
    static TrackTags read(const QString& path);
};

} // namespace AudioCore
