// Reader and writer of CorpusJson. The reader walks the bytes once with an explicit nesting
// limit, so hostile input (deep nesting, huge numbers, broken UTF-8) is refused, never trusted.
#include "SkinKit/Tooling/CorpusJson.h"

#include "SkinKit/Tooling/CorpusDecimal.h"

#include <QStringDecoder>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace SkinKit {

namespace {

// The document's value is read at depth 0 and each enclosing array or object adds one. Any value
// deeper than 512 fails the whole parse, which bounds the recursion of readValue.
constexpr int maxDepth = 512;

// Whether a number's text has only an integer part (no fraction, no exponent).
bool isIntegerText(const QByteArray& text)
{
    // Text such as "12" or "-7" goes to exact integer parsing; "1.0" or "1e3" goes through a
    // double.
    return !text.contains('.') && !text.contains('e') && !text.contains('E');
}

// A newline, then two spaces per level.
void appendIndent(QByteArray& out, int depth)
{
    out.append('\n');
    out.append(QByteArray(depth * 2, ' '));
}

// Unescaped units are gathered into runs, and each run is appended as UTF-8 in one piece by flush.
void writeString(QByteArray& out, const QString& text, bool escapeSlash)
{
    static const char hex[] = "0123456789abcdef";
    out.append('"');
    qsizetype runStart = 0;
    auto flush = [&](qsizetype end) {
        if (end > runStart)
            out.append(QStringView(text).mid(runStart, end - runStart).toUtf8());
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const char* escape = nullptr;
        switch (c) {
        case u'"': escape = "\\\""; break;
        case u'\\': escape = "\\\\"; break;
        case u'\b': escape = "\\b"; break;
        case u'\f': escape = "\\f"; break;
        case u'\n': escape = "\\n"; break;
        case u'\r': escape = "\\r"; break;
        case u'\t': escape = "\\t"; break;
        case u'/': escape = escapeSlash ? "\\/" : nullptr; break;
        default: break;
        }
        // A surrogate without its other half has no UTF-8 form: written as its \u escape, it
        // reads back as the same text.
        const bool lone = (QChar::isHighSurrogate(c) && !(i + 1 < text.size() && text.at(i + 1).isLowSurrogate()))
                          || (QChar::isLowSurrogate(c) && !(i > 0 && text.at(i - 1).isHighSurrogate()));
        // An ordinary unit only extends the current run.
        if (escape == nullptr && c >= 0x20 && !lone)
            continue;
        // The run ends before this unit, and the next one starts after it.
        flush(i);
        runStart = i + 1;
        if (escape != nullptr) {
            out.append(escape);
        } else {
            const char unit[] = {'\\', 'u', hex[c >> 12], hex[(c >> 8) & 0xF], hex[(c >> 4) & 0xF], hex[c & 0xF], '\0'};
            out.append(unit);
        }
    }
    flush(text.size());
    out.append('"');
}

} // namespace

// ---- building and reading ----

CorpusJson CorpusJson::boolean(bool value)
{
    CorpusJson json;
    json.kind_ = Kind::boolean;
    json.bool_ = value;
    return json;
}

CorpusJson CorpusJson::integer(qint64 value)
{
    CorpusJson json;
    json.kind_ = Kind::number;
    // A number keeps its JSON text rather than a double, so any qint64 or quint64 reads back
    // exactly through toInt64 or toUInt64.
    json.text_ = QString::number(value);
    return json;
}

CorpusJson CorpusJson::unsignedInteger(quint64 value)
{
    CorpusJson json;
    json.kind_ = Kind::number;
    json.text_ = QString::number(value);
    return json;
}

CorpusJson CorpusJson::number(double value)
{
    CorpusJson json;
    json.kind_ = Kind::number;
    // A non-finite value leaves the text empty: every to* conversion then gives nothing, and write
    // fails.
    if (std::isfinite(value))
        json.text_ = CorpusDecimal::shortest(value);
    return json;
}

CorpusJson CorpusJson::string(const QString& value)
{
    CorpusJson json;
    json.kind_ = Kind::string;
    json.text_ = value;
    return json;
}

CorpusJson CorpusJson::stringArray(const QStringList& values)
{
    CorpusJson json = array();
    for (const QString& value : values)
        json.append(string(value));
    return json;
}

