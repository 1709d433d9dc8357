// The JSON forms of the folder index, for the cache file only: the top-level index object, the
// track, library-track, artist, album and skipped-file objects, and the summary object (codable
// on its own, never in the file). Favourite flags and playlist positions are never written and
// read back absent; the summary is not written and is recomputed on reading.
//
// Reading is strict: a required key missing or of the wrong type at any depth, an integer that
// is not integral or does not fit, or an unknown media kind rejects the whole input. Null reads
// as absent; unknown keys are ignored. Writing leaves out every absent optional value and
// refuses a duration or sample rate that is not finite (Qt would write null).
//
// The whole file goes through the direct reader and writer (FolderIndexDirectReader and
// FolderIndexDirectWriter), which read and write the text without Qt's JSON objects; what the
// direct reader declines is read through Qt's reader, which decides. The forms through Qt's JSON
// objects stay as the reference the direct ones are held to.
#pragma once

#include "FolderBackendKit/FolderIndex.h"

#include <QByteArray>
#include <QJsonObject>

#include <optional>

namespace FolderBackendKit {

class FolderIndexCoding {
public:
    // Compact JSON of the top-level object. Throws FolderIndexCache::EncodingError.
    static QByteArray encode(const FolderIndex& index);
    static std::optional<FolderIndex> decode(const QByteArray& bytes);
    // The same through Qt's JSON document and objects.
    static QByteArray encodeWithQt(const FolderIndex& index);
    static std::optional<FolderIndex> decodeWithQt(const QByteArray& bytes);

    static QJsonObject indexObject(const FolderIndex& index);
    static std::optional<FolderIndex> index(const QJsonObject& object);
    static QJsonObject trackObject(const FolderTrack& track);
    static std::optional<FolderTrack> track(const QJsonObject& object);
    static QJsonObject skippedObject(const FolderSkippedFile& file);
    static std::optional<FolderSkippedFile> skipped(const QJsonObject& object);
    static QJsonObject summaryObject(const FolderIndexSummary& summary);
    static std::optional<FolderIndexSummary> summary(const QJsonObject& object);
};

} // namespace FolderBackendKit
