#include "MusicAssistantKit/MAJSONDirectReader.h"

#include "Support/JSONLexing.h"

#include <cmath>
#include <unordered_map>

namespace MusicAssistantKit {

namespace {

using namespace Support::JSONLexing;

// Thrown when the text holds something this reader leaves to Qt's.
struct Declined {};

// Well below Qt's own limit of 1024 levels, so that Qt's reader decides every case near it.
constexpr int maxDepth = 512;

// Whole doubles at or above this magnitude are left to Qt: the exact rules near 2^63 are its.
constexpr double twoToThe53 = 9007199254740992.0;

// The text of an ASCII key as it stands in the input, for keeping one string per distinct key:
// a page of albums repeats the same few dozen keys thousands of times.
template <typename Unit>
struct KeyText {
    const Unit* data;
    qsizetype size;

    bool operator==(const KeyText& other) const
    {
        return size == other.size && std::equal(data, data + size, other.data);
    }
};

template <typename Unit>
struct KeyTextHash {
    size_t operator()(const KeyText<Unit>& key) const
    {
        size_t hash = 14695981039346656037ULL;
        for (qsizetype i = 0; i < key.size; ++i)
            hash = (hash ^ size_t(key.data[i])) * 1099511628211ULL;
        return hash;
    }
};

// Unit is char16_t for UTF-16 text and unsigned char for UTF-8 bytes.
template <typename Unit>
class Reader {
public:
    Reader(const Unit* begin, const Unit* end) : at_(begin), end_(end) {}

    MAJSON document()
    {
        skipSpace();
        MAJSON result = value(0);
        skipSpace();
        if (at_ != end_)
            throw Declined{};
        return result;
    }

private:
    Unit peek() const
    {
        if (at_ == end_)
            throw Declined{};
        return *at_;
    }

    void expect(char unit)
    {
        if (peek() != Unit(unit))
            throw Declined{};
        ++at_;
    }

    void skipSpace()
    {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t'))
            ++at_;
    }

    // What follows a value is checked by its container (or the document's end), so "truex",
    // "01" and "1.2.3" are declined there.
    MAJSON value(int depth)
    {
        switch (peek()) {
        case '{':
            return object(depth + 1);
        case '[':
            return array(depth + 1);
        case '"':
            ++at_;
            return MAJSON(string());
        case 't':
            word("true");
            return MAJSON(true);
        case 'f':
            word("false");
            return MAJSON(false);
        case 'n':
            word("null");
            return MAJSON();
        default:
            return number();
        }
    }

    void word(const char* letters)
    {
        for (; *letters; ++letters)
            expect(*letters);
    }

    MAJSON array(int depth)
    {
        if (depth > maxDepth)
            throw Declined{};
        ++at_;
        MAJSON::Array elements;
        skipSpace();
        if (peek() == ']') {
            ++at_;
            return MAJSON(std::move(elements));
        }
        for (;;) {
            skipSpace();
            elements.append(value(depth));
            skipSpace();
            const Unit next = peek();
            ++at_;
            if (next == ']')
                return MAJSON(std::move(elements));
            if (next != ',')
                throw Declined{};
        }
    }

    // Members in the text's order; MAJSON sorts them into writer order and keeps the last of
    // repeated keys, as Qt's reader does for ASCII keys.
    MAJSON object(int depth)
    {
        if (depth > maxDepth)
            throw Declined{};
        ++at_;
        MAJSON::Object members;
        skipSpace();
        if (peek() == '}') {
            ++at_;
            return MAJSON(std::move(members));
        }
        for (;;) {
            skipSpace();
            expect('"');
            QString name = key();
            skipSpace();
            expect(':');
            skipSpace();
            MAJSON member = value(depth);
            members.append({std::move(name), std::move(member)});
            skipSpace();
            const Unit next = peek();
            ++at_;
            if (next == '}')
                return MAJSON(std::move(members));
            if (next != ',')
                throw Declined{};
        }
    }

