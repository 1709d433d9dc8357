/*
 * Reads typed values from the equalizer's JSON objects through one shared path. present drops
 * missing and null keys, and each reader then checks the type and throws EQDecodeError with the
 * key when it differs. The numeric readers go through clampedNumber, which rejects non-numbers and
 * limits the double to the range before it becomes a float.
 */
#include "AudioCore/EQ/EQJson.h"

#include "AudioCore/EQ/EQDecodeError.h"
#include "Support/CheckedNumbers.h"

#include <QJsonArray>
#include <QJsonObject>

namespace AudioCore::EQJson {

namespace {

std::optional<QJsonValue> present(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    // Null counts as missing, so callers' defaults and required checks treat both alike.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

[[noreturn]] void wrongType(const QString& key)
{
    throw EQDecodeError(EQDecodeError::Kind::wrongType, key);
}

float clampedNumber(const QJsonValue& value, const QString& key, float lower, float upper)
{
    // Numbers stored as strings or booleans are rejected rather than converted.
    if (!value.isDouble())
        wrongType(key);
    // JSON holds no NaN, but the fallback keeps the conversion total.
    return float(Support::checkedDouble(value.toDouble(), lower, upper).value_or(0));
}

} // namespace

std::optional<bool> boolean(const QJsonObject& json, const QString& key)
{
    const auto value = present(json, key);
    if (!value)
        return std::nullopt;
    if (!value->isBool())
        wrongType(key);
    return value->toBool();
}

std::optional<QString> string(const QJsonObject& json, const QString& key)
{
    const auto value = present(json, key);
    if (!value)
        return std::nullopt;
    if (!value->isString())
        wrongType(key);
    return value->toString();
}

std::optional<float> number(const QJsonObject& json, const QString& key, float lower, float upper)
{
    const auto value = present(json, key);
    if (!value)
        return std::nullopt;
    return clampedNumber(*value, key, lower, upper);
}

QJsonArray array(const QList<float>& values)
{
    QJsonArray result;
    // Floats are widened to double, the only number type JSON holds.
    for (float value : values)
        result.append(double(value));
    return result;
}

std::optional<QList<float>> numbers(const QJsonObject& json, const QString& key, float lower,
                                    float upper)
{
    const auto value = present(json, key);
    if (!value)
        return std::nullopt;
    if (!value->isArray())
        wrongType(key);
    QList<float> result;
    // A single element of another type fails the whole array, reported under the array's key; an
    // empty array gives an empty list.
    for (const QJsonValue& element : value->toArray())
        result.append(clampedNumber(element, key, lower, upper));
    return result;
}

} // namespace AudioCore::EQJson
