#include "LocalPlayback/QueueFileDirectReader.h"

#include "Support/CheckedNumbers.h"
#include "Support/JSONDirectCursor.h"
#include "Support/JSONLexing.h"

#include <algorithm>
#include <cstring>

namespace LocalPlayback {

namespace {

using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using Support::JSONDirectCursor;
using Declined = JSONDirectCursor::Declined;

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
    Key key;
};

constexpr KeyName keyNames[] = {
    {"album", Key::album},
    {"artist", Key::artist},
    {"bitrate", Key::bitrate},
    {"channels", Key::channels},
    {"currentIndex", Key::currentIndex},
    {"duration", Key::duration},
    {"id", Key::id},
    {"items", Key::items},
    {"kind", Key::kind},
    {"mediaID", Key::mediaID},
    {"path", Key::path},
    {"rawValue", Key::rawValue},
    {"repeat", Key::repeat},
    {"sampleRate", Key::sampleRate},
    {"shuffle", Key::shuffle},
    {"source", Key::source},
    {"title", Key::title},
    {"version", Key::version},
};

// One of the file's keys, written plainly (no escapes).
int keyOf(QByteArrayView text)
{
    for (const KeyName& name : keyNames)
        if (text == QByteArrayView(name.text))
            return int(name.key);
    throw Declined{};
}

using Support::hasKeys;
using Support::JSONKeySet;
using Support::keyBit;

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
    explicit Reader(QByteArrayView utf8) : cursor_(utf8) {}

    StoredQueue document()
    {
        StoredQueue stored;
        cursor_.skipSpace();
        const JSONKeySet keys = cursor_.members(keyOf, [&](int name) {
            switch (Key(name)) {
            case Key::version: stored.version = exactInteger<qint64>(cursor_.number()); break;
            case Key::currentIndex: stored.currentIndex = exactInteger<qint64>(cursor_.number()); break;
            case Key::repeat: stored.repeatName = cursor_.string(); break;
            case Key::shuffle: stored.shuffle = boolean(); break;
            case Key::items: items(stored.items); break;
            default: throw Declined{};
            }
        });
        if (!hasKeys(keys, keyBit(Key::version) | keyBit(Key::shuffle) | keyBit(Key::repeat) | keyBit(Key::items)))
            throw Declined{};
        cursor_.skipSpace();
        if (!cursor_.atEnd())
            throw Declined{};
        return stored;
    }

private:
    void items(QList<StoredQueue::Item>& list)
    {
        // Room for every entry at once: growing a list of ten thousand entries step by step took
        // as long as reading them. Each entry has its one "duration" key, so the count of that
        // word in the rest of the text is at least the number of entries, and usually equal; no
        // entry is shorter than {"artist":"","duration":0,"title":""}, which bounds the room.
        const QByteArrayView rest = cursor_.rest();
        list.reserve(std::min(rest.count("\"duration\""), rest.size() / 37));
        cursor_.elements([&] { list.append(item()); });
    }

    StoredQueue::Item item()
    {
        StoredQueue::Item item;
        AudioCore::Track& track = item.track;
        const JSONKeySet keys = cursor_.members(keyOf, [&](int name) {
            switch (Key(name)) {
            case Key::title: track.title = cursor_.string(); break;
            case Key::artist: track.artist = cursor_.string(); break;
            case Key::album: track.album = cursor_.string(); break;
            case Key::duration: track.duration = cursor_.number(); break;
            case Key::bitrate: track.bitrate = exactInteger<int>(cursor_.number()); break;
            case Key::sampleRate: track.sampleRate = cursor_.number(); break;
            case Key::channels: track.channels = exactInteger<int>(cursor_.number()); break;
            case Key::id: item.id = uuid(); break;
            case Key::mediaID: item.mediaID = mediaID(); break;
            case Key::source: item.sourcePath = sourcePath(); break;
            default: throw Declined{};
            }
        });
        if (!hasKeys(keys, keyBit(Key::title) | keyBit(Key::artist) | keyBit(Key::duration)))
            throw Declined{};
        return item;
    }

    MediaID mediaID()
    {
        QString kind;
        QString rawValue;
        const JSONKeySet keys = cursor_.members(keyOf, [&](int name) {
            switch (Key(name)) {
            case Key::kind: kind = cursor_.string(); break;
            case Key::rawValue: rawValue = cursor_.string(); break;
            default: throw Declined{};
            }
        });
        const std::optional<MediaKind> mediaKind = MediaKind::fromRawValue(kind);
        if (!hasKeys(keys, keyBit(Key::kind) | keyBit(Key::rawValue)) || !mediaKind)
            throw Declined{};
        return MediaID(*mediaKind, std::move(rawValue));
    }

    // The path of {"kind":"file","path":…}; nothing when either member is missing or the kind
    // is another word. Sources of any other shape are declined.
    std::optional<QString> sourcePath()
    {
        QString kind;
        QString path;
        const JSONKeySet keys = cursor_.members(keyOf, [&](int name) {
            switch (Key(name)) {
            case Key::kind: kind = cursor_.string(); break;
            case Key::path: path = cursor_.string(); break;
            default: throw Declined{};
            }
        });
        if (!hasKeys(keys, keyBit(Key::kind) | keyBit(Key::path)) || kind != QLatin1String("file"))
            return std::nullopt;
        return path;
    }

    // The 36-character hyphenated form with plain hex digits of either case, as the text stands;
    // any other string (escaped, braced, malformed) is left to Qt's reader.
    QUuid uuid()
    {
        const std::optional<QByteArrayView> plain = cursor_.plainString();
        if (!plain || plain->size() != 36)
            throw Declined{};
        const auto* text = reinterpret_cast<const unsigned char*>(plain->data());
        const auto hex = [&text](int digits) {
            quint64 value = 0;
            for (int i = 0; i < digits; ++i) {
                const int digit = Support::JSONLexing::hexValue(*text++);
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
        return id;
    }

    bool boolean()
    {
        if (cursor_.peek() == 't') {
            cursor_.word("true");
            return true;
        }
        cursor_.word("false");
        return false;
    }

    JSONDirectCursor cursor_;
};

} // namespace

std::optional<StoredQueue> QueueFileDirectReader::read(QByteArrayView utf8)
{
    try {
        return Reader(utf8).document();
    } catch (const Declined&) {
        return std::nullopt;
    }
}

} // namespace LocalPlayback
