// Writes the cache file's text of a music folder's index straight from its records, without Qt's
// JSON objects in between: for 100,000 tracks those objects held several times the file's size.
//
// The bytes are exactly the ones FolderIndexCoding::encodeWithQt writes (QJsonDocument's compact
// form of the same objects): the keys of each object in Qt's sorted order, Qt's escapes (the
// short ones, \u00XX in lower case for other controls and \uXXXX for a lone surrogate, the rest
// as UTF-8), integers and whole doubles up to 2^53 as integers, other doubles in their shortest
// form, and null for a date that is not finite.
#pragma once

#include "FolderBackendKit/FolderIndex.h"

#include <QByteArray>

namespace FolderBackendKit {

class FolderIndexDirectWriter {
public:
    // Throws FolderIndexCache::EncodingError for a duration or sample rate that is not finite.
    static QByteArray write(const FolderIndex& index);
};

} // namespace FolderBackendKit
