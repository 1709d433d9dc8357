/*
 * Builds decode errors from a kind, a reader's path and an optional key, and renders them as short
 * text with the path components joined by dots.
 */
#include "MusicAssistantKit/MADecodeError.h"

#include "MusicAssistantKit/MADecodePath.h"

namespace MusicAssistantKit {

using namespace Qt::StringLiterals;

MADecodeError::MADecodeError(Kind kind, QStringList path, QString key)
    : kind_(kind), path_(std::move(path)), key_(std::move(key))
{
}

MADecodeError MADecodeError::missingKey(QStringView key, const MADecodePath& objectPath)
{
    // The path is the object's own, so the absent key travels separately and is named before the
    // path.
    return MADecodeError(Kind::missingKey, objectPath.components(), key.toString());
}

MADecodeError MADecodeError::at(Kind kind, const MADecodePath& path)
{
    return MADecodeError(kind, path.components());
}

QString MADecodeError::description() const
{
    const QString where = path_.join(u'.');
    switch (kind_) {
    case Kind::missingKey:
        return u"missing key "_s + key_ + u" at "_s + where;
    case Kind::missingValue:
        return u"missing value at "_s + where;
    case Kind::typeMismatch:
        return u"type mismatch at "_s + where;
    case Kind::invalidData:
        return u"corrupt data at "_s + where;
    }
    // Reached only for a Kind value outside the four listed enumerators.
    return QStringLiteral("unreadable");
}

} // namespace MusicAssistantKit