    // Printable ASCII without escapes; any other key goes to Qt's reader, whose order and
    // choice among repeated keys then decide.
    QString key()
    {
        const Unit* start = at_;
        for (;;) {
            const Unit unit = peek();
            if (unit == '"')
                break;
            if (unit < 0x20 || unit >= 0x80 || unit == '\\')
                throw Declined{};
            ++at_;
        }
        const KeyText<Unit> text{start, at_ - start};
        ++at_;
        const auto known = keys_.find(text);
        if (known != keys_.end())
            return known->second;
        QString name = decoded(start, start + text.size);
        keys_.emplace(text, name);
        return name;
    }

    QString string()
    {
        QString text;
        bool escaped = false;
        const Unit* run = at_;
        for (;;) {
            const Unit unit = peek();
            if (unit == '"') {
                if (!escaped)
                    text = decoded(run, at_);
                else
                    text.append(decoded(run, at_));
                ++at_;
                return text;
            }
            if (unit == '\\') {
                text.append(decoded(run, at_));
                ++at_;
                text.append(escape());
                escaped = true;
                run = at_;
            } else if (unit < 0x20) {
                throw Declined{};
            } else if (unit < 0x80) {
                ++at_;
            } else {
                skipNonAscii();
            }
        }
    }

    QChar escape()
    {
        const std::optional<char16_t> unit = escapedUnit(at_, end_);
        if (!unit)
            throw Declined{};
        return QChar(*unit);
    }

    // One character of UTF-16: a surrogate pair or a unit that is neither a surrogate nor a
    // noncharacter.
    void skipNonAscii()
        requires std::same_as<Unit, char16_t>
    {
        const char16_t unit = *at_;
        if (QChar::isHighSurrogate(unit) && end_ - at_ >= 2 && QChar::isLowSurrogate(at_[1])) {
            if (isNoncharacter(QChar::surrogateToUcs4(unit, at_[1])))
                throw Declined{};
            at_ += 2;
            return;
        }
        if (QChar::isSurrogate(unit) || isNoncharacter(unit))
            throw Declined{};
        ++at_;
    }

    // One character of strict UTF-8 (no overlong forms, no surrogates, at most U+10FFFF), and
    // not a noncharacter.
    void skipNonAscii()
        requires std::same_as<Unit, unsigned char>
    {
        if (!skipUTF8Character(at_, end_))
            throw Declined{};
    }

    static QString decoded(const Unit* begin, const Unit* end)
    {
        if constexpr (std::is_same_v<Unit, char16_t>)
            return QString(reinterpret_cast<const QChar*>(begin), end - begin);
        else
            return QString::fromUtf8(reinterpret_cast<const char*>(begin), end - begin);
    }

    // A number in JSON's strict grammar. Integer literals of up to 18 digits are exact integers,
    // as Qt keeps them; other numbers are read as the nearest double and, as the conversion from
    // Qt's tree does, a whole one becomes an integer. "-0", longer integer literals, numbers out
    // of range, zero, subnormals and whole doubles of 2^53 and more are left to Qt.
    MAJSON number()
    {
        const Unit* start = at_;
        const std::optional<NumberText<Unit>> scanned = scanNumber(at_, end_);
        if (!scanned)
            throw Declined{};
        if (scanned->integral) {
            const std::optional<qint64> integer = integerValue(*scanned, 18);
            if (!integer)
                throw Declined{};
            return MAJSON(*integer);
        }
        const std::optional<double> value = normalDoubleValue(start, at_);
        if (!value)
            throw Declined{};
        const double real = *value;
        if (std::trunc(real) != real)
            return MAJSON(real);
        if (std::fabs(real) >= twoToThe53)
            throw Declined{};
        return MAJSON(qint64(real));
    }

    const Unit* at_;
    const Unit* const end_;
    std::unordered_map<KeyText<Unit>, QString, KeyTextHash<Unit>> keys_;
};

template <typename Unit>
std::optional<MAJSON> readAll(const Unit* begin, const Unit* end)
{
    try {
        return Reader<Unit>(begin, end).document();
    } catch (const Declined&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<MAJSON> MAJSONDirectReader::read(QStringView text)
{
    const auto* begin = reinterpret_cast<const char16_t*>(text.utf16());
    return readAll(begin, begin + text.size());
}

std::optional<MAJSON> MAJSONDirectReader::read(QByteArrayView utf8)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(utf8.data());
    return readAll(begin, begin + utf8.size());
}

} // namespace MusicAssistantKit
