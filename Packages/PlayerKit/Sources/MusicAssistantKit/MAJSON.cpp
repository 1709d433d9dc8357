// MAJSON's value semantics (construction, accessors, equality, hashing) and its compact writer.
// Parsing lives in MAJSONParsing.cpp.
#include "MusicAssistantKit/MAJSON.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace MusicAssistantKit {

namespace {

// 2^63 as a double: the first double above every qint64.
constexpr double twoToThe63 = 9223372036854775808.0;

// The qint64 equal to d, when d is integral and within range. Compared as double first:
// converting an out-of-range double is undefined behaviour.
std::optional<qint64> exactInteger(double d)
{
    // The negated range test also rejects NaN, since every comparison with NaN is false; -2^63 is
    // exactly representable and stays in range. For example, 42.0 gives 42, while 2.5 and 1e19
    // give none.
    if (!(d >= -twoToThe63 && d < twoToThe63) || std::trunc(d) != d)
        return std::nullopt;
    return static_cast<qint64>(d);
}

// Lets callers skip Unicode normalization, since ASCII text is unchanged by NFC.
bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// NFC composition: "e" followed by a combining acute accent becomes the single precomposed
// character, so both spellings compare and hash alike.
QString composed(QStringView text)
{
    return text.toString().normalized(QString::NormalizationForm_C);
}

// UTF-16 code units ordered as the scalars they belong to: surrogates (supplementary planes)
// after U+E000..U+FFFF.
char16_t scalarOrder(char16_t unit)
{
    // U+E000..U+FFFF map down to 0xD800..0xF7FF and surrogates up to 0xF800..0xFFFF (0xFFFF
    // becomes 0xF7FF, 0xD800 becomes 0xF800), so a surrogate sorts above every other BMP unit.
    if (unit >= 0xE000)
        return static_cast<char16_t>(unit - 0x800);
    if (unit >= 0xD800)
        return static_cast<char16_t>(unit + 0x2000);
    return unit;
}

int compareScalars(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        // Only the first differing unit decides, remapped so that the result follows code point
        // order rather than raw UTF-16 order.
        if (x != y)
            return scalarOrder(x) < scalarOrder(y) ? -1 : 1;
    }
    // With no difference in the shared length, the shorter string sorts first, e.g. "ab" before
    // "abc".
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool canonicallyEqual(QStringView a, QStringView b)
{
    // Identical text is equal without normalizing, and two differing ASCII strings can never
    // compose to the same text, so only non-ASCII pairs pay for NFC.
    if (a == b)
        return true;
    if (isAscii(a) && isAscii(b))
        return false;
    return composed(a) == composed(b);
}

size_t hashCanonical(QStringView text, size_t seed)
{
    // Hashes the composed form, so strings that canonicallyEqual treats as equal also hash equal.
    return isAscii(text) ? ::qHash(text, seed) : ::qHash(composed(text), seed);
}

size_t mix(size_t seed, size_t value)
{
    // Folds one value into a running seed; the result depends on the order of the calls, so each
    // caller's sequence of mix calls defines its hash.
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// The key as it sorts: ASCII keys are already composed and stay as they are.
QString sortKey(const QString& key)
{
    return isAscii(key) ? key : composed(key);
}

// Whether the members already stand in writer order with unique keys, as Qt's reader hands
// them over for ASCII keys. Each key is scanned for ASCII once.
bool inWriterOrder(const MAJSON::Object& members)
{
    // Remembers whether the previous key was ASCII, so each key is scanned only once; two ASCII
    // neighbours compare directly, any other pair compares on composed forms.
    bool previousAscii = true;
    for (qsizetype i = 0; i < members.size(); ++i) {
        const QString& key = members[i].key;
        const bool ascii = isAscii(key);
        if (i > 0) {
            const QString& previous = members[i - 1].key;
            const int order = ascii && previousAscii
                                  ? compareScalars(previous, key)
                                  : compareScalars(sortKey(previous), sortKey(key));
            // An equal or descending neighbour (keys "a","a" or "b","a") means a duplicate or an
            // out-of-order key, and sends the object down the sorting path.
            if (order >= 0)
                return false;
        }
        previousAscii = ascii;
    }
    return true;
}

// Members sorted into writer order; of canonically equal keys the one given last stays.
MAJSON::Object canonicalMembers(MAJSON::Object members)
{
    // An object that is already sorted with unique keys comes back as given, with no entry list
    // built.
    if (inWriterOrder(members))
        return members;

    // Sort on the composed keys, computed once; a stable sort keeps given order among equals.
    struct Entry {
        QString sortKey;
        qsizetype index;
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(members.size()));
    for (qsizetype i = 0; i < members.size(); ++i)
        entries.push_back({sortKey(members.at(i).key), i});
    // A stable sort with a strict less-than keeps equal sort keys in input order, so the last
    // entry of each run is the member given last.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return compareScalars(a.sortKey, b.sortKey) < 0;
    });
    MAJSON::Object result;
    result.reserve(members.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        // Only the final entry of a run of equal composed keys is kept: members a=1, b=2, a=3 sort
        // to a(0), a(2), b(1) and leave a=3 and b=2.
        const bool laterTwinFollows
            = i + 1 < entries.size() && entries[i + 1].sortKey == entries[i].sortKey;
        if (!laterTwinFollows)
            result.append(std::move(members[entries[i].index]));
    }
    return result;
}

