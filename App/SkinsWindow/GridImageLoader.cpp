/*
 * Ties a LibraryListView's visibility signals and a model's change signals to per-row fetches.
 * start() records an Entry with a fresh generation and cancellation source, then launches run().
 * run() awaits the fetch and passes the result to deliver(), which keeps and scales the image only
 * if the entry still matches that request. drop() cancels a row's request and forgets it, emitting
 * imageChanged only when a pixmap was showing.
 */
#include "GridImageLoader.h"

#include "Widgets/LibraryListView.h"

#include <QAbstractItemModel>

namespace Tavlen {

GridImageLoader::GridImageLoader(LibraryListView& view, QAbstractItemModel& model, int keyRole, int wantsRole,
                                 Fetch fetch, QObject* parent)
    : QObject(parent), view_(view), model_(model), keyRole_(keyRole), wantsRole_(wantsRole), fetch_(std::move(fetch))
{
    connect(&view_, &LibraryListView::rowsEntered, this, &GridImageLoader::entered);
    connect(&view_, &LibraryListView::rowsLeft, this, &GridImageLoader::left);
    // Removed rows shift the rows after them: every row in view is looked at afresh.
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, [this] {
        // keys() is a copy, so drop() can erase from entries_ during the loop.
        for (const int row : entries_.keys())
            drop(row);
        view_.recheckRowsInView();
    });
    // Unlike removal, a reset triggers no recheck of rows in view here.
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        for (const int row : entries_.keys())
            drop(row);
    });
    connect(&model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last) { keysChanged(first.row(), last.row()); });
}

GridImageLoader::~GridImageLoader()
{
    // Cancels every pending fetch; a suspended run() finds its QPointer null on resume and returns
    // without touching the loader.
    for (Entry& entry : entries_)
        entry.cancel->cancel();
}

void GridImageLoader::setThumbnailSize(QSize size)
{
    if (size == size_)
        return;
    size_ = size;
    // Rescales from the kept full-size image rather than the old pixmap, so repeated size changes
    // lose no quality. No imageChanged is emitted.
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (!it->image.isNull())
            it->pixmap = QPixmap::fromImage(it->image.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
}

const QPixmap* GridImageLoader::pixmap(int row) const
{
    const auto found = entries_.constFind(row);
    if (found == entries_.constEnd() || found->pixmap.isNull())
        return nullptr;
    return &found->pixmap;
}

void GridImageLoader::entered(const QList<int>& rows)
{
    for (int row : rows)
        start(row);
}

void GridImageLoader::left(const QList<int>& rows)
{
    for (int row : rows)
        drop(row);
}

void GridImageLoader::start(int row)
{
    // Dropping first cancels any earlier request, so a row never has more than one live request.
    drop(row);
    const QModelIndex index = model_.index(row, 0);
    if (!index.isValid())
        return;
    // A negative wantsRole_ skips the check, so every valid row is requested.
    if (wantsRole_ >= 0 && !index.data(wantsRole_).toBool())
        return;
    Entry entry;
    entry.key = index.data(keyRole_).toString();
    // Generations start at 1 and only grow. For example, if row 5 is restarted with generation 7,
    // a late answer carrying 6 no longer matches.
    entry.generation = nextGeneration_++;
    entry.cancel = std::make_shared<Support::CancellationSource>();
    const Support::CancellationToken token = entry.cancel->token();
    const quint64 generation = entry.generation;
    // The entry is stored before run() starts, so a fetch that finishes without suspending still
    // finds the row in deliver().
    entries_.insert(row, std::move(entry));
    ++requestsMade_;
    // run() gets copies of the fetch and the token and reaches the loader only through a QPointer,
    // so the loader may be destroyed mid-fetch.
    run(QPointer<GridImageLoader>(this), fetch_, row, generation, token);
}

void GridImageLoader::drop(int row)
{
    const auto found = entries_.find(row);
    if (found == entries_.end())
        return;
    found->cancel->cancel();
    // Read before erasing: only a row that was showing a pixmap needs a repaint back to its
    // placeholder.
    const bool hadImage = !found->pixmap.isNull();
    entries_.erase(found);
    if (hadImage)
        Q_EMIT imageChanged(row);
}

void GridImageLoader::keysChanged(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        const auto found = entries_.constFind(row);
        if (found == entries_.constEnd())
            continue;
        const QModelIndex index = model_.index(row, 0);
        // A changed key means a different item sits in this row; start() drops the old entry and
        // requests again.
        if (index.data(keyRole_).toString() != found->key)
            start(row);
    }
}

void GridImageLoader::deliver(int row, quint64 generation, std::optional<QImage> image)
{
    const auto found = entries_.find(row);
    // Any mismatch means the answer belongs to an older or abandoned request for this row, so it
    // is discarded.
    if (found == entries_.end() || found->generation != generation || found->cancel->isCancelled())
        return;
    // A missing or null image leaves the entry without a pixmap, so the placeholder stays.
    if (!image || image->isNull())
        return;
    found->image = std::move(*image);
    found->pixmap = QPixmap::fromImage(
        size_.isValid() ? found->image.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : found->image);
    Q_EMIT imageChanged(row);
}

QCoro::Task<void> GridImageLoader::run(QPointer<GridImageLoader> loader, Fetch fetch, int row, quint64 generation,
                                       Support::CancellationToken token)
{
    std::optional<QImage> image;
    // Any exception from creating or awaiting the fetch is treated as no image.
    try {
        auto fetching = fetch(row, token);
        image = co_await std::move(fetching);
    }
    catch (...) {
        image.reset();
    }
    // The loader may have been destroyed while the fetch was awaited.
    if (!loader)
        co_return;
    // Counted before the cancellation check, so cancelled fetches still count as answered.
    ++loader->requestsAnswered_;
    if (token.isCancelled())
        co_return;
    loader->deliver(row, generation, std::move(image));
}

} // namespace Tavlen
