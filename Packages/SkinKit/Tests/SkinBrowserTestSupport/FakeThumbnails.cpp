/*
 * Logs each thumbnail request and answers a copy of image, which may be empty. remove runs
 * onRemove before the hash is appended, so the hook sees removed without it.
 */
#include "SkinBrowserTestSupport/FakeThumbnails.h"

namespace SkinBrowserTestSupport {

QCoro::Task<std::optional<QImage>> FakeThumbnails::thumbnail(SkinLibrary::SkinRecord record, QString path,
                                                             Support::CancellationToken token)
{
    requests_.append(Request{std::move(record), std::move(path), std::move(token)});
    co_return std::optional<QImage>(image); // a copy: co_return moves lvalues
}

QCoro::Task<void> FakeThumbnails::remove(QString hash)
{
    if (onRemove)
        onRemove(hash);
    removed_.append(std::move(hash));
    co_return;
}

} // namespace SkinBrowserTestSupport
