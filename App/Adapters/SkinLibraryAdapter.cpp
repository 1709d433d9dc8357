/*
 * Forwards each SkinLibraryPort call to a shared SkinLibraryModel. Paths cross as local files on
 * one side and QUrls on the model's side. The two coroutines await the model's own tasks, and the
 * pass-finished handler is held as a single Qt connection on the model.
 */
#include "Adapters/SkinLibraryAdapter.h"

#include "Controllers/SkinLibraryModel.h"

#include <QDir>

namespace Tavlen {

SkinLibraryAdapter::SkinLibraryAdapter(std::shared_ptr<SkinLibraryModel> model) : model_(std::move(model)) {}

std::optional<QString> SkinLibraryAdapter::folder() const
{
    const std::optional<QUrl> url = model_->folderURL();
    if (!url)
        return std::nullopt;
    // cleanPath removes doubled separators and dot segments from the folder's local path.
    return QDir::cleanPath(url->toLocalFile());
}

QCoro::Task<void> SkinLibraryAdapter::addDownloaded(QString path)
{
    // Copied so the model stays alive across the await, even if the adapter is destroyed first.
    std::shared_ptr<SkinLibraryModel> model = model_;
    auto adding = model->addDownloaded(QUrl::fromLocalFile(path));
    co_await std::move(adding);
}

void SkinLibraryAdapter::setPassFinished(std::function<void()> handler)
{
    // The old connection is dropped first, so at most one handler is connected; an empty handler
    // only disconnects.
    QObject::disconnect(passFinished_);
    if (handler)
        passFinished_ = QObject::connect(model_.get(), &SkinLibraryModel::passFinished, model_.get(), std::move(handler));
}

void SkinLibraryAdapter::setIndexSetAside(std::function<void()> handler)
{
    model_->setIndexSetAside(std::move(handler));
}

QCoro::Task<std::shared_ptr<SkinLibrary::SkinIndexStore>> SkinLibraryAdapter::openStoreIfNeeded()
{
    // Same local copy as in addDownloaded, keeping the model alive until the store arrives.
    std::shared_ptr<SkinLibraryModel> model = model_;
    auto opening = model->openStoreIfNeeded();
    std::shared_ptr<SkinLibrary::SkinIndexStore> store = co_await std::move(opening);
    co_return store;
}

} // namespace Tavlen
