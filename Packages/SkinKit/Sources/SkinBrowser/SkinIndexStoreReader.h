// SkinIndexReading over the one SkinIndexStore: each requirement runs the store's operation of
// the same name as one job on the store's thread (perform) and hands its value or error back
// unchanged. The store stays in SkinLibrary, which knows nothing of the browser; this adapter
// gives it the interface from outside.
//
// Threads: call from a thread with an event loop (the main thread); the awaiter resumes there.
#pragma once

#include "SkinBrowser/SkinIndexReading.h"

#include "SkinLibrary/SkinIndexStore.h"

#include <memory>

namespace SkinBrowser {

class SkinIndexStoreReader final : public SkinIndexReading {
public:
    explicit SkinIndexStoreReader(std::shared_ptr<SkinLibrary::SkinIndexStore> store);

    const std::shared_ptr<SkinLibrary::SkinIndexStore>& store() const { return store_; }

    // SkinIndexReading
    QCoro::Task<SkinLibrary::SkinIndexCounts> counts() override;
    QCoro::Task<QList<SkinLibrary::SkinRecord>> skinsMatching(SkinLibrary::SkinQuery query) override;
    QCoro::Task<qint64> countMatching(SkinLibrary::SkinQuery query) override;
    QCoro::Task<std::optional<SkinLibrary::SkinRecord>>
    neighbor(qint64 id, SkinLibrary::SkinNeighborDirection direction, QSet<SkinLibrary::SkinStatus> statuses) override;
    QCoro::Task<std::optional<SkinLibrary::SkinRecord>> skinAtPath(QString path) override;
    QCoro::Task<std::optional<SkinLibrary::SkinRecord>> randomSkin(QSet<SkinLibrary::SkinStatus> statuses) override;
    QCoro::Task<QHash<QString, SkinLibrary::SkinRecord>> skinsWithMD5s(QStringList md5s) override;
    QCoro::Task<std::optional<SkinLibrary::SkinRecord>> skinWithHash(QString hash) override;
    QCoro::Task<std::optional<QString>> removeFile(QString path) override;

private:
    std::shared_ptr<SkinLibrary::SkinIndexStore> store_;
};

} // namespace SkinBrowser
