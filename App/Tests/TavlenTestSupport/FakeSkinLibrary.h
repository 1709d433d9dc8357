// A skin library a test sets: the skins folder, the downloads added (held until released when the
// test asks), and the pass-finished and index-set-aside handlers the model installs, which the
// test fires.
#pragma once

#include "Ports/SkinLibraryPort.h"
#include "Support/Completion.h"

#include <QStringList>

namespace TavlenTestSupport {

class FakeSkinLibrary final : public Tavlen::SkinLibraryPort {
public:
    std::optional<QString> skinsFolder;
    QStringList added;
    int storeOpenings = 0;
    std::function<void()> passFinished;
    std::function<void()> indexSetAside;

    std::optional<QString> folder() const override { return skinsFolder; }
    QCoro::Task<void> addDownloaded(QString path) override
    {
        added << path;
        co_return;
    }
    void setPassFinished(std::function<void()> handler) override { passFinished = std::move(handler); }
    void setIndexSetAside(std::function<void()> handler) override { indexSetAside = std::move(handler); }
    QCoro::Task<std::shared_ptr<SkinLibrary::SkinIndexStore>> openStoreIfNeeded() override
    {
        ++storeOpenings;
        co_return std::shared_ptr<SkinLibrary::SkinIndexStore>();
    }
};

} // namespace TavlenTestSupport
