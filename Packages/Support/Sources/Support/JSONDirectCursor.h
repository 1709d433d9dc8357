// The place of a direct JSON reader in UTF-8 text (the saved queue's, the folder index cache
// file's): the plain forms of JSON's tokens such a reader takes (JSONLexing's pieces), each read
// whole, and Declined thrown at anything else, which the reader leaves to Qt's reader. Objects
// are read member by member with their keys named by the reader, arrays element by element.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace Support {

class JSONDirectCursor {
public:
    // Thrown where the text holds something the reader leaves to Qt's reader.
    struct Declined {};

    explicit JSONDirectCursor(QByteArrayView utf8);

    bool atEnd() const { return at_ == end_; }
    // The text from here to its end.
    QByteArrayView rest() const { return QByteArrayView(at_, end_ - at_); }
    // The next byte; Declined at the end.
    unsigned char peek() const;
    void expect(char unit);
    void skipSpace();
    // The letters of a literal such as "true".
    void word(const char* letters);

    // An object's members. `keyOf` gives the number (below 64) of a key from its text, written
    // plainly between the quotes, and declines a key it does not know; `member` reads the value
    // of each member, which stands next. Answers the keys seen, as bits; a key seen twice is
    // declined (Qt's reader picks among repeats).
    template <typename KeyOf, typename Member>
    quint64 members(KeyOf&& keyOf, Member&& member);
    // An array's elements, each read by `element`.
    template <typename Element>
    void elements(Element&& element);

    // A string written without escapes: its bytes, valid UTF-8, and the cursor past it. None,
    // the cursor left where it was, for a string with escapes.
    std::optional<QByteArrayView> plainString();
    // A string's text, escapes and all.
    QString string();
    static QString decoded(QByteArrayView utf8);

    // A number in JSON's strict grammar, as the double Qt's reader gives for it. An integer
    // literal of up to 15 digits is exact; any other number is read as the nearest double.
    // "-0", longer integer literals, numbers out of range, zero written as a fraction or with an
    // exponent, and subnormals are declined.
    double number();

private:
    // A key's text between its quotes, whatever it holds.
    QByteArrayView keyText();

    const unsigned char* at_;
    const unsigned char* const end_;
};

template <typename KeyOf, typename Member>
quint64 JSONDirectCursor::members(KeyOf&& keyOf, Member&& member)
{
    expect('{');
    quint64 seen = 0;
    skipSpace();
    if (peek() == '}') {
        ++at_;
        return seen;
    }
    for (;;) {
        skipSpace();
        const int key = keyOf(keyText());
        const quint64 bit = quint64(1) << key;
        if (seen & bit)
            throw Declined{};
        seen |= bit;
        skipSpace();
        expect(':');
        skipSpace();
        member(key);
        skipSpace();
        const unsigned char next = peek();
        ++at_;
        if (next == '}')
            return seen;
        if (next != ',')
            throw Declined{};
    }
}

template <typename Element>
void JSONDirectCursor::elements(Element&& element)
{
    expect('[');
    skipSpace();
    if (peek() == ']') {
        ++at_;
        return;
    }
    for (;;) {
        skipSpace();
        element();
        skipSpace();
        const unsigned char next = peek();
        ++at_;
        if (next == ']')
            return;
        if (next != ',')
            throw Declined{};
    }
}

// The keys members() answers, one bit per key number.
using JSONKeySet = quint64;

template <typename Key>
constexpr JSONKeySet keyBit(Key key)
{
    return JSONKeySet(1) << int(key);
}

constexpr bool hasKeys(JSONKeySet keys, JSONKeySet wanted)
{
    return (keys & wanted) == wanted;
}

} // namespace Support
