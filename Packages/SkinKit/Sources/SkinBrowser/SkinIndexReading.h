// How the skin grids read and edit the skin index, so that they run against the real store
// (SkinIndexStoreReader) or a test double alike.
//
// Every requirement is called on the main thread and returns a task that resumes its awaiter
// there; the work itself may run elsewhere (the store's own thread). Each may throw: the
// store's SkinLibraryError, or whatever an implementation fails with; the caller shows the
// failure's description. Arguments are taken by value, so a caller's state may change while a
// call is running. Paths are relative to the skins folder, "/" between components.
#pragma once

#include "SkinLibrary/SkinIndexCounts.h"
#include "SkinLibrary/SkinNeighborDirection.h"
#include "SkinLibrary/SkinQuery.h"
#include "SkinLibrary/SkinRecord.h"
#include "SkinLibrary/SkinStatus.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace SkinBrowser {

class SkinIndexReading {
public:
    virtual ~SkinIndexReading() = default;

    // The size of the whole index.
    virtual QCoro::Task<SkinLibrary::SkinIndexCounts> counts() = 0;
    // One page of the skins matching the query, in library order (name without case, then id).
    virtual QCoro::Task<QList<SkinLibrary::SkinRecord>> skinsMatching(SkinLibrary::SkinQuery query) = 0;
    // How many skins match the query (its limit and offset are ignored).
    virtual QCoro::Task<qint64> countMatching(SkinLibrary::SkinQuery query) = 0;
    // The skin after or before `id` in library order among `statuses`, wrapping around at both
    // ends; the first (next) or last (previous) one for an id the index does not hold, such as -1;
    // nothing only when no skin has one of the statuses.
    virtual QCoro::Task<std::optional<SkinLibrary::SkinRecord>>
    neighbor(qint64 id, SkinLibrary::SkinNeighborDirection direction, QSet<SkinLibrary::SkinStatus> statuses) = 0;
    // The skin of the file at that relative path.
    virtual QCoro::Task<std::optional<SkinLibrary::SkinRecord>> skinAtPath(QString path) = 0;
    // A skin picked at random among `statuses`.
    virtual QCoro::Task<std::optional<SkinLibrary::SkinRecord>> randomSkin(QSet<SkinLibrary::SkinStatus> statuses) = 0;
    // The skins with these MD5 texts, by MD5 (those the index lacks left out).
    virtual QCoro::Task<QHash<QString, SkinLibrary::SkinRecord>> skinsWithMD5s(QStringList md5s) = 0;
    // The skin with that content hash.
    virtual QCoro::Task<std::optional<SkinLibrary::SkinRecord>> skinWithHash(QString hash) = 0;
    // Deletes the file's row; answers the content hash of a skin that lost its last file with it
    // (that skin's row is gone too), nothing while the skin keeps other files.
    virtual QCoro::Task<std::optional<QString>> removeFile(QString path) = 0;
};

} // namespace SkinBrowser
