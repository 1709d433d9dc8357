#include "LocalPlayback/QueueFileDirectReader.h"

#include "Support/CheckedNumbers.h"
#include "Support/JSONLexing.h"

#include <algorithm>
#include <cstring>

namespace LocalPlayback {

namespace {

using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using namespace Support::JSONLexing;

// Thrown when the text holds something this reader leaves to Qt's.
struct Declined {};

// Every key the file's objects have; any other key is left to Qt's reader.
enum class Key {
    album,
    artist,
    bitrate,
    channels,
    currentIndex,
    duration,
    id,
    items,
    kind,
    mediaID,
    path,
    rawValue,
    repeat,
    sampleRate,
    shuffle,
    source,
    title,
    version,
};

struct KeyName {
    const char* text;
    qsizetype size;
    Key key;
};

constexpr KeyName keyNames[] = {
    {"album", 5, Key::album},
    {"artist", 6, Key::artist},
    {"bitrate", 7, Key::bitrate},
    {"channels", 8, Key::channels},
    {"currentIndex", 12, Key::currentIndex},
    {"duration", 8, Key::duration},
    {"id", 2, Key::id},
    {"items", 5, Key::items},
    {"kind", 4, Key::kind},
    {"mediaID", 7, Key::mediaID},
    {"path", 4, Key::path},
    {"rawValue", 8, Key::rawValue},
    {"repeat", 6, Key::repeat},
    {"sampleRate", 10, Key::sampleRate},
    {"shuffle", 7, Key::shuffle},
    {"source", 6, Key::source},
    {"title", 5, Key::title},
    {"version", 7, Key::version},
};

// The set of keys an object has shown so far.
using KeySet = quint32;

constexpr KeySet bit(Key key)
{
    return KeySet(1) << int(key);
}

constexpr bool has(KeySet keys, KeySet wanted)
{
    return (keys & wanted) == wanted;
}

// A whole number in the type's range, as the file's rules want for integers.
template <typename T>
T exactInteger(double value)
{
    const std::optional<T> converted = Support::exactInt<T>(value);
    if (!converted)
        throw Declined{};
    return *converted;
}

class Reader {
public:
    Reader(const unsigned char* begin, const unsigned char* end) : at_(begin), end_(end) {}

    StoredQueue document()
    {
        StoredQueue stored;
        skipSpace();
        const KeySet keys = members([&](Key name) {
            switch (name) {
            case Key::version: stored.version = exactInteger<qint64>(number()); break;
            case Key::currentIndex: stored.currentIndex = exactInteger<qint64>(number()); break;
            case Key::repeat: stored.repeatName = string(); break;
            case Key::shuffle: stored.shuffle = boolean(); break;
            case Key::items: items(stored.items); break;
            default: throw Declined{};
            }
        });
        if (!has(keys, bit(Key::version) | bit(Key::shuffle) | bit(Key::repeat) | bit(Key::items)))
            throw Declined{};
        skipSpace();
        if (at_ != end_)
            throw Declined{};
        return stored;
    }

private:
    unsigned char peek() const
    {
        if (at_ == end_)
            throw Declined{};
        return *at_;
    }

    void expect(char unit)
    {
        if (peek() != static_cast<unsigned char>(unit))
            throw Declined{};
        ++at_;
    }

    void skipSpace()
    {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t'))
            ++at_;
    }

    // An object's members: `member` reads the value of each, which stands next in the text.
    // Returns the keys seen; a key seen twice is declined (Qt's reader picks among repeats).
    template <typename Member>
    KeySet members(Member&& member)
    {
        expect('{');
        KeySet seen = 0;
        skipSpace();
        if (peek() == '}') {
            ++at_;
            return seen;
        }
        for (;;) {
            skipSpace();
            const Key name = key();
            if (seen & bit(name))
                throw Declined{};
            seen |= bit(name);
            skipSpace();
            expect(':');
            skipSpace();
            member(name);
            skipSpace();
            const unsigned char next = peek();
            ++at_;
            if (next == '}')
                return seen;
            if (next != ',')
                throw Declined{};
        }
    }

    // One of the file's keys, written plainly (no escapes).
    Key key()
    {
        expect('"');
        const unsigned char* start = at_;
        while (peek() != '"')
            ++at_;
        const qsizetype size = at_ - start;
        ++at_;
        for (const KeyName& name : keyNames)
            if (name.size == size && std::memcmp(name.text, start, size_t(size)) == 0)
                return name.key;
        throw Declined{};
    }

    void items(QList<StoredQueue::Item>& list)
    {
        expect('[');
        // Room for every entry at once: growing a list of ten thousand entries step by step took
        // as long as reading them. Each entry has its one "duration" key, so the count of that
        // word in the rest of the text is at least the number of entries, and usually equal; no
        // entry is shorter than {"artist":"","duration":0,"title":""}, which bounds the room.
        const QByteArrayView rest(at_, end_ - at_);
        list.reserve(std::min(rest.count("\"duration\""), rest.size() / 37));
        skipSpace();
        if (peek() == ']') {
            ++at_;
            return;
        }
        for (;;) {
            skipSpace();
            list.append(item());
            skipSpace();
            const unsigned char next = peek();
            ++at_;
            if (next == ']')
                return;
            if (next != ',')
                throw Declined{};
        }
    }

