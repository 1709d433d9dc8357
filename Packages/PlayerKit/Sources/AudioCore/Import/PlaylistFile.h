// The playlist file formats M3U (also as ".m3u8") and PLS, read and written. Pure functions over
// values: callers pass bytes in and take bytes out; nothing here touches the disk, logs or
// throws.
//
// Reading: format() decides the format, parse() decodes the bytes (whatever their encoding) and
// yields the entries, resolve() turns one entry into an absolute local path or a reason to skip
// it. Writing: serialize() turns tracks into UTF-8 playlist bytes with paths relative to the
// playlist's folder.
//
// Outside bytes decode to text always (U+FFFD where nothing fits) and lines that fit no rule are
// ignored. The writer never lets a name or path add lines to the file: line breaks in display
// names become spaces, and a track whose path holds CR or LF is left out.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringConverter>

#include <cstdint>
#include <optional>
#include <variant>

namespace AudioCore {

struct Track;

class PlaylistFile {
public:
    enum class Format { m3u, pls };

    // One item as read from a playlist.
    struct Entry {
        QString location; // path or URL as written, trimmed
        std::optional<QString> title;
        std::optional<int64_t> duration; // whole seconds, never negative

        bool operator==(const Entry&) const = default;
    };

    // What an entry names: an absolute cleaned local path, or a location that is skipped.
    struct Resolved {
        struct File {
            QString path;
            bool operator==(const File&) const = default;
        };
        struct Skip {
            QString location;
            QString reason;
            bool operator==(const Skip&) const = default;
        };

        static Resolved file(const QString& path) { return {File{path}}; }
        static Resolved skip(const QString& location, const QString& reason)
        {
            return {Skip{location, reason}};
        }

        std::variant<File, Skip> value;
        bool operator==(const Resolved&) const = default;
    };

    struct Serialized {
        QByteArray data;
        int written = 0; // tracks written
        int skipped = 0; // tracks left out (a path holding CR or LF)
    };

    // "m3u", "m3u8" and "pls".
    static const QSet<QString>& fileExtensions();
    // Whether the name's extension, lower-cased, is a playlist extension. The content is not
    // looked at.
    static bool isPlaylist(const QString& path);

    static Format format(const QString& path, const QByteArray& data);
    // The format a playlist is written in, by its name alone: ".pls" in any case gives PLS, every
    // other name M3U.
    static Format formatForSaving(const QString& path);
    static QString decode(const QByteArray& data, const QString& pathExtension);
    static QList<Entry> parse(const QByteArray& data, Format format, const QString& pathExtension);
    // `playlistPath` is the playlist file itself, not its folder.
    static Resolved resolve(const Entry& entry, const QString& playlistPath);
    static Serialized serialize(const QList<Track>& tracks, Format format, const QString& playlistPath);

private:
    static std::optional<QStringConverter::Encoding> bomlessUTF16Encoding(const QByteArray& data);
    static QList<Entry> parseM3U(const QString& text);
    static QList<Entry> parsePLS(const QString& text);
    static std::optional<int64_t> seconds(QStringView text);
    static std::optional<QString> urlScheme(const QString& location);
    static QString escapedRelative(const QString& path);
};

} // namespace AudioCore
