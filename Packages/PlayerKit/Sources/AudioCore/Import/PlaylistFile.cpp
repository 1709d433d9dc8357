/*
 * Implements the reader and writer declared in the header. Reading runs decode, then line
 * splitting, then parseM3U or parsePLS; format() decodes the same bytes a second time just to look
 * at the first non-blank line. resolve() sorts each entry by its scheme into a cleaned absolute
 * path or a skip. Decoding tries, in order: a byte-order mark, a guessed BOM-less UTF-16, strict
 * UTF-8, and then Windows-1252 or lenient UTF-8. Writing builds one list of lines, joins them with
 * LF and writes paths under the playlist's folder relative to it, escaped with "./" where the
 * reader would misread them.
 */
#include "AudioCore/Import/PlaylistFile.h"

#include "AudioCore/PathParts.h"
#include "AudioCore/Track.h"
#include "AudioCore/WhiteSpace.h"
#include "Support/Windows1252.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>

#include <cmath>
#include <limits>
#include <map>

namespace AudioCore {

namespace {

// Only the first 512 bytes are counted when guessing BOM-less UTF-16.
constexpr qsizetype guessWindowBytes = 512;
// The same reason is given for every non-file URL and for a file URL that names no local absolute
// path.
const QString streamsNotSupported = QStringLiteral("streams are not supported");

// Matches the Unicode line terminators LF, VT, FF, CR, NEL, LS and PS. It is used only to blank
// them out of written names; read text is split at CR and LF alone.
bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

// CR LF and lone CR become LF, then the text splits at each LF; empty lines are kept.
QStringList splitLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text.split(u'\n');
}

// A high surrogate must be followed directly by a low one, and a low surrogate on its own anywhere
// also fails.
bool hasUnpairedSurrogate(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return true;
            ++i;
        } else if (c.isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

// Strict decoders keep a leading byte-order mark as text (the steps strip marks themselves) and
// are stateless, so that a sequence cut off at the end is an error, not pending input.
constexpr auto strictFlags = QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless;
std::optional<QString> strictUTF16(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    // An odd byte count cannot form whole UTF-16 code units, so it fails instead of dropping a
    // byte.
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    QStringDecoder decoder(encoding, strictFlags);
    QString text = decoder(bytes);
    if (decoder.hasError() || hasUnpairedSurrogate(text))
        return std::nullopt;
    return text;
}

std::optional<QString> strictUTF8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, strictFlags);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// A decimal integer with an optional sign that fits 64 bits; anything else gives nothing.
std::optional<int64_t> decimalInt64(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Empty text or a lone sign is not a number.
    if (i >= text.size())
        return std::nullopt;
    // Accumulated as a negative number, whose range holds the magnitude of the minimum.
    int64_t value = 0;
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = int(c - u'0');
        // Rejects a step that would pass the minimum. With digit 9 the bound is (min+9)/10 =
        // -922337203685477579, so a value of -922337203685477580 is refused. With digit 8 the same
        // value still reaches the minimum exactly.
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // The minimum has no positive counterpart: "9223372036854775808" accumulates to it and gives
    // nothing, while "-9223372036854775808" is kept.
    if (value == lowest)
        return std::nullopt;
    return -value;
}

QString folderOf(const QString& playlistPath)
{
    return QDir::cleanPath(QFileInfo(playlistPath).absolutePath());
}

// Seconds as written: the duration rounded (halves away from zero) when it is positive and the
// rounded value fits 64 bits, else -1.
int64_t writtenSeconds(double duration)
{
    // NaN fails the comparison, so NaN, zero, negative and infinite durations all write -1.
    if (!(duration > 0) || !std::isfinite(duration))
        return -1;
    const double rounded = std::round(duration);
    // Every double below 2^63 converts to int64 without overflow, and 2^63 itself is exactly
    // representable, so the bound is exact.
    if (rounded >= 9223372036854775808.0) // 2^63
        return -1;
    return static_cast<int64_t>(rounded);
}

QString displayName(const Track& track)
{
    // With an empty artist the name is the title alone; otherwise it is "Artist - Title", the same
    // " - " form a hint title is split at on load.
    QString name = track.artist.isEmpty() ? track.title
                                          : track.artist + QStringLiteral(" - ") + track.title;
    for (QChar& c : name) {
        if (isLineBreak(c))
            c = u' ';
    }
    return name;
}

} // namespace

