// Reads the cache file of a music folder's index straight into its FolderIndex, without Qt's
// JSON document in between: a file of 100,000 tracks read through QJsonDocument spent its time
// building Qt's tree (which took twice the file's size again), looking members up in it and
// freeing it, and every text of every track became a string of its own.
//
// It gives exactly the index FolderIndexCoding::decodeWithQt gives, or nothing: it takes the
// forms the writer produces and plain variations of them (whitespace between tokens, members in
// any order, the simple escapes) and declines everything else: any error, unknown or repeated
// keys, null, numbers that need Qt's own rules, escapes it does not know, noncharacters, a media
// kind it does not know, albums whose track counts add up past 2^40. The caller then reads the
// text through Qt's reader, which decides.
//
// The texts that repeat from track to track (the ids and names of artists and albums, the album
// text, artwork references, skip reasons) are made once and shared by every record that holds
// them, and a track's path shares its id's text when the two are equal: the index holds each
// text once, as the indexer's own records do.
#pragma once

#include "FolderBackendKit/FolderIndex.h"

#include <QByteArrayView>

#include <optional>

namespace FolderBackendKit {

class FolderIndexDirectReader {
public:
    static std::optional<FolderIndex> read(QByteArrayView utf8);
};

} // namespace FolderBackendKit
