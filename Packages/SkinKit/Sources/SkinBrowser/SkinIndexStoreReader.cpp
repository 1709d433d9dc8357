// Each requirement makes the store's job first and awaits it in a second statement: GCC 12
// destroys the captures of a lambda written inside a co_await operand twice.
#include "SkinBrowser/SkinIndexStoreReader.h"

namespace SkinBrowser {

using SkinLibrary::SkinIndexCounts;
using SkinLibrary::SkinIndexStore;
using SkinLibrary::SkinNeighborDirection;
using SkinLibrary::SkinQuery;
using SkinLibrary::SkinRecord;
using SkinLibrary::SkinStatus;

// Shares ownership of the store; store() hands the same pointer back.
SkinIndexStoreReader::SkinIndexStoreReader(std::shared_ptr<SkinIndexStore> store) : store_(std::move(store)) {}

QCoro::Task<SkinIndexCounts> SkinIndexStoreReader::counts()
{
    // The job's value or exception reaches the awaiter as it is; nothing is caught or translated
    // here.
    auto job = store_->perform([](SkinIndexStore& store) { return store.counts(); });
    co_return co_await std::move(job);
}

QCoro::Task<QList<SkinRecord>> SkinIndexStoreReader::skinsMatching(SkinQuery query)
{
    // The query is moved into the job, so the copy read on the store's thread cannot see later
    // changes on the caller's side.
    auto job = store_->perform(
        [query = std::move(query)](SkinIndexStore& store) { return store.skinsMatching(query); });
    co_return co_await std::move(job);
}

QCoro::Task<qint64> SkinIndexStoreReader::countMatching(SkinQuery query)
{
    auto job = store_->perform(
        [query = std::move(query)](SkinIndexStore& store) { return store.countMatching(query); });
    co_return co_await std::move(job);
}

// The id -1 and other ids the index lacks are passed through unchanged; the store decides what
// they answer.
QCoro::Task<std::optional<SkinRecord>> SkinIndexStoreReader::neighbor(qint64 id, SkinNeighborDirection direction,
                                                                      QSet<SkinStatus> statuses)
{
    // id and direction are captured by value and statuses by move, so the job owns all of its
    // arguments.
    auto job = store_->perform([id, direction, statuses = std::move(statuses)](SkinIndexStore& store) {
        return store.neighbor(id, direction, statuses);
    });
    co_return co_await std::move(job);
}

QCoro::Task<std::optional<SkinRecord>> SkinIndexStoreReader::skinAtPath(QString path)
{
    auto job = store_->perform([path = std::move(path)](SkinIndexStore& store) { return store.skinAtPath(path); });
    co_return co_await std::move(job);
}

QCoro::Task<std::optional<SkinRecord>> SkinIndexStoreReader::randomSkin(QSet<SkinStatus> statuses)
{
    auto job = store_->perform(
        [statuses = std::move(statuses)](SkinIndexStore& store) { return store.randomSkin(statuses); });
    co_return co_await std::move(job);
}

QCoro::Task<QHash<QString, SkinRecord>> SkinIndexStoreReader::skinsWithMD5s(QStringList md5s)
{
    auto job = store_->perform([md5s = std::move(md5s)](SkinIndexStore& store) { return store.skinsWithMD5s(md5s); });
    co_return co_await std::move(job);
}

QCoro::Task<std::optional<SkinRecord>> SkinIndexStoreReader::skinWithHash(QString hash)
{
    auto job = store_->perform([hash = std::move(hash)](SkinIndexStore& store) { return store.skinWithHash(hash); });
    co_return co_await std::move(job);
}

QCoro::Task<std::optional<QString>> SkinIndexStoreReader::removeFile(QString path)
{
    // An empty optional means the skin keeps other files; the caller uses a present hash to drop
    // the skin's thumbnail.
    auto job = store_->perform([path = std::move(path)](SkinIndexStore& store) { return store.removeFile(path); });
    co_return co_await std::move(job);
}

} // namespace SkinBrowser
