// The bytes of queue.json: writing a snapshot and reading one back by the file's rules.
#include "LocalPlayback/QueueStore.h"

#include "LocalPlayback/QueueFileReader.h"

#include <QLocale>
#include <QSet>
#include <QUuid>

#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

namespace LocalPlayback {

namespace {

using AudioCore::RepeatMode;
using AudioCore::Track;

QString repeatName(RepeatMode mode)
{
    switch (mode) {
    case RepeatMode::off: return QStringLiteral("off");
    case RepeatMode::all: return QStringLiteral("all");
    case RepeatMode::one: return QStringLiteral("one");
    }
    return QStringLiteral("off");
}

RepeatMode repeatMode(const QString& name)
{
    if (name == QLatin1String("all"))
        return RepeatMode::all;
    if (name == QLatin1String("one"))
        return RepeatMode::one;
    return RepeatMode::off;
}

// The file's text, written straight into one buffer: a queue of thousands of entries built as
// QJsonObjects first took several times as long as the write itself. The bytes are those Qt's
// compact writer gives for the same values (members in key order, Qt's string escapes and
// number forms), so files written before and after read the same.
class QueueText {
public:
    explicit QueueText(qsizetype expectedSize) { bytes_.reserve(expectedSize); }

    QByteArray take() { return std::move(bytes_); }

    void raw(const char* text) { bytes_.append(text); }

    // `"key":`; keys are plain ASCII.
    void key(const char* name)
    {
        bytes_.append('"');
        bytes_.append(name);
        bytes_.append("\":", 2);
    }

    // UTF-8, with the escapes Qt writes: quote, backslash and control characters escaped, a
    // lone surrogate as \uXXXX, everything else as it is.
    void string(const QString& text)
    {
        bytes_.append('"');
        const char16_t* unit = reinterpret_cast<const char16_t*>(text.constData());
        const char16_t* const end = unit + text.size();
        while (unit != end) {
            const char16_t c = *unit++;
            if (c < 0x80) {
                if (c >= 0x20 && c != u'"' && c != u'\\') {
                    bytes_.append(char(c));
                    continue;
                }
                bytes_.append('\\');
                switch (c) {
                case u'"': bytes_.append('"'); break;
                case u'\\': bytes_.append('\\'); break;
                case u'\b': bytes_.append('b'); break;
                case u'\f': bytes_.append('f'); break;
                case u'\n': bytes_.append('n'); break;
                case u'\r': bytes_.append('r'); break;
                case u'\t': bytes_.append('t'); break;
                default:
                    bytes_.append("u00", 3);
                    bytes_.append(hexDigit(c >> 4));
                    bytes_.append(hexDigit(c & 0xf));
                }
            } else if (c < 0x800) {
                bytes_.append(char(0xc0 | (c >> 6)));
                bytes_.append(char(0x80 | (c & 0x3f)));
            } else if (!QChar::isSurrogate(c)) {
                bytes_.append(char(0xe0 | (c >> 12)));
                bytes_.append(char(0x80 | ((c >> 6) & 0x3f)));
                bytes_.append(char(0x80 | (c & 0x3f)));
            } else if (QChar::isHighSurrogate(c) && unit != end && QChar::isLowSurrogate(*unit)) {
                const char32_t scalar = QChar::surrogateToUcs4(c, *unit++);
                bytes_.append(char(0xf0 | (scalar >> 18)));
                bytes_.append(char(0x80 | ((scalar >> 12) & 0x3f)));
                bytes_.append(char(0x80 | ((scalar >> 6) & 0x3f)));
                bytes_.append(char(0x80 | (scalar & 0x3f)));
            } else {
                bytes_.append("\\u", 2);
                for (int shift = 12; shift >= 0; shift -= 4)
                    bytes_.append(hexDigit((c >> shift) & 0xf));
            }
        }
        bytes_.append('"');
    }

    void integer(qint64 value)
    {
        char digits[24];
        const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
        bytes_.append(digits, written.ptr - digits);
    }

    // A finite number as Qt writes it: a whole number up to 2^53 in magnitude as an integer,
    // anything else in the shortest form that reads back the same.
    void number(double value)
    {
        constexpr double twoToThe53 = 9007199254740992.0;
        if (std::trunc(value) == value && std::fabs(value) <= twoToThe53)
            integer(qint64(value));
        else
            bytes_.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
    }

    void boolean(bool value) { bytes_.append(value ? "true" : "false"); }