void appendLatin1(QString& out, const char* begin, const char* end)
{
    // Used only for to_chars output, which is ASCII and therefore reads the same as Latin-1.
    out.append(QLatin1StringView(begin, end - begin));
}

} // namespace

MAJSON::MAJSON(Array elements) : value_(std::move(elements)) {}

// Objects built here are sorted and deduplicated; find's binary search, operator== and qHash all
// rely on that order.
MAJSON::MAJSON(Object members) : value_(canonicalMembers(std::move(members))) {}

MAJSON MAJSON::array(std::initializer_list<MAJSON> elements)
{
    return MAJSON(Array(elements));
}

MAJSON MAJSON::object(std::initializer_list<Member> members)
{
    return MAJSON(Object(members));
}

MAJSON::Kind MAJSON::kind() const
{
    // Relies on the alternative order of value_'s variant; indexes 2 and 3 are both numeric forms,
    // which is why kind() alone cannot tell integer from double.
    switch (value_.index()) {
    case 0:
        return Kind::null;
    case 1:
        return Kind::boolean;
    case 2:
    case 3:
        return Kind::number;
    case 4:
        return Kind::string;
    case 5:
        return Kind::array;
    default:
        return Kind::object;
    }
}

std::optional<bool> MAJSON::boolValue() const
{
    if (const bool* flag = std::get_if<bool>(&value_))
        return *flag;
    return std::nullopt;
}

std::optional<double> MAJSON::doubleValue() const
{
    if (const double* real = std::get_if<double>(&value_))
        return *real;
    // A large integer read as a double may round: 2^53+1 comes back as 2^53.
    if (const qint64* integer = std::get_if<qint64>(&value_))
        return static_cast<double>(*integer);
    return std::nullopt;
}

std::optional<qint64> MAJSON::intValue() const
{
    if (const qint64* integer = std::get_if<qint64>(&value_))
        return *integer;
    // A double holding an integral value within range also reads as an integer: 3.0 gives 3, while
    // 3.5 gives none.
    if (const double* real = std::get_if<double>(&value_))
        return exactInteger(*real);
    return std::nullopt;
}

std::optional<QString> MAJSON::stringValue() const
{
    if (const QString* text = stringData())
        return *text;
    return std::nullopt;
}

std::optional<MAJSON::Array> MAJSON::arrayValue() const
{
    if (const Array* elements = arrayData())
        return *elements;
    return std::nullopt;
}

std::optional<MAJSON::Object> MAJSON::objectValue() const
{
    if (const Object* members = objectData())
        return *members;
    return std::nullopt;
}

std::optional<MAJSON> MAJSON::operator[](QStringView key) const
{
    if (const MAJSON* value = find(key))
        return *value;
    return std::nullopt;
}

std::optional<MAJSON> MAJSON::operator[](qsizetype index) const
{
    const Array* elements = arrayData();
    // A negative or too-large position, or a value that is not an array, gives none instead of
    // failing.
    if (!elements || index < 0 || index >= elements->size())
        return std::nullopt;
    return elements->at(index);
}

const QString* MAJSON::stringData() const
{
    return std::get_if<QString>(&value_);
}

const MAJSON::Array* MAJSON::arrayData() const
{
    return std::get_if<Array>(&value_);
}

const MAJSON::Object* MAJSON::objectData() const
{
    return std::get_if<Object>(&value_);
}

