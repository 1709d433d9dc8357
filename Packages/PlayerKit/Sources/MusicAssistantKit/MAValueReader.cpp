/*
 * Reads single MAJSON values as strings, 64-bit integers, doubles, booleans or raw JSON, and
 * throws MADecodeError with the caller's path when a value does not fit. countsAsNull decides
 * whether that error is a missing value or a type mismatch. The raw-JSON reader rebuilds any value
 * that holds a non-finite number, so the result matches what the wire could carry.
 */
#include "MusicAssistantKit/MAValueReader.h"

#include <cmath>

namespace MusicAssistantKit {

namespace {

// Walks arrays and object members depth first and stops at the first number that is neither an
// exact integer nor finite.
bool holdsNonFinite(const MAJSON& value)
{
    if (const auto number = value.doubleValue(); number && !value.isExactInteger())
        return !std::isfinite(*number);
    if (const MAJSON::Array* elements = value.arrayData()) {
        for (const MAJSON& element : *elements) {
            if (holdsNonFinite(element))
                return true;
        }
    }
    if (const MAJSON::Object* members = value.objectData()) {
        for (const MAJSON::Member& member : *members) {
            if (holdsNonFinite(member.value))
                return true;
        }
    }
    return false;
}

// The value as the wire would carry it: numbers that are not finite become null.
MAJSON withNonFiniteAsNull(const MAJSON& value)
{
    // When no number in the value is non-finite, the value is returned as it is, so only trees
    // that need it are rebuilt.
    if (!holdsNonFinite(value))
        return value;
    // A non-finite number itself becomes null here. Anything still left after this is an array or
    // an object, because a scalar without a non-finite number has already returned above.
    if (countsAsNull(value))
        return MAJSON();
    if (const MAJSON::Array* elements = value.arrayData()) {
        MAJSON::Array copy;
        copy.reserve(elements->size());
        for (const MAJSON& element : *elements)
            copy.append(withNonFiniteAsNull(element));
        return MAJSON(std::move(copy));
    }
    // Keys and member order are kept; only the values are replaced.
    MAJSON::Object copy;
    for (const MAJSON::Member& member : *value.objectData())
        copy.append({member.key, withNonFiniteAsNull(member.value)});
    return MAJSON(std::move(copy));
}

} // namespace

bool countsAsNull(const MAJSON& value)
{
    if (value.isNull())
        return true;
    // An exact integer is never null. Other numbers count as null when they are infinite or NaN.
    if (value.kind() == MAJSON::Kind::number && !value.isExactInteger())
        return !std::isfinite(*value.doubleValue());
    return false;
}

void throwWrongValue(const MAJSON& value, const MADecodePath& path)
{
    throw MADecodeError::at(countsAsNull(value) ? MADecodeError::Kind::missingValue
                                                : MADecodeError::Kind::typeMismatch,
                            path);
}

QString MAValueReader<QString>::read(const MAJSON& value, const MADecodePath& path)
{
    if (const QString* text = value.stringData())
        return *text;
    throwWrongValue(value, path);
}

qint64 MAValueReader<qint64>::read(const MAJSON& value, const MADecodePath& path)
{
    // Non-numbers and non-finite numbers go through throwWrongValue, so null or NaN gives missing
    // value and a string "5" gives type mismatch. A finite number with no qint64 form, such as 1.5
    // or 1e30, throws invalid data instead.
    if (value.kind() != MAJSON::Kind::number || countsAsNull(value))
        throwWrongValue(value, path);
    if (const auto integer = value.intValue())
        return *integer;
    throw MADecodeError::at(MADecodeError::Kind::invalidData, path);
}

double MAValueReader<double>::read(const MAJSON& value, const MADecodePath& path)
{
    if (value.kind() != MAJSON::Kind::number || countsAsNull(value))
        throwWrongValue(value, path);
    // The checks above let only finite numbers through, so doubleValue holds a value here.
    return *value.doubleValue();
}

bool MAValueReader<bool>::read(const MAJSON& value, const MADecodePath& path)
{
    if (const auto flag = value.boolValue())
        return *flag;
    throwWrongValue(value, path);
}

MAJSON MAValueReader<MAJSON>::read(const MAJSON& value, const MADecodePath& path)
{
    // Only a null at the top level is refused; nulls nested inside arrays or objects are kept.
    if (countsAsNull(value))
        throwWrongValue(value, path);
    return withNonFiniteAsNull(value);
}

} // namespace MusicAssistantKit
