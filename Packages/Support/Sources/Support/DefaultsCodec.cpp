/*
 * Converts the whole value map to and from JSON text. Encoding switches on each value's type:
 * bools, integers, strings, lists and ordinary dictionaries become plain JSON, while data, every
 * double, and a dictionary that looks like a tag are wrapped in a one-member object whose key
 * starts with '$'. Decoding parses the document and reverses this key by key. `looksTagged` is
 * shared by both directions, so a wrapped dictionary is the only kind that comes back through
 * `decodeTagged`. Any failure inside a value empties `decodeValue`'s result, and that drops only
 * its top-level key.
 */
#include "Support/DefaultsCodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace Support {

namespace {

const QString dataTag = QStringLiteral("$data");
const QString doubleTag = QStringLiteral("$double");
const QString dictionaryTag = QStringLiteral("$dictionary");

// The shape of a tag is exactly one key beginning with '$'. For example {"$x": 1} qualifies, while
// {"$x": 1, "y": 2} and {"x": 1} do not.
bool looksTagged(const QStringList& keys)
{
    return keys.size() == 1 && keys.front().startsWith(u'$');
}

// Finite doubles are tagged too, so 2.0 is not read back as the integer 2, since a number without
// a fraction decodes as an integer. NaN and the infinities have no JSON number form, so they are
// written as strings.
QJsonValue encodeDouble(double value)
{
    if (std::isnan(value))
        return QJsonObject{{doubleTag, QStringLiteral("nan")}};
    if (std::isinf(value))
        return QJsonObject{{doubleTag, value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf")}};
    return QJsonObject{{doubleTag, value}};
}

QJsonValue encodeValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return encodeDouble(value.toDouble());
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        return QJsonObject{{dataTag, QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant& item : value.toList())
            array.append(encodeValue(item));
        return array;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QJsonObject object;
        for (auto it = map.begin(); it != map.end(); ++it)
            object.insert(it.key(), encodeValue(it.value()));
        // A dictionary such as {"$data": "x"} would be mistaken for a tag on reading. It is
        // therefore written as {"$dictionary": {"$data": "x"}}.
        if (looksTagged(map.keys()))
            return QJsonObject{{dictionaryTag, object}};
        return object;
    }
    default:
        // In a release build this returns a JSON null, which `decodeValue` rejects, so that key
        // would be left out when the file is next read.
        Q_ASSERT_X(false, "DefaultsCodec::encode", "value outside the defaults value model");
        return QJsonValue();
    }
}

// Declared ahead because `decodeObject` and `decodeTagged` recurse back into `decodeValue`.
std::optional<QVariant> decodeValue(const QJsonValue& json);

// All or nothing: one member that cannot be read makes the whole dictionary unreadable.
std::optional<QVariantMap> decodeObject(const QJsonObject& object)
{
    QVariantMap map;
    for (auto it = object.begin(); it != object.end(); ++it) {
        auto value = decodeValue(it.value());
        if (!value)
            return std::nullopt;
        map.insert(it.key(), *value);
    }
    return map;
}

std::optional<QVariant> decodeDouble(const QJsonValue& json)
{
    // Inside the tag either a JSON number or one of the three words is accepted. Any other inner
    // value matches none of the words and fails.
    if (json.isDouble())
        return QVariant(json.toDouble());
    const QString text = json.toString();
    if (text == QLatin1String("nan"))
        return QVariant(std::numeric_limits<double>::quiet_NaN());
    if (text == QLatin1String("inf"))
        return QVariant(std::numeric_limits<double>::infinity());
    if (text == QLatin1String("-inf"))
        return QVariant(-std::numeric_limits<double>::infinity());
    return std::nullopt;
}

std::optional<QVariant> decodeTagged(const QString& tag, const QJsonValue& inner)
{
    if (tag == dataTag && inner.isString()) {
        // With `AbortOnBase64DecodingErrors`, invalid base64 gives a failed result instead of
        // skipping the bad characters, and the result's bool test sees it.
        auto decoded = QByteArray::fromBase64Encoding(inner.toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return QVariant(*decoded);
    }
    if (tag == doubleTag)
        return decodeDouble(inner);
    // The inner object is decoded as a plain dictionary without a second tag check, so
    // {"$dictionary": {"$data": "x"}} yields a dictionary whose key "$data" holds the string "x".
    if (tag == dictionaryTag && inner.isObject()) {
        auto map = decodeObject(inner.toObject());
        return map ? std::optional<QVariant>(QVariant(*map)) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<QVariant> decodeValue(const QJsonValue& json)
{
    switch (json.type()) {
    case QJsonValue::Bool:
        return QVariant(json.toBool());
    case QJsonValue::Double: {
        // Qt keeps a number written without fraction that fits 64 bits as an integer.
        const QVariant number = json.toVariant();
        // For example 3 becomes the integer 3, while 0.5 falls through and stays a double.
        if (number.typeId() == QMetaType::LongLong)
            return number;
        return QVariant(json.toDouble());
    }
    case QJsonValue::String:
        return QVariant(json.toString());
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue& item : json.toArray()) {
            auto value = decodeValue(item);
            if (!value)
                return std::nullopt;
            list.append(*value);
        }
        return QVariant(list);
    }
    case QJsonValue::Object: {
        const QJsonObject object = json.toObject();
        // A one-member '$' object is always read as a tag. An unknown tag such as {"$foo": 1}
        // fails instead of becoming a dictionary.
        if (looksTagged(object.keys()))
            return decodeTagged(object.keys().front(), object.begin().value());
        auto map = decodeObject(object);
        return map ? std::optional<QVariant>(QVariant(*map)) : std::nullopt;
    }
    // JSON null has no counterpart in the value model, so a null member drops its top-level key.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

QByteArray DefaultsCodec::encode(const QVariantMap& values)
{
    QJsonObject object;
    for (auto it = values.begin(); it != values.end(); ++it)
        object.insert(it.key(), encodeValue(it.value()));
    // `QJsonObject` keeps its keys in order, so the same map always encodes to the same bytes.
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<QVariantMap> DefaultsCodec::decode(const QByteArray& bytes, QStringList* unreadableKeys)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Only a parse error or a top level that is not an object rejects the whole file.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    QVariantMap values;
    // Each top-level key stands alone: an unreadable one is skipped and reported, and the rest are
    // kept.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (auto value = decodeValue(it.value()))
            values.insert(it.key(), *value);
        else if (unreadableKeys)
            unreadableKeys->append(it.key());
    }
    return values;
}

} // namespace Support