const MAJSON* MAJSON::find(QStringView key) const
{
    const Object* members = objectData();
    if (!members)
        return nullptr;
    // A non-ASCII lookup key is composed once here; for ASCII, composedKey stays a null QString
    // and the view falls back to the given key.
    const QString composedKey = isAscii(key) ? QString() : composed(key);
    const QStringView wanted = composedKey.isNull() ? key : QStringView(composedKey);
    // Stored keys compare by their composed form; for ASCII keys that is the key itself.
    const auto order = [wanted](const QString& stored) {
        return isAscii(stored) ? compareScalars(stored, wanted)
                               : compareScalars(composed(stored), wanted);
    };
    // Binary search over members kept in composed-key order; each probe of a non-ASCII stored key
    // normalizes that key again.
    qsizetype low = 0;
    qsizetype high = members->size();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        const int comparison = order(members->at(middle).key);
        if (comparison == 0)
            return &members->at(middle).value;
        // The stored key sorts below the wanted one, so the search continues in the upper half.
        if (comparison < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return nullptr;
}

int MAJSON::compareKeys(QStringView a, QStringView b)
{
    // Orders keys exactly as objects store them and as find searches them.
    if (isAscii(a) && isAscii(b))
        return compareScalars(a, b);
    return compareScalars(composed(a), composed(b));
}

bool operator==(const MAJSON& a, const MAJSON& b)
{
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case MAJSON::Kind::null:
        return true;
    case MAJSON::Kind::boolean:
        return a.boolValue() == b.boolValue();
    case MAJSON::Kind::number:
        // Numbers compare by value whatever their storage, so integer 2 equals double 2.0; -0.0
        // equals 0.0 by double comparison.
        if (a.isExactInteger() && b.isExactInteger())
            return a.intValue() == b.intValue();
        if (!a.isExactInteger() && !b.isExactInteger())
            return *a.doubleValue() == *b.doubleValue();
        // An integer and a double: equal only when the double is that very integer.
        {
            const MAJSON& real = a.isExactInteger() ? b : a;
            const MAJSON& integer = a.isExactInteger() ? a : b;
            // The double side goes through exactInteger, so 2.5 and 2^63 as doubles match no
            // integer.
            const auto exact = exactInteger(*real.doubleValue());
            return exact && *exact == *integer.intValue();
        }
    case MAJSON::Kind::string:
        return canonicallyEqual(*a.stringData(), *b.stringData());
    case MAJSON::Kind::array:
        return *a.arrayData() == *b.arrayData();
    case MAJSON::Kind::object: {
        const MAJSON::Object& x = *a.objectData();
        const MAJSON::Object& y = *b.objectData();
        // Differing member counts rule out equality before any key is compared.
        if (x.size() != y.size())
            return false;
        // Both are in writer order, so equal objects pair their members position by position.
        for (qsizetype i = 0; i < x.size(); ++i) {
            // Keys compare canonically, and values recurse through this same operator.
            if (!canonicallyEqual(x[i].key, y[i].key) || !(x[i].value == y[i].value))
                return false;
        }
        return true;
    }
    }
    return false;
}

size_t qHash(const MAJSON& value, size_t seed)
{
    switch (value.kind()) {
    case MAJSON::Kind::null:
        // Each kind mixes in its own tag first (0 for null through 5 for object), so values of
        // different kinds take different mixing sequences.
        return mix(seed, 0);
    case MAJSON::Kind::boolean:
        return mix(mix(seed, 1), *value.boolValue() ? 1 : 0);
    case MAJSON::Kind::number: {
        const size_t marked = mix(seed, 2);
        // Every integral value within qint64 hashes as that integer, whichever form holds it.
        if (const auto integer = value.intValue())
            return mix(marked, ::qHash(*integer));
        const double real = *value.doubleValue();
        // NaN bit patterns can differ, so every NaN gets one fixed hash rather than one taken from
        // its bits.
        if (std::isnan(real))
            return mix(marked, 0x7ff8);
        // A non-integral double hashes by its bit pattern, copied with memcpy; -0.0 never gets
        // here because intValue already reads it as 0.
        quint64 bits;
        std::memcpy(&bits, &real, sizeof bits);
        return mix(marked, ::qHash(bits));
    }
    case MAJSON::Kind::string:
        return mix(mix(seed, 3), hashCanonical(*value.stringData(), 0));
    case MAJSON::Kind::array: {
        // The length is mixed in before the elements, so [[1],2] and [[1,2]] go through different
        // mixing sequences.
        size_t hash = mix(mix(seed, 4), static_cast<size_t>(value.arrayData()->size()));
        for (const MAJSON& element : *value.arrayData())
            hash = mix(hash, qHash(element, 0));
        return hash;
    }
    case MAJSON::Kind::object: {
        // Members are in writer order, which equal objects share: hashing in order is order-free.
        size_t hash = mix(mix(seed, 5), static_cast<size_t>(value.objectData()->size()));
        for (const MAJSON::Member& member : *value.objectData()) {
            // Keys hash in composed form to agree with canonicallyEqual, and they are visited in
            // the sorted member order.
            hash = mix(hash, hashCanonical(member.key, 0));
            hash = mix(hash, qHash(member.value, 0));
        }
        return hash;
    }
    }
    return seed;
}