const QSet<QString>& PlaylistFile::fileExtensions()
{
    static const QSet<QString> extensions{QStringLiteral("m3u"), QStringLiteral("m3u8"),
                                          QStringLiteral("pls")};
    return extensions;
}

bool PlaylistFile::isPlaylist(const QString& path)
{
    return fileExtensions().contains(PathParts::extension(path).toLower());
}

PlaylistFile::Format PlaylistFile::formatForSaving(const QString& path)
{
    return QFileInfo(path).suffix().toLower() == QLatin1String("pls") ? Format::pls : Format::m3u;
}

QString PlaylistFile::decode(const QByteArray& data, const QString& pathExtension)
{
    QByteArrayView bytes(data);
    bool guessUTF16 = true;
    // A UTF-8 mark is stripped and rules out the UTF-16 guess, so the bytes after it go only to
    // strict UTF-8 and the fallbacks.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes = bytes.sliced(3);
        guessUTF16 = false;
    } else if (bytes.startsWith("\xFF\xFE")) {
        // If the content after a UTF-16 mark fails strict decoding, decoding falls through to the
        // guess, with the mark still in `bytes`.
        if (auto text = strictUTF16(bytes.sliced(2), QStringConverter::Utf16LE))
            return *text;
    } else if (bytes.startsWith("\xFE\xFF")) {
        if (auto text = strictUTF16(bytes.sliced(2), QStringConverter::Utf16BE))
            return *text;
    }
    if (guessUTF16) {
        if (const auto encoding = bomlessUTF16Encoding(data)) {
            // A trailing odd byte is dropped here, so a guessed UTF-16 file that is cut mid-unit
            // still decodes.
            const QByteArrayView even = bytes.first(bytes.size() - bytes.size() % 2);
            if (auto text = strictUTF16(even, *encoding))
                return *text;
        }
    }
    if (auto text = strictUTF8(bytes))
        return *text;
    const QByteArray rest = bytes.toByteArray();
    // For a ".m3u8" name, invalid sequences become U+FFFD. Other names try Windows-1252 first and
    // fall back to lenient UTF-8 only when that gives nothing.
    if (pathExtension.toLower() == u"m3u8")
        return QString::fromUtf8(rest);
    return Support::Windows1252::decode(rest).value_or(QString::fromUtf8(rest));
}

std::optional<QStringConverter::Encoding> PlaylistFile::bomlessUTF16Encoding(const QByteArray& data)
{
    // Example: 512 bytes are 256 pairs. Little-endian needs at least 154 zero bytes at odd offsets
    // (60%) and at most 25 at even offsets (10%), as in ASCII text stored as UTF-16LE. Fewer than
    // 4 bytes never guess.
    const qsizetype size = std::min(data.size(), guessWindowBytes);
    if (size < 4)
        return std::nullopt;
    const qsizetype pairs = size / 2;
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    for (qsizetype i = 0; i < pairs * 2; ++i) {
        if (data[i] == '\0')
            (i % 2 == 0 ? evenZeros : oddZeros) += 1;
    }
    if (oddZeros * 10 >= pairs * 6 && evenZeros * 10 <= pairs)
        return QStringConverter::Utf16LE;
    if (evenZeros * 10 >= pairs * 6 && oddZeros * 10 <= pairs)
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

PlaylistFile::Format PlaylistFile::format(const QString& path, const QByteArray& data)
{
    const QString extension = PathParts::extension(path).toLower();
    // Only the first non-blank line is checked. "[playlist]" in any case makes the file PLS
    // whatever its name; any other first line leaves the ".pls" extension to decide.
    for (const QString& line : splitLines(decode(data, extension))) {
        const QStringView trimmed = WhiteSpace::trimmed(line);
        if (trimmed.isEmpty())
            continue;
        if (trimmed.toString().toLower() == u"[playlist]")
            return Format::pls;
        break;
    }
    return extension == u"pls" ? Format::pls : Format::m3u;
}

QList<PlaylistFile::Entry> PlaylistFile::parse(const QByteArray& data, Format format,
                                               const QString& pathExtension)
{
    const QString text = decode(data, pathExtension);
    return format == Format::pls ? parsePLS(text) : parseM3U(text);
}

QList<PlaylistFile::Entry> PlaylistFile::parseM3U(const QString& text)
{
    // An #EXTINF line sets the title and duration for the next location line only. A second
    // #EXTINF before that line replaces both, and other "#" lines leave them pending.
    static const QString extinf = QStringLiteral("#EXTINF:");
    QList<Entry> entries;
    std::optional<QString> pendingTitle;
    std::optional<int64_t> pendingDuration;
    for (const QString& rawLine : splitLines(text)) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        if (!line.startsWith(u'#')) {
            entries.append(Entry{line, std::exchange(pendingTitle, std::nullopt),
                                 std::exchange(pendingDuration, std::nullopt)});
            continue;
        }
        if (!line.toUpper().startsWith(extinf))
            continue; // a comment, the "#EXTM3U" header among them
        // The tag matches in any case. "#EXTINF:123,Band - Song" gives duration 123 and title
        // "Band - Song"; "#EXTINF:-1,Live" gives no duration, because seconds() refuses negatives.
        const QStringView info = QStringView(line).sliced(std::min(extinf.size(), line.size()));
        const qsizetype comma = info.indexOf(u',');
        if (comma < 0) {
            // With no comma, the whole rest is the duration and any earlier title is dropped.
            pendingDuration = seconds(info);
            pendingTitle.reset();
        } else {
            pendingDuration = seconds(info.first(comma));
            const QStringView title = WhiteSpace::trimmed(info.sliced(comma + 1));
            pendingTitle = title.isEmpty() ? std::nullopt : std::optional(title.toString());
        }
    }
    return entries;
}