CorpusJson CorpusJson::array()
{
    CorpusJson json;
    json.kind_ = Kind::array;
    return json;
}

CorpusJson CorpusJson::object()
{
    CorpusJson json;
    json.kind_ = Kind::object;
    return json;
}

CorpusJson& CorpusJson::append(CorpusJson value)
{
    Q_ASSERT(kind_ == Kind::array);
    elements_.push_back(std::move(value));
    return *this;
}

CorpusJson& CorpusJson::insert(const QString& key, CorpusJson value)
{
    Q_ASSERT(kind_ == Kind::object);
    // keys_ and elements_ run in parallel, the i-th key naming the i-th element. Repeated keys are
    // all kept.
    keys_.append(key);
    elements_.push_back(std::move(value));
    return *this;
}

std::optional<bool> CorpusJson::toBool() const
{
    if (kind_ != Kind::boolean)
        return std::nullopt;
    return bool_;
}

std::optional<qint64> CorpusJson::toInt64() const
{
    if (kind_ != Kind::number || text_.isEmpty())
        return std::nullopt;
    const QByteArray text = text_.toLatin1();
    // "9223372036854775807" parses exactly; "9223372036854775808" fails as out of range rather
    // than falling back to the double path.
    if (isIntegerText(text)) {
        qint64 value = 0;
        const auto result = std::from_chars(text.constData(), text.constData() + text.size(), value);
        if (result.ec != std::errc() || result.ptr != text.constData() + text.size())
            return std::nullopt;
        return value;
    }
    // Reached only for text with a fraction or exponent: "1e3" gives 1000, "1.5" fails the trunc
    // test, "1e19" fails the range test.
    const double value = CorpusDecimal::parseChecked(text.constData());
    // 2^63 itself is out of range; the comparison must not convert it back to qint64.
    if (!std::isfinite(value) || std::trunc(value) != value || value < -9223372036854775808.0
        || value >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(value);
}

std::optional<quint64> CorpusJson::toUInt64() const
{
    if (kind_ != Kind::number || text_.isEmpty())
        return std::nullopt;
    const QByteArray text = text_.toLatin1();
    // Negative integer text takes the double path and fails the range test there. "-0" reads as
    // -0.0, which passes, and gives 0.
    if (isIntegerText(text) && !text.startsWith('-')) {
        quint64 value = 0;
        const auto result = std::from_chars(text.constData(), text.constData() + text.size(), value);
        if (result.ec != std::errc() || result.ptr != text.constData() + text.size())
            return std::nullopt;
        return value;
    }
    const double value = CorpusDecimal::parseChecked(text.constData());
    // 18446744073709551616 is 2^64, the first value past quint64's range.
    if (!std::isfinite(value) || std::trunc(value) != value || value < 0.0
        || value >= 18446744073709551616.0)
        return std::nullopt;
    return static_cast<quint64>(value);
}

std::optional<double> CorpusJson::toDouble() const
{
    if (kind_ != Kind::number || text_.isEmpty())
        return std::nullopt;
    return CorpusDecimal::parseChecked(text_.toLatin1().constData());
}

std::optional<QString> CorpusJson::toString() const
{
    if (kind_ != Kind::string)
        return std::nullopt;
    return text_;
}

std::optional<QStringList> CorpusJson::toStringList() const
{
    if (kind_ != Kind::array)
        return std::nullopt;
    QStringList list;
    list.reserve(qsizetype(elements_.size()));
    for (const CorpusJson& element : elements_) {
        // One non-string element rejects the whole list.
        if (element.kind_ != Kind::string)
            return std::nullopt;
        list.append(element.text_);
    }
    return list;
}

const CorpusJson* CorpusJson::find(const QString& key) const
{
    if (kind_ != Kind::object)
        return nullptr;
    // With repeated keys the last one wins: for {"a":1,"a":2}, find("a") returns the 2.
    const qsizetype index = keys_.lastIndexOf(key);
    return index < 0 ? nullptr : &elements_[size_t(index)];
}

// ---- writing ----

std::optional<QByteArray> CorpusJson::write() const
{
    return write(WriteOptions());
}

std::optional<QByteArray> CorpusJson::write(const WriteOptions& options) const
{
    QByteArray out;
    // ok starts true and only writeTo clears it, so one bad number anywhere in the tree discards
    // the whole output.
    bool ok = true;
    writeTo(out, options, 0, ok);
    if (!ok)
        return std::nullopt;
    return out;
}

void CorpusJson::writeTo(QByteArray& out, const WriteOptions& options, int depth, bool& ok) const
{
    switch (kind_) {
    case Kind::null:
        out.append("null");
        return;
    case Kind::boolean:
        out.append(bool_ ? "true" : "false");
        return;
    case Kind::number:
        if (text_.isEmpty())
            ok = false;
        out.append(text_.toLatin1());
        return;
    case Kind::string:
        writeString(out, text_, options.escapeSlash);
        return;
    case Kind::array:
    case Kind::object:
        break;
    }
    const bool isObject = kind_ == Kind::object;
    out.append(isObject ? '{' : '[');
    // A comma goes before every element but the first. With indent, each element gets its own line
    // one level deeper.
    for (size_t i = 0; i < elements_.size(); ++i) {
        if (i > 0)
            out.append(',');
        if (options.indent)
            appendIndent(out, depth + 1);
        if (isObject) {
            writeString(out, keys_.at(qsizetype(i)), options.escapeSlash);
            out.append(options.indent ? ": " : ":");
        }
        elements_[i].writeTo(out, options, depth + 1, ok);
    }
    // An empty container stays "[]" or "{}" with no line break inside.
    if (options.indent && !elements_.empty())
        appendIndent(out, depth);
    out.append(isObject ? '}' : ']');
}

// ---- reading ----

class CorpusJsonReader {
public:
    // at_ is the cursor and end_ is one past the last byte; every read checks end_ instead of
    // relying on a terminating NUL. The bytes must outlive the reader.
    explicit CorpusJsonReader(const QByteArray& text)
        : at_(text.constData()), end_(text.constData() + text.size())
    {
    }

    // Exactly one value with optional white space around it: "[1] x" fails on the trailing text.
    std::optional<CorpusJson> document()
    {
        CorpusJson value;
        skipSpace();
        if (!readValue(value, 0))
            return std::nullopt;
        skipSpace();
        if (at_ != end_)
            return std::nullopt;
        return value;
    }

private:
    void skipSpace()
    {
        // Only the four JSON white-space bytes; any other byte ends the skip.
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\n' || *at_ == '\r'))
            ++at_;
    }

    bool literal(const char* word)
    {
        // The cursor moves only on a full match, so "nul" at the end of input or "nulL" fails.
        const char* p = at_;
        for (; *word != '\0'; ++word, ++p)
            if (p == end_ || *p != *word)
                return false;
        at_ = p;
        return true;
    }

    bool readValue(CorpusJson& value, int depth)
    {
        if (at_ == end_ || depth > maxDepth)
            return false;
        // The first byte picks the reader; every other byte goes to readNumber, which refuses
        // anything that is not a number.
        switch (*at_) {
        case 'n':
            // The value is set before the literal is checked; on failure the caller drops the
            // whole parse, so the half-set value is never seen.
            value = CorpusJson();
            return literal("null");
        case 't':
            value = CorpusJson::boolean(true);
            return literal("true");
        case 'f':
            value = CorpusJson::boolean(false);
            return literal("false");
        case '"': {
            QString text;
            if (!readString(text))
                return false;
            value = CorpusJson::string(text);
            return true;
        }
        case '[':
            return readArray(value, depth);
        case '{':
            return readObject(value, depth);
        default:
            return readNumber(value);
        }
    }

    bool readArray(CorpusJson& value, int depth)
    {
        ++at_;
        value = CorpusJson::array();
        skipSpace();
        if (at_ != end_ && *at_ == ']') {
            ++at_;
            return true;
        }
        while (true) {
            CorpusJson element;
            skipSpace();
            // A trailing comma fails here: in "[1,]" the ']' reaches readNumber and is refused.
            if (!readValue(element, depth + 1))
                return false;
            value.elements_.push_back(std::move(element));
            skipSpace();
            if (at_ == end_)
                return false;
            if (*at_ == ']') {
                ++at_;
                return true;
            }
            if (*at_ != ',')
                return false;
            ++at_;
        }
    }

    bool readObject(CorpusJson& value, int depth)
    {
        ++at_;
        value = CorpusJson::object();
        skipSpace();
        if (at_ != end_ && *at_ == '}') {
            ++at_;
            return true;
        }
        while (true) {
            skipSpace();
            QString key;
            // Keys must be strings. A repeated key is appended again, keeping document order.
            if (at_ == end_ || *at_ != '"' || !readString(key))
                return false;
            skipSpace();
            if (at_ == end_ || *at_ != ':')
                return false;
            ++at_;
            skipSpace();
            CorpusJson member;
            if (!readValue(member, depth + 1))
                return false;
            value.keys_.append(key);
            value.elements_.push_back(std::move(member));
            skipSpace();
            if (at_ == end_)
                return false;
            if (*at_ == '}') {
                ++at_;
                return true;
            }
            if (*at_ != ',')
                return false;
            ++at_;
        }
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Enters with at_ on the opening quote. Raw bytes gather into a run that is decoded as UTF-8
    // at each escape and at the closing quote; the stateless decoder reports invalid bytes, so
    // broken UTF-8 fails the string.
    bool readString(QString& text)
    {
        ++at_; // opening quote
        const char* runStart = at_;
        auto flush = [&](const char* runEnd) -> bool {
            if (runEnd == runStart)
                return true;
            QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            text += decoder.decode(QByteArrayView(runStart, runEnd - runStart));
            return !decoder.hasError();
        };
        while (at_ != end_) {
            const unsigned char c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                if (!flush(at_))
                    return false;
                ++at_;
                return true;
            }
            // Raw control bytes are refused; they must arrive as escapes.
            if (c < 0x20)
                return false;
            if (c != '\\') {
                ++at_;
                continue;
            }
            if (!flush(at_))
                return false;
            ++at_;
            if (at_ == end_)
                return false;
            switch (*at_) {
            case '"': text += QLatin1Char('"'); break;
            case '\\': text += QLatin1Char('\\'); break;
            case '/': text += QLatin1Char('/'); break;
            case 'b': text += QLatin1Char('\b'); break;
            case 'f': text += QLatin1Char('\f'); break;
            case 'n': text += QLatin1Char('\n'); break;
            case 'r': text += QLatin1Char('\r'); break;
            case 't': text += QLatin1Char('\t'); break;
            case 'u': {
                // Needs the 'u' and four hex digits still inside the input: five bytes from the
                // cursor.
                if (end_ - at_ < 5)
                    return false;
                int unit = 0;
                for (int k = 1; k <= 4; ++k) {
                    const int digit = hexDigit(at_[k]);
                    if (digit < 0)
                        return false;
                    unit = unit * 16 + digit;
                }
                text += QChar(char16_t(unit));
                // This leaves at_ on the last hex digit; the step after the switch moves past it.
                at_ += 4;
                break;
            }
            default:
                return false;
            }
            ++at_;
            runStart = at_;
        }
        // The input ended before a closing quote.
        return false;
    }

    // Follows the JSON grammar: an optional minus, then either a single 0 or a run of digits, an
    // optional fraction with at least one digit, and an optional exponent with an optional sign
    // and at least one digit. "+1", ".5", "1." and "1e" fail.
    bool readNumber(CorpusJson& value)
    {
        const char* start = at_;
        auto digits = [&]() {
            const char* first = at_;
            while (at_ != end_ && *at_ >= '0' && *at_ <= '9')
                ++at_;
            return at_ - first;
        };
        if (at_ != end_ && *at_ == '-')
            ++at_;
        if (at_ == end_)
            return false;
        // A leading 0 ends the integer part, so in "01" only "0" is read; the stray "1" then fails
        // the caller's check for end, ',' or ']'.
        if (*at_ == '0') {
            ++at_;
        } else if (digits() == 0) {
            return false;
        }
        if (at_ != end_ && *at_ == '.') {
            ++at_;
            if (digits() == 0)
                return false;
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-'))
                ++at_;
            if (digits() == 0)
                return false;
        }
        value = CorpusJson();
        value.kind_ = CorpusJson::Kind::number;
        // The text is kept exactly as written: "1.50" stays "1.50" and is written back unchanged.
        value.text_ = QString::fromLatin1(start, at_ - start);
        return true;
    }

    const char* at_;
    const char* end_;
};

std::optional<CorpusJson> CorpusJson::parse(const QByteArray& text)
{
    return CorpusJsonReader(text).document();
}

} // namespace SkinKit
