// Reads the fields of one JSON object by wire type, for the record readers of the Music
// Assistant wire (and for any other reader of server JSON in this module's users).
//
//     const MAObjectReader reader(value, path);       // throws unless value is an object
//     record.itemID = reader.required<QString>(u"item_id");
//     record.year = reader.optional<qint64>(u"year");
//
// Required: a missing key fails with missing key (path of the object), null with missing value,
// another type with type mismatch (path through the key). Optional: missing or null is absent,
// another type fails the same way. Lenient: absent whenever the value is not of the wire type.
// Types are those of MAValueReader: QString, qint64, double, bool, MAJSON, records, QList of them.
#pragma once

#include "MusicAssistantKit/MAJSON.h"

#include <optional>

namespace MusicAssistantKit {

class MAObjectReader {
public:
    MAObjectReader(const MAJSON& value, const MADecodePath& path);

    const MADecodePath& path() const { return path_; }

    // The value under the key, null included; nullptr when the key is missing.
    const MAJSON* find(QStringView key) const { return value_.find(key); }

    template <typename T>
    T required(QStringView key) const
    {
        const MAJSON* field = find(key);
        if (!field)
            throw MADecodeError::missingKey(key, path_);
        return MAValueReader<T>::read(*field, MADecodePath(path_, key));
    }

    template <typename T>
    std::optional<T> optional(QStringView key) const
    {
        const MAJSON* field = find(key);
        if (!field || countsAsNull(*field))
            return std::nullopt;
        return MAValueReader<T>::read(*field, MADecodePath(path_, key));
    }

    std::optional<QString> lenientString(QStringView key) const;
    std::optional<bool> lenientBoolean(QStringView key) const;

private:
    const MAJSON& value_;
    const MADecodePath& path_;
};

} // namespace MusicAssistantKit