QList<PlaylistFile::Entry> PlaylistFile::parsePLS(const QString& text)
{
    // Keys are grouped by their number, so File3, Title3 and Length3 form entry 3 in any order of
    // lines. Entries come out in ascending number, and a later duplicate key overwrites an earlier
    // one.
    std::map<int64_t, QString> files;
    std::map<int64_t, QString> titles;
    std::map<int64_t, int64_t> durations;
    bool inPlaylist = false;
    for (const QString& rawLine : splitLines(text)) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'[')) {
            // A section header turns reading on only for [playlist], in any case; keys in any
            // other section are ignored.
            inPlaylist = line.toLower() == u"[playlist]";
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inPlaylist || equals < 0)
            continue;
        const QString key = WhiteSpace::trimmed(QStringView(line).first(equals)).toString().toLower();
        const QString value = WhiteSpace::trimmed(QStringView(line).sliced(equals + 1)).toString();
        const auto numberAfter = [&key](QStringView prefix) -> std::optional<int64_t> {
            // The digits after the prefix must be the whole rest of the key: "file1" gives 1,
            // while "filename" or a bare "file" gives nothing.
            return decimalInt64(QStringView(key).sliced(prefix.size()));
        };
        if (key.startsWith(u"file")) {
            if (const auto number = numberAfter(u"file"))
                files[*number] = value;
        } else if (key.startsWith(u"title")) {
            if (const auto number = numberAfter(u"title"))
                titles[*number] = value;
        } else if (key.startsWith(u"length")) {
            const auto number = numberAfter(u"length");
            const auto duration = seconds(value);
            // A length of -1 or of non-numeric text is dropped, and the entry then has no
            // duration.
            if (number && duration)
                durations[*number] = *duration;
        }
    }

    QList<Entry> entries;
    for (const auto& [number, location] : files) {
        // Titles and lengths with no matching File key are never emitted, and a blank File value
        // drops its entry.
        if (location.isEmpty())
            continue;
        Entry entry{location, std::nullopt, std::nullopt};
        if (const auto title = titles.find(number); title != titles.end() && !title->second.isEmpty())
            entry.title = title->second;
        if (const auto duration = durations.find(number); duration != durations.end())
            entry.duration = duration->second;
        entries.append(entry);
    }
    return entries;
}

