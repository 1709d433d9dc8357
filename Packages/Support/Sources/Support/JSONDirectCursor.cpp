/*
 * A forward-only reader over UTF-8 JSON bytes. It moves a pointer and throws `Declined` at the
 * first thing it will not handle: the end of input, an unexpected byte, a control character,
 * malformed UTF-8, or a number it cannot read. `string()` first tries `plainString()`, which
 * returns a view without copying when there is no escape. It rescans and builds the text piece by
 * piece only when a backslash appears. Callers step through the structure themselves with
 * `expect`, `word`, `skipSpace` and `keyText`.
 */
#include "Support/JSONDirectCursor.h"

#include "Support/JSONLexing.h"

namespace Support {

using namespace JSONLexing;

JSONDirectCursor::JSONDirectCursor(QByteArrayView utf8)
    : at_(reinterpret_cast<const unsigned char*>(utf8.data())), end_(at_ + utf8.size())
{
}

unsigned char JSONDirectCursor::peek() const
{
    // Throwing at the end of input lets every loop below stop on truncated text without checks of
    // its own.
    if (at_ == end_)
        throw Declined{};
    return *at_;
}

void JSONDirectCursor::expect(char unit)
{
    if (peek() != static_cast<unsigned char>(unit))
        throw Declined{};
    ++at_;
}

void JSONDirectCursor::skipSpace()
{
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t'))
        ++at_;
}

void JSONDirectCursor::word(const char* letters)
{
    for (; *letters; ++letters)
        expect(*letters);
}

QByteArrayView JSONDirectCursor::keyText()
{
    expect('"');
    const unsigned char* start = at_;
    // The key is taken as the raw bytes up to the next quote, with no decoding.
    while (peek() != '"')
        ++at_;
    const QByteArrayView text(start, at_ - start);
    ++at_;
    return text;
}

std::optional<QByteArrayView> JSONDirectCursor::plainString()
{
    const unsigned char* quote = at_;
    expect('"');
    const unsigned char* start = at_;
    for (;;) {
        // Plain ASCII runs in one sweep.
        while (at_ != end_ && *at_ >= 0x20 && *at_ < 0x80 && *at_ != '"' && *at_ != '\\')
            ++at_;
        const unsigned char unit = peek();
        if (unit == '"') {
            const QByteArrayView text(start, at_ - start);
            ++at_;
            return text;
        }
        if (unit == '\\') {
            // The pointer is put back on the opening quote, so `string()` can rescan the same text
            // with escape handling.
            at_ = quote;
            return std::nullopt;
        }
        // A byte at 0x80 or above must begin a UTF-8 character, which `skipUTF8Character` steps
        // over. Control characters are rejected.
        if (unit < 0x20 || !skipUTF8Character(at_, end_))
            throw Declined{};
    }
}

QString JSONDirectCursor::string()
{
    if (const std::optional<QByteArrayView> plain = plainString())
        return decoded(*plain);
    expect('"');
    QString text;
    const unsigned char* run = at_;
    for (;;) {
        const unsigned char unit = peek();
        if (unit == '"') {
            text.append(decoded(QByteArrayView(run, at_ - run)));
            ++at_;
            return text;
        }
        if (unit == '\\') {
            // The run of bytes before the backslash is flushed first, then `escapedUnit` reads the
            // escape and moves the pointer past it. For "a\nb" this gives "a", then a line feed,
            // and the run restarts at "b".
            text.append(decoded(QByteArrayView(run, at_ - run)));
            ++at_;
            const std::optional<char16_t> escaped = escapedUnit(at_, end_);
            if (!escaped)
                throw Declined{};
            // Each escape gives one UTF-16 unit, so a surrogate pair written as two escapes is
            // appended as two units.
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

QString JSONDirectCursor::decoded(QByteArrayView utf8)
{
    return QString::fromUtf8(utf8);
}

double JSONDirectCursor::number()
{
    const unsigned char* start = at_;
    const std::optional<NumberText<unsigned char>> scanned = scanNumber(at_, end_);
    if (!scanned)
        throw Declined{};
    if (scanned->integral) {
        // A whole number goes through `integerValue` and is returned as a double. When
        // `integerValue` gives nothing, the cursor declines.
        const std::optional<qint64> integer = integerValue(*scanned, 15);
        if (!integer)
            throw Declined{};
        return double(*integer);
    }
    // `scanNumber` has already moved the pointer past the number, so the text from `start` to
    // `at_` is parsed again as a double.
    const std::optional<double> real = normalDoubleValue(start, at_);
    if (!real)
        throw Declined{};
    return *real;
}

} // namespace Support
