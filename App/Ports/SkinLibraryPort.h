// The skin library controller as the player model and its browser models reach it: the skins
// folder, the opened skin index, downloads added to it, the end of every index pass and a damaged
// index set aside. Main
// thread.
#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace SkinLibrary {
class SkinIndexStore;
}

namespace Tavlen {

class SkinLibraryPort {
public:
    virtual ~SkinLibraryPort() = default;

    // The skins folder; none while no folder is chosen.
    virtual std::optional<QString> folder() const = 0;
    // Indexes a finished museum download.
    virtual QCoro::Task<void> addDownloaded(QString path) = 0;
    // Called after every finished index pass; replaces the previous handler.
    virtual void setPassFinished(std::function<void()> handler) = 0;
    // Called when a damaged index was set aside to be rebuilt; replaces the previous handler.
    virtual void setIndexSetAside(std::function<void()> handler) = 0;
    // The opened skin index; null while no skins folder is chosen. Throws when it cannot open.
    virtual QCoro::Task<std::shared_ptr<SkinLibrary::SkinIndexStore>> openStoreIfNeeded() = 0;
};

} // namespace Tavlen