    StoredQueue::Item item()
    {
        StoredQueue::Item item;
        AudioCore::Track& track = item.track;
        const KeySet keys = members([&](Key name) {
            switch (name) {
            case Key::title: track.title = string(); break;
            case Key::artist: track.artist = string(); break;
            case Key::album: track.album = string(); break;
            case Key::duration: track.duration = number(); break;
            case Key::bitrate: track.bitrate = exactInteger<int>(number()); break;
            case Key::sampleRate: track.sampleRate = number(); break;
            case Key::channels: track.channels = exactInteger<int>(number()); break;
            case Key::id: item.id = uuid(); break;
            case Key::mediaID: item.mediaID = mediaID(); break;
            case Key::source: item.sourcePath = sourcePath(); break;
            default: throw Declined{};
            }
        });
        if (!has(keys, bit(Key::title) | bit(Key::artist) | bit(Key::duration)))
            throw Declined{};
        return item;
    }

    MediaID mediaID()
    {
        QString kind;
        QString rawValue;
        const KeySet keys = members([&](Key name) {
            switch (name) {
            case Key::kind: kind = string(); break;
            case Key::rawValue: rawValue = string(); break;
            default: throw Declined{};
            }
        });
        const std::optional<MediaKind> mediaKind = MediaKind::fromRawValue(kind);
        if (!has(keys, bit(Key::kind) | bit(Key::rawValue)) || !mediaKind)
            throw Declined{};
        return MediaID(*mediaKind, std::move(rawValue));
    }

    // The path of {"kind":"file","path":…}; nothing when either member is missing or the kind
    // is another word. Sources of any other shape are declined.
    std::optional<QString> sourcePath()
    {
        QString kind;
        QString path;
        const KeySet keys = members([&](Key name) {
            switch (name) {
            case Key::kind: kind = string(); break;
            case Key::path: path = string(); break;
            default: throw Declined{};
            }
        });
        if (!has(keys, bit(Key::kind) | bit(Key::path)) || kind != QLatin1String("file"))
            return std::nullopt;
        return path;
    }

    // The 36-character hyphenated form with plain hex digits of either case, as the text stands;
    // any other string (escaped, braced, malformed) is left to Qt's reader.
    QUuid uuid()
    {
        expect('"');
        if (end_ - at_ < 37 || at_[36] != '"')
            throw Declined{};
        const unsigned char* text = at_;
        const auto hex = [&text](int digits) {
            quint64 value = 0;
            for (int i = 0; i < digits; ++i) {
                const int digit = hexValue(*text++);
                if (digit < 0)
                    throw Declined{};
                value = value << 4 | quint64(digit);
            }
            return value;
        };
        const auto hyphen = [&text] {
            if (*text++ != '-')
                throw Declined{};
        };
        QUuid id;
        id.data1 = uint(hex(8));
        hyphen();
        id.data2 = ushort(hex(4));
        hyphen();
        id.data3 = ushort(hex(4));
        hyphen();
        id.data4[0] = uchar(hex(2));
        id.data4[1] = uchar(hex(2));
        hyphen();
        for (int index = 2; index < 8; ++index)
            id.data4[index] = uchar(hex(2));
        at_ += 37;
        return id;
    }

    bool boolean()
    {
        if (peek() == 't') {
            word("true");
            return true;
        }
        word("false");
        return false;
    }

    void word(const char* letters)
    {
        for (; *letters; ++letters)
            expect(*letters);
    }

    QString string()
    {
        expect('"');
        QString text;
        const unsigned char* run = at_;
        for (;;) {
            const unsigned char unit = peek();
            if (unit == '"') {
                text.append(decoded(run, at_));
                ++at_;
                return text;
            }
            if (unit == '\\') {
                text.append(decoded(run, at_));
                ++at_;
                const std::optional<char16_t> escaped = escapedUnit(at_, end_);
                if (!escaped)
                    throw Declined{};
                text.append(QChar(*escaped));
                run = at_;
            } else if (unit < 0x20) {
                throw Declined{};
            } else if (unit < 0x80) {
                ++at_;
            } else if (!skipUTF8Character(at_, end_)) {
                throw Declined{};
            }
        }
    }

    static QString decoded(const unsigned char* begin, const unsigned char* end)
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(begin), end - begin);
    }

    // A number in JSON's strict grammar, as the double Qt's reader gives for it. An integer
    // literal of up to 15 digits is exact; any other number is read as the nearest double.
    // "-0", longer integer literals, numbers out of range, zero written as a fraction or with an
    // exponent, and subnormals are left to Qt.
    double number()
    {
        const unsigned char* start = at_;
        const std::optional<NumberText<unsigned char>> scanned = scanNumber(at_, end_);
        if (!scanned)
            throw Declined{};
        if (scanned->integral) {
            const std::optional<qint64> integer = integerValue(*scanned, 15);
            if (!integer)
                throw Declined{};
            return double(*integer);
        }
        const std::optional<double> real = normalDoubleValue(start, at_);
        if (!real)
            throw Declined{};
        return *real;
    }

    const unsigned char* at_;
    const unsigned char* const end_;
};

} // namespace

std::optional<StoredQueue> QueueFileDirectReader::read(QByteArrayView utf8)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(utf8.data());
    try {
        return Reader(begin, begin + utf8.size()).document();
    } catch (const Declined&) {
        return std::nullopt;
    }
}

} // namespace LocalPlayback
