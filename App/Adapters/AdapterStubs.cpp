// The few stub members that are tasks.
#include "Adapters/SkinBrowserStub.h"
#include "Adapters/SkinLibraryStub.h"

namespace Tavlen {

QCoro::Task<void> SkinLibraryStub::addDownloaded(QString)
{
    co_return;
}

QCoro::Task<std::shared_ptr<SkinLibrary::SkinIndexStore>> SkinLibraryStub::openStoreIfNeeded()
{
    co_return std::shared_ptr<SkinLibrary::SkinIndexStore>();
}

QCoro::Task<bool> SkinBrowserStub::moveToTrash(QString, std::optional<QString>)
{
    co_return false;
}

} // namespace Tavlen
