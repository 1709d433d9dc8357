// Stand-in for the skin library controller until "Skin library controller" lands (it replaces
// this file with the real controller behind SkinLibraryPort): no skins folder, no index, no
// passes; downloads are not indexed. Main thread.
#pragma once

#include "Ports/SkinLibraryPort.h"

namespace Tavlen {

class SkinLibraryStub final : public SkinLibraryPort {
public:
    std::optional<QString> folder() const override { return std::nullopt; }
    QCoro::Task<void> addDownloaded(QString path) override;
    // Kept; never called, since no pass runs.
    void setPassFinished(std::function<void()> handler) override { passFinished_ = std::move(handler); }
    QCoro::Task<std::shared_ptr<SkinLibrary::SkinIndexStore>> openStoreIfNeeded() override;

private:
    std::function<void()> passFinished_;
};

} // namespace Tavlen
