// MAJSON::parse: a text that could hold more values than the budget is refused first, by a scan
// that builds nothing; then well-formed text in the common forms is read directly
// (MAJSONDirectReader); everything else, errors included, over Qt's JSON reader, which then
// decides.
//
// Qt 6.4's QJsonDocument::fromJson takes only an object or an array at top level, so the text is
// read as "[" + text + "]" and must hold exactly one element: "1,2" and the empty text fail, and
// trailing garbage is reported by Qt as usual. Qt keeps an integer literal that fits in 64 bits as
// an exact integer (QJsonValue::toInteger), keeps true/false apart from numbers, refuses bytes that
// are not UTF-8, keeps the last of repeated keys, and refuses nesting deeper than 1024 levels,
// which also bounds every recursive walk over a parsed value.
#include "MusicAssistantKit/MAJSON.h"

#include "MusicAssistantKit/MAJSONDirectReader.h"
#include "MusicAssistantKit/MAJSONParseError.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>

#include <cmath>

namespace MusicAssistantKit {

namespace {

// Turns Qt's tree into MAJSON values. Object keys repeat across the objects of a reply (a page
// of albums repeats the same few dozen keys thousands of times), so each distinct key is kept
// once and shared: the tree holds one string per distinct key instead of one per occurrence,
// which keeps a large reply's memory, and the time spent allocating it, down. (Sharing short
// values as well was measured slower: most values are distinct.)
class Converter {
public:
    MAJSON convert(QJsonValueConstRef value)
    {
        switch (value.type()) {
        case QJsonValue::Bool:
            return MAJSON(value.toBool());
        case QJsonValue::Double:
            return convertNumber(value);
        case QJsonValue::String:
            return MAJSON(value.toString());
        case QJsonValue::Array:
            return convertArray(value.toArray());
        case QJsonValue::Object:
            return convertObject(value.toObject());
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            break;
        }
        return MAJSON();
    }

private:
    static MAJSON convertNumber(QJsonValueConstRef value)
    {
        // toInteger gives the exact integer of an integer literal and of a whole double within
        // qint64; it gives the default for anything else. Both kinds are equal by value anyway.
        const double real = value.toDouble();
        if (std::trunc(real) != real)
            return MAJSON(real);
        const qint64 integer = value.toInteger(0);
        if (integer != 0 || real == 0)
            return MAJSON(integer);
        return MAJSON(real);
    }

    MAJSON convertArray(const QJsonArray& array)
    {
        MAJSON::Array elements;
        elements.reserve(array.size());
        for (auto it = array.constBegin(); it != array.constEnd(); ++it)
            elements.append(convert(*it));
        return MAJSON(std::move(elements));
    }

    MAJSON convertObject(const QJsonObject& object)
    {
        MAJSON::Object members;
        members.reserve(object.size());
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            members.append({shared(it.key()), convert(it.value())});
        return MAJSON(std::move(members));
    }

    QString shared(const QString& key)
    {
        const auto known = keys_.constFind(key);
        if (known != keys_.constEnd())
            return *known;
        keys_.insert(key);
        return key;
    }

    QSet<QString> keys_;
};

// Parses wrapped ("[" + text + "]"); offsets reported are bytes into the unwrapped text.
MAJSON parseWrapped(const QByteArray& wrapped)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    const qsizetype textBytes = wrapped.size() - 2;
    if (error.error != QJsonParseError::NoError)
        throw MAJSONParseError(error.error, std::clamp<qsizetype>(error.offset - 1, 0, textBytes));
    const QJsonArray values = document.array();
    if (values.isEmpty())
        throw MAJSONParseError(QJsonParseError::IllegalValue, textBytes);
    if (values.size() > 1)
        throw MAJSONParseError(QJsonParseError::GarbageAtEnd, textBytes);
    return Converter().convert(*values.constBegin());
}

// Where a text could first hold more than `budget` values, or none. Counted without parsing:
// one value, plus one for each comma and each opening bracket outside strings, never fewer than
// the text really holds. A text of fewer units than the budget cannot exceed it.
template <typename Unit>
std::optional<qsizetype> valueBudgetExceededAt(const Unit* begin, const Unit* end, qsizetype budget)
{
    if (end - begin <= budget)
        return std::nullopt;
    qsizetype values = 1;
    bool inString = false;
    for (const Unit* at = begin; at != end; ++at) {
        const Unit unit = *at;
        if (inString) {
            if (unit == Unit('\\')) {
                if (at + 1 != end)
                    ++at;
            } else if (unit == Unit('"')) {
                inString = false;
            }
        } else if (unit == Unit('"')) {
            inString = true;
        } else if (unit == Unit(',') || unit == Unit('[') || unit == Unit('{')) {
            if (++values > budget)
                return at - begin;
        }
    }
    return std::nullopt;
}

QByteArray wrap(QByteArrayView utf8)
{
    QByteArray wrapped;
    wrapped.reserve(utf8.size() + 2);
    wrapped.append('[');
    wrapped.append(utf8);
    wrapped.append(']');
    return wrapped;
}

} // namespace

MAJSON MAJSON::parse(const QByteArray& utf8)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.constData());
    if (const auto at = valueBudgetExceededAt(bytes, bytes + utf8.size(), maxValues))
        throw MAJSONParseError(QJsonParseError::DocumentTooLarge, *at);
    if (std::optional<MAJSON> value = MAJSONDirectReader::read(QByteArrayView(utf8)))
        return std::move(*value);
    return parseWrapped(wrap(utf8));
}

MAJSON MAJSON::parse(const QString& text)
{
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    if (const auto at = valueBudgetExceededAt(units, units + text.size(), maxValues))
        throw MAJSONParseError(QJsonParseError::DocumentTooLarge, *at);
    if (std::optional<MAJSON> value = MAJSONDirectReader::read(QStringView(text)))
        return std::move(*value);
    const QByteArray utf8 = text.toUtf8();
    try {
        return parseWrapped(wrap(utf8));
    } catch (const MAJSONParseError& error) {
        // Report the place in the caller's text, in UTF-16 units.
        const qsizetype units = QString::fromUtf8(utf8.first(error.offset())).size();
        throw MAJSONParseError(error.kind(), units);
    }
}

} // namespace MusicAssistantKit
