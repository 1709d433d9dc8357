// A SkinThumbnailProviding that answers `image` and records every call; onRemove lets a test
// look at the model at the moment a hash is dropped.
//
// Threads: the test's thread.
#pragma once

#include "SkinBrowser/SkinThumbnailProviding.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace SkinBrowserTestSupport {

class FakeThumbnails final : public SkinBrowser::SkinThumbnailProviding {
public:
    struct Request {
        SkinLibrary::SkinRecord record;
        QString path;
        Support::CancellationToken token;
    };

    std::optional<QImage> image;
    std::function<void(const QString& hash)> onRemove;

    const QList<Request>& requests() const { return requests_; }
    const QStringList& removed() const { return removed_; }

    // SkinThumbnailProviding
    QCoro::Task<std::optional<QImage>> thumbnail(SkinLibrary::SkinRecord record, QString path,
                                                 Support::CancellationToken token) override;
    QCoro::Task<void> remove(QString hash) override;

private:
    QList<Request> requests_;
    QStringList removed_;
};

} // namespace SkinBrowserTestSupport
