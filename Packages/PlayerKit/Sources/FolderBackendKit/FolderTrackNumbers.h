// The track and disc numbers of one audio file, from the first "TRACKNUMBER" and "DISCNUMBER"
// values that TagLib gives for its tags (MP4 trkn and disk, ID3v2 TRCK and TPOS, Xiph comments,
// APE, ASF, RIFF INFO), each read by `parse`: "3/12" gives 3, "/12" gives 12, "0", "-2" and
// "3 of 12" give none.
#pragma once

#include <QString>

#include <optional>

namespace FolderBackendKit {

class FolderTrackNumbers {
public:
    struct Numbers {
        std::optional<qint64> track;
        std::optional<qint64> disc;
        bool operator==(const Numbers&) const = default;
    };

    // The first non-empty piece between "/"s (the whole text when there is none), trimmed of
    // spaces and tabs, read as a whole signed decimal that fits 64 bits; only a value above 0.
    static std::optional<qint64> parse(const QString& text);

    // Both texts through parse.
    static Numbers numbers(const std::optional<QString>& trackText, const std::optional<QString>& discText);

    // The numbers of the file at `path`; (none, none) for a file TagLib cannot read. Blocking;
    // never fails.
    static Numbers read(const QString& path);
};

} // namespace FolderBackendKit
