// The images of the skin grids' cells (library thumbnails, museum screenshots), one loader per
// grid. Only rows in view hold one: a request starts when a row enters the view (the list view's
// rowsEntered) and its token is cancelled when the row leaves (rowsLeft); the image then goes. A
// result is applied only while its request is still the row's live one (a generation per row),
// so a row reused for another item never shows a stale image. Images are kept as pixmaps scaled
// once, smoothly, to the current thumbnail size, and rescaled when the columns change.
//
// Rows whose item wants no image (a failed library record) are never requested. A row whose key
// changes (another item, another hash) drops its image and asks again.
//
// Main thread; the fetch function's tasks run on it too (decoding may hop to a worker inside).
#pragma once

#include "Support/CancellationSource.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QAbstractItemModel;

namespace Tavlen {

class LibraryListView;

class GridImageLoader final : public QObject {
    Q_OBJECT

public:
    // The image of a row's item; none keeps the placeholder. Holds nothing of the loader.
    using Fetch = std::function<QCoro::Task<std::optional<QImage>>(int row, Support::CancellationToken token)>;

    // `keyRole` gives an item's identity text; `wantsRole`, when not -1, whether it gets an image.
    GridImageLoader(LibraryListView& view, QAbstractItemModel& model, int keyRole, int wantsRole, Fetch fetch,
                    QObject* parent = nullptr);
    ~GridImageLoader() override;

    // The size the pixmaps are scaled to (device-independent pixels).
    void setThumbnailSize(QSize size);
    QSize thumbnailSize() const { return size_; }
    // The pixmap of a row, when the row's live request delivered one for its current key.
    const QPixmap* pixmap(int row) const;

    // Requests started so far, those whose fetch has finished (image or not), and rows holding a
    // request now (tests and benchmarks).
    int requestsMade() const { return requestsMade_; }
    int requestsAnswered() const { return requestsAnswered_; }
    int liveRequests() const { return int(entries_.size()); }

Q_SIGNALS:
    void imageChanged(int row);

private:
    struct Entry {
        QString key;
        quint64 generation = 0;
        std::shared_ptr<Support::CancellationSource> cancel;
        QImage image;
        QPixmap pixmap;
    };

    void entered(const QList<int>& rows);
    void left(const QList<int>& rows);
    void start(int row);
    void drop(int row);
    void keysChanged(int first, int last);
    void deliver(int row, quint64 generation, std::optional<QImage> image);
    static QCoro::Task<void> run(QPointer<GridImageLoader> loader, Fetch fetch, int row, quint64 generation,
                                 Support::CancellationToken token);

    LibraryListView& view_;
    QAbstractItemModel& model_;
    const int keyRole_;
    const int wantsRole_;
    Fetch fetch_;
    QSize size_;
    QHash<int, Entry> entries_;
    quint64 nextGeneration_ = 1;
    int requestsMade_ = 0;
    int requestsAnswered_ = 0;
};

} // namespace Tavlen
