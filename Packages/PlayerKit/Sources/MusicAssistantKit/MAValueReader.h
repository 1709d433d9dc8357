// How one MAJSON value is read as a wire type: the scalars, lists and records that the readers of
// the Music Assistant wire use. MAJSON::decode<T>() starts here at the root; MAObjectReader uses
// it for each field. A record type T takes part by a static
//     T fromJSON(const MAJSON& value, const MADecodePath& path);
//
// The rules are those of the wire records: null (and a number that is not finite, which the wire
// cannot carry) is a missing value; a string is never a number, a number never a string, a
// boolean never a number; an integer takes any number whose value is integral and within qint64.
#pragma once

#include "MusicAssistantKit/MADecodeError.h"
#include "MusicAssistantKit/MADecodePath.h"
#include "MusicAssistantKit/MAJSON.h"

#include <QList>

namespace MusicAssistantKit {

// JSON null, or a number that is not finite.
bool countsAsNull(const MAJSON& value);

// Throws missing value when the value counts as null, else type mismatch.
[[noreturn]] void throwWrongValue(const MAJSON& value, const MADecodePath& path);

template <typename T>
struct MAValueReader {
    static T read(const MAJSON& value, const MADecodePath& path) { return T::fromJSON(value, path); }
};

template <>
struct MAValueReader<QString> {
    static QString read(const MAJSON& value, const MADecodePath& path);
};

template <>
struct MAValueReader<qint64> {
    static qint64 read(const MAJSON& value, const MADecodePath& path);
};

template <>
struct MAValueReader<double> {
    static double read(const MAJSON& value, const MADecodePath& path);
};

template <>
struct MAValueReader<bool> {
    static bool read(const MAJSON& value, const MADecodePath& path);
};

// Any value but null, kept as it is (a non-finite number inside it reads as null).
template <>
struct MAValueReader<MAJSON> {
    static MAJSON read(const MAJSON& value, const MADecodePath& path);
};

template <typename T>
struct MAValueReader<QList<T>> {
    static QList<T> read(const MAJSON& value, const MADecodePath& path)
    {
        const MAJSON::Array* elements = value.arrayData();
        if (!elements)
            throwWrongValue(value, path);
        QList<T> result;
        result.reserve(elements->size());
        for (qsizetype index = 0; index < elements->size(); ++index)
            result.append(MAValueReader<T>::read(elements->at(index), MADecodePath(path, index)));
        return result;
    }
};

template <typename T>
T MAJSON::decode() const
{
    return MAValueReader<T>::read(*this, MADecodePath());
}

} // namespace MusicAssistantKit