// Accepts whole non-negative seconds only: " 42 " gives 42, while "4.5" and "-1" give nothing.
std::optional<int64_t> PlaylistFile::seconds(QStringView text)
{
    const QStringView trimmed = WhiteSpace::trimmed(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    const auto value = decimalInt64(trimmed);
    if (!value || *value < 0)
        return std::nullopt;
    return value;
}

std::optional<QString> PlaylistFile::urlScheme(const QString& location)
{
    if (location.toLower().startsWith(u"file:"))
        return QStringLiteral("file");
    const qsizetype separator = location.indexOf(u"://");
    if (separator < 2)
        return std::nullopt;
    const QStringView candidate = QStringView(location).first(separator);
    const auto isASCIILetter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (!isASCIILetter(candidate[0].unicode()))
        return std::nullopt;
    for (const QChar c : candidate) {
        const char16_t u = c.unicode();
        if (!isASCIILetter(u) && !(u >= u'0' && u <= u'9') && u != u'+' && u != u'-' && u != u'.')
            return std::nullopt;
    }
    return candidate.toString().toLower();
}

PlaylistFile::Resolved PlaylistFile::resolve(const Entry& entry, const QString& playlistPath)
{
    const QString& location = entry.location;
    const std::optional<QString> scheme = urlScheme(location);
    if (scheme && *scheme == QLatin1String("file")) {
        // Only "file:" locations are URLs; parsing them does their percent-decoding.
        QUrl url(location, QUrl::StrictMode);
        // The host "localhost" names this machine, as an empty host does (RFC 8089).
        if (url.authority() == QLatin1String("localhost"))
            url.setHost(QString());
        // Anything that fails to parse strictly, or that is not a local file, becomes empty and is
        // skipped below.
        const QString path = url.isValid() && url.isLocalFile() ? url.toLocalFile() : QString();
        if (!path.startsWith(u'/') || path.startsWith(u"//"))
            return Resolved::skip(location, streamsNotSupported);
        return Resolved::file(QDir::cleanPath(path));
    }
    if (scheme)
        return Resolved::skip(location, streamsNotSupported);
    if (location.startsWith(u'/'))
        return Resolved::file(QDir::cleanPath(location));
    // Backslashes become slashes, so "Music\a.mp3" resolves to the playlist's folder plus
    // "/Music/a.mp3".
    QString relative = location;
    relative.replace(u'\\', u'/');
    return Resolved::file(QDir::cleanPath(folderOf(playlistPath) + u'/' + relative));
}

QString PlaylistFile::escapedRelative(const QString& path)
{
    // A relative path starting with "#" would read as a comment, one starting with white space
    // would be trimmed, and a colon in the first component would read as a URL scheme. "./" keeps
    // each of these a path: "a:b/c.mp3" is written as "./a:b/c.mp3".
    const qsizetype slash = path.indexOf(u'/');
    const QStringView firstComponent = slash < 0 ? QStringView(path) : QStringView(path).first(slash);
    const bool escape = path.startsWith(u'#') || (!path.isEmpty() && WhiteSpace::contains(path[0]))
        || firstComponent.contains(u':');
    return escape ? QStringLiteral("./") + path : path;
}

PlaylistFile::Serialized PlaylistFile::serialize(const QList<Track>& tracks, Format format,
                                                 const QString& playlistPath)
{
    // The trailing slash makes the prefix test match whole folder names: with the base "/music/",
    // "/music2/a.mp3" stays absolute.
    QString base = folderOf(playlistPath);
    if (!base.endsWith(u'/'))
        base += u'/';

    Serialized result;
    QStringList lines;
    lines.append(format == Format::pls ? QStringLiteral("[playlist]") : QStringLiteral("#EXTM3U"));
    for (const Track& track : tracks) {
        const QString path = QDir::cleanPath(track.source.filePath);
        // A path holding CR or LF would add lines (and so entries) to the file.
        if (path.contains(u'\n') || path.contains(u'\r')) {
            ++result.skipped;
            continue;
        }
        // Only paths under the playlist's folder are written relative; all others keep their
        // absolute form.
        const QString written = path.startsWith(base) ? escapedRelative(path.mid(base.size())) : path;
        const QString name = displayName(track);
        // -1 is written for a duration that is unknown or out of range.
        const QString seconds = QString::number(writtenSeconds(track.duration));
        ++result.written;
        if (format == Format::pls) {
            // PLS numbers run from 1 over written tracks only, so a left-out track leaves no gap.
            const QString n = QString::number(result.written);
            lines.append(QStringLiteral("File") + n + u'=' + written);
            lines.append(QStringLiteral("Title") + n + u'=' + name);
            lines.append(QStringLiteral("Length") + n + u'=' + seconds);
        } else {
            lines.append(QStringLiteral("#EXTINF:") + seconds + u',' + name);
            lines.append(written);
        }
    }
    if (format == Format::pls) {
        // The reader ignores NumberOfEntries and Version, since it reads only keys starting with
        // File, Title and Length.
        lines.append(QStringLiteral("NumberOfEntries=") + QString::number(result.written));
        lines.append(QStringLiteral("Version=2"));
    }
    // Lines are joined with LF and the text always ends with one, encoded as UTF-8 without a
    // byte-order mark.
    result.data = (lines.join(u'\n') + u'\n').toUtf8();
    return result;
}

} // namespace AudioCore