QString MAJSON::encodedString() const
{
    // Writes compact text: the writer emits no whitespace between tokens.
    QString out;
    write(out);
    return out;
}

void MAJSON::write(QString& out) const
{
    switch (kind()) {
    case Kind::null:
        out.append(QLatin1StringView("null"));
        return;
    case Kind::boolean:
        out.append(*boolValue() ? QLatin1StringView("true") : QLatin1StringView("false"));
        return;
    case Kind::number:
        // An exact integer is written without a decimal point; any other number goes through
        // writeNumber.
        if (isExactInteger())
            writeInteger(*intValue(), out);
        else
            writeNumber(*doubleValue(), out);
        return;
    case Kind::string:
        writeString(*stringData(), out);
        return;
    case Kind::array: {
        out.append(u'[');
        bool first = true;
        for (const MAJSON& element : *arrayData()) {
            if (!first)
                out.append(u',');
            first = false;
            element.write(out);
        }
        out.append(u']');
        return;
    }
    case Kind::object: {
        out.append(u'{');
        bool first = true;
        // Keys appear in stored order, which is the sorted writer order, so members never print in
        // insertion order.
        for (const Member& member : *objectData()) {
            if (!first)
                out.append(u',');
            first = false;
            writeString(member.key, out);
            out.append(u':');
            member.value.write(out);
        }
        out.append(u'}');
        return;
    }
    }
}

void MAJSON::writeInteger(qint64 value, QString& out)
{
    // Twenty-four characters fit the longest qint64, "-9223372036854775808", which is 20; to_chars
    // writes no terminator, so result.ptr marks the end.
    char buffer[24];
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value);
    appendLatin1(out, buffer, result.ptr);
}

void MAJSON::writeNumber(double value, QString& out)
{
    // Infinity and NaN have no JSON form and are written as null.
    if (!std::isfinite(value)) {
        out.append(QLatin1StringView("null"));
        return;
    }
    // An integral double under 1e15 in magnitude is written as an integer (3.0 becomes "3");
    // larger ones keep to_chars' form, such as "1e+15".
    if (std::trunc(value) == value && std::fabs(value) < 1e15) {
        writeInteger(static_cast<qint64>(value), out); // -0 converts to 0
        return;
    }
    // The shortest text that reads back as the same double, e.g. 0.5, -12.25, 1e+15.
    char buffer[32];
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value);
    appendLatin1(out, buffer, result.ptr);
}

void MAJSON::writeString(QStringView text, QString& out)
{
    static constexpr char16_t hexDigits[] = u"0123456789abcdef";
    // Reserves room for the unescaped case plus the two quotes; escapes may grow the string
    // further.
    out.reserve(out.size() + text.size() + 2);
    out.append(u'"');
    qsizetype plainStart = 0;
    // Unescaped runs are appended as whole slices rather than unit by unit; plainStart marks the
    // first unit not yet copied.
    const auto flushPlain = [&](qsizetype end) {
        if (end > plainStart)
            out.append(text.sliced(plainStart, end - plainStart));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        const char16_t* escape = nullptr;
        switch (unit) {
        case u'"':
            escape = u"\\\"";
            break;
        case u'\\':
            escape = u"\\\\";
            break;
        case u'\n':
            escape = u"\\n";
            break;
        case u'\r':
            escape = u"\\r";
            break;
        case u'\t':
            escape = u"\\t";
            break;
        default:
            break;
        }
        if (escape) {
            flushPlain(i);
            out.append(QStringView(escape));
            plainStart = i + 1;
        } else if (unit < 0x20) {
            flushPlain(i);
            const char16_t escaped[] = {u'\\', u'u', u'0', u'0', hexDigits[unit >> 4],
                                        hexDigits[unit & 0xF]};
            out.append(QStringView(escaped, 6));
            plainStart = i + 1;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size()
                   && QChar::isLowSurrogate(text[i + 1].unicode())) {
            // Skipping the low half leaves both units inside the pending plain run, which copies
            // them unchanged.
            ++i; // a well-formed pair stays as it is
        } else if (QChar::isSurrogate(unit)) {
            // A lone surrogate is no Unicode scalar: write U+FFFD so the output stays valid UTF-8.
            flushPlain(i);
            out.append(QChar::ReplacementCharacter);
            plainStart = i + 1;
        }
    }
    // Copies the plain run left after the last escape, or the whole text when nothing needed
    // escaping.
    flushPlain(text.size());
    out.append(u'"');
}

} // namespace MusicAssistantKit