    // 36 characters, upper-case hex digits, hyphenated; no braces.
    void uuid(const QUuid& id)
    {
        char text[38];
        char* out = text;
        *out++ = '"';
        const auto hex = [&out](quint64 value, int digits) {
            for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
                *out++ = upperHexDigit(int(value >> shift) & 0xf);
        };
        hex(id.data1, 8);
        *out++ = '-';
        hex(id.data2, 4);
        *out++ = '-';
        hex(id.data3, 4);
        *out++ = '-';
        hex(quint64(id.data4[0]) << 8 | id.data4[1], 4);
        *out++ = '-';
        for (int index = 2; index < 8; ++index)
            hex(id.data4[index], 2);
        *out++ = '"';
        bytes_.append(text, out - text);
    }

private:
    static char hexDigit(int value) { return "0123456789abcdef"[value]; }
    static char upperHexDigit(int value) { return "0123456789ABCDEF"[value]; }

    QByteArray bytes_;
};

// One entry's members in key order. JSON has no form for NaN or infinity, and Qt would write
// null, which makes the file unreadable: an unknown length is stored as 0, an unknown rate left
// out.
void writeEntry(QueueText& out, const LocalQueueItem& item)
{
    const Track& track = item.track;
    out.raw("{");
    if (track.album) {
        out.key("album");
        out.string(*track.album);
        out.raw(",");
    }
    out.key("artist");
    out.string(track.artist);
    if (track.bitrate) {
        out.raw(",");
        out.key("bitrate");
        out.integer(*track.bitrate);
    }
    if (track.channels) {
        out.raw(",");
        out.key("channels");
        out.integer(*track.channels);
    }
    out.raw(",");
    out.key("duration");
    out.number(std::isfinite(track.duration) ? track.duration : 0.0);
    out.raw(",");
    out.key("id");
    out.uuid(track.id);
    if (item.id) {
        // MediaID's stored form: {"kind":…,"rawValue":…}.
        out.raw(",");
        out.key("mediaID");
        out.raw("{");
        out.key("kind");
        out.string(item.id->kind.rawValue());
        out.raw(",");
        out.key("rawValue");
        out.string(item.id->rawValue);
        out.raw("}");
    }
    if (track.sampleRate && std::isfinite(*track.sampleRate)) {
        out.raw(",");
        out.key("sampleRate");
        out.number(*track.sampleRate);
    }
    out.raw(",");
    out.key("source");
    out.raw("{");
    out.key("kind");
    out.raw("\"file\",");
    out.key("path");
    out.string(track.source.filePath);
    out.raw("},");
    out.key("title");
    out.string(track.title);
    out.raw("}");
}

} // namespace

QByteArray QueueStore::encode(const QueueSnapshot& snapshot)
{
    // Members in key order: currentIndex, items, repeat, shuffle, version.
    QueueText out(64 + snapshot.items.size() * 320);
    out.raw("{");
    if (snapshot.currentIndex) {
        out.key("currentIndex");
        out.integer(*snapshot.currentIndex);
        out.raw(",");
    }
    out.key("items");
    out.raw("[");
    for (qsizetype index = 0; index < snapshot.items.size(); ++index) {
        if (index > 0)
            out.raw(",");
        writeEntry(out, snapshot.items[index]);
    }
    out.raw("],");
    out.key("repeat");
    out.string(repeatName(snapshot.repeatMode));
    out.raw(",");
    out.key("shuffle");
    out.boolean(snapshot.isShuffled);
    out.raw(",");
    out.key("version");
    out.integer(QueueSnapshot::currentVersion);
    out.raw("}");
    return out.take();
}

std::optional<QueueStore::LoadedQueue> QueueStore::decode(const QByteArray& bytes)
{
    std::optional<StoredQueue> stored = QueueFileReader::read(bytes);
    if (!stored || stored->version != QueueSnapshot::currentVersion)
        return std::nullopt;

    LoadedQueue loaded;
    loaded.snapshot.repeatMode = repeatMode(stored->repeatName);
    loaded.snapshot.isShuffled = stored->shuffle;
    loaded.snapshot.items.reserve(stored->items.size());
    QSet<QUuid> usedIDs;
    usedIDs.reserve(stored->items.size());
    for (qsizetype position = 0; position < stored->items.size(); ++position) {
        StoredQueue::Item& item = stored->items[position];
        if (!item.sourcePath) {
            ++loaded.droppedItems;
            continue;
        }
        QUuid id = item.id && !usedIDs.contains(*item.id) ? *item.id : QUuid::createUuid();
        usedIDs.insert(id);
        if (stored->currentIndex && *stored->currentIndex == position)
            loaded.snapshot.currentIndex = int(loaded.snapshot.items.size());

        Track track = std::move(item.track);
        track.id = id;
        track.source = Track::Source::file(*item.sourcePath);
        loaded.snapshot.items.append(LocalQueueItem{std::move(track), std::move(item.mediaID)});
    }
    return loaded;
}

} // namespace LocalPlayback
