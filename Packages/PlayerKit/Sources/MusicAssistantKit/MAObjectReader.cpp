/*
 * Holds one JSON object and its decode path by reference, so both must outlive the reader. The
 * constructor rejects anything but an object, and the lenient reads return absent instead of
 * throwing.
 */
#include "MusicAssistantKit/MAObjectReader.h"

namespace MusicAssistantKit {

MAObjectReader::MAObjectReader(const MAJSON& value, const MADecodePath& path)
    : value_(value), path_(path)
{
    if (!value.objectData())
        throwWrongValue(value, path);
}

std::optional<QString> MAObjectReader::lenientString(QStringView key) const
{
    const MAJSON* field = find(key);
    return field ? field->stringValue() : std::nullopt;
}

std::optional<bool> MAObjectReader::lenientBoolean(QStringView key) const
{
    const MAJSON* field = find(key);
    return field ? field->boolValue() : std::nullopt;
}

} // namespace MusicAssistantKit
