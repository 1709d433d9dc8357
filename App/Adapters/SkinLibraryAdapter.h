// SkinLibraryPort over the application's skin library controller: the player model and its two
// skin browser models reach the folder, the shared index, downloads and the end of every pass
// through it. Main thread.
#pragma once

#include "Ports/SkinLibraryPort.h"

#include <QMetaObject>

#include <memory>

namespace Tavlen {

class SkinLibraryModel;

class SkinLibraryAdapter final : public SkinLibraryPort {
public:
    explicit SkinLibraryAdapter(std::shared_ptr<SkinLibraryModel> model);

    const std::shared_ptr<SkinLibraryModel>& model() const { return model_; }

    // SkinLibraryPort
    std::optional<QString> folder() const override;
    QCoro::Task<void> addDownloaded(QString path) override;
    void setPassFinished(std::function<void()> handler) override;
    void setIndexSetAside(std::function<void()> handler) override;
    QCoro::Task<std::shared_ptr<SkinLibrary::SkinIndexStore>> openStoreIfNeeded() override;

private:
    std::shared_ptr<SkinLibraryModel> model_;
    QMetaObject::Connection passFinished_;
};

} // namespace Tavlen
