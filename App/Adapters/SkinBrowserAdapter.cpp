/*
 * Builds a SkinBrowserModel from the skin browser actions and exposes it as the skin browser port,
 * forwarding navigation, index, load and trash calls. make turns the actions' index opener into a
 * provider of SkinIndexReading over SkinIndexStoreReader, converts the search delay to nanoseconds
 * and moves the actions' closures into the model.
 */
#include "Adapters/SkinBrowserAdapter.h"

#include "SkinBrowser/SkinIndexStoreReader.h"

namespace Tavlen {

namespace {

// The store the skin library opens, read through the browser's reading interface; null while no
// skins folder is chosen. The open's errors reach the model.
QCoro::Task<std::shared_ptr<SkinBrowser::SkinIndexReading>>
skinBrowserAdapterReader(std::function<QCoro::Task<std::shared_ptr<SkinLibrary::SkinIndexStore>>()> index)
{
    auto opening = index();
    std::shared_ptr<SkinLibrary::SkinIndexStore> store = co_await std::move(opening);
    if (!store)
        co_return std::shared_ptr<SkinBrowser::SkinIndexReading>();
    co_return std::make_shared<SkinBrowser::SkinIndexStoreReader>(std::move(store));
}

} // namespace

SkinBrowserAdapter::SkinBrowserAdapter(std::shared_ptr<SkinBrowser::SkinBrowserModel> model)
    : model_(std::move(model))
{
}

std::shared_ptr<SkinBrowserAdapter>
SkinBrowserAdapter::make(SkinBrowserActions actions, std::shared_ptr<SkinBrowser::SkinThumbnailProviding> thumbnails,
                         Support::Clock& clock, Support::Sleeper& sleeper,
                         SkinBrowser::SkinBrowserModel::RemoveFile removeFile)
{
    // index is copied into the provider rather than moved, so actions.index stays intact; each
    // call of the provider runs the opener again.
    auto provider = [index = actions.index] { return skinBrowserAdapterReader(index); };
    // The search delay is cast to nanoseconds: a coarser integer duration converts exactly, while
    // a floating duration is truncated toward zero.
    auto model = SkinBrowser::SkinBrowserModel::create(
        std::move(provider), std::move(actions.folder), std::move(thumbnails), std::move(actions.applySkin),
        std::move(removeFile), actions.pageSize, actions.prefetchDistance,
        std::chrono::duration_cast<std::chrono::nanoseconds>(actions.searchDelay), clock, sleeper);
    return std::make_shared<SkinBrowserAdapter>(std::move(model));
}

bool SkinBrowserAdapter::canNavigate() const
{
    return model_->canNavigate();
}

void SkinBrowserAdapter::next()
{
    model_->next();
}

void SkinBrowserAdapter::previous()
{
    model_->previous();
}

void SkinBrowserAdapter::random()
{
    model_->random();
}

void SkinBrowserAdapter::skinDidLoad(const QString& path)
{
    model_->skinDidLoad(path);
}

void SkinBrowserAdapter::indexDidChange()
{
    model_->indexDidChange();
}

QCoro::Task<bool> SkinBrowserAdapter::moveToTrash(QString relativePath, std::optional<QString> name)
{
    // Copying model_ keeps the model alive while the trash move is awaited, even if the adapter
    // goes meanwhile.
    std::shared_ptr<SkinBrowser::SkinBrowserModel> model = model_;
    auto moving = model->moveToTrash(std::move(relativePath), std::move(name));
    const bool moved = co_await std::move(moving);
    co_return moved;
}

void SkinBrowserAdapter::setTrashError(const QString& text)
{
    model_->setTrashError(text);
}

void SkinBrowserAdapter::setOnTrashed(std::function<void()> handler)
{
    model_->setOnTrashed(std::move(handler));
}

} // namespace Tavlen
