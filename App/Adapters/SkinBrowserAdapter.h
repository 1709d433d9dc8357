// SkinBrowserPort over the library grid's model, SkinBrowser::SkinBrowserModel: the player model
// steps through skins, reports loaded skins and index changes, and trashes files through it. The
// model reads the index as a SkinIndexStoreReader over the store the skin library opens, finds the
// skins folder and loads skins through the player model's actions, and draws thumbnails through
// the given provider (the application's SkinThumbnailAdapter).
//
// Main thread.
#pragma once

#include "Ports/SkinBrowserActions.h"
#include "Ports/SkinBrowserPort.h"

#include "SkinBrowser/SkinBrowserModel.h"

#include <memory>

namespace Support {
class Clock;
class Sleeper;
}

namespace Tavlen {

class SkinBrowserAdapter final : public SkinBrowserPort {
public:
    explicit SkinBrowserAdapter(std::shared_ptr<SkinBrowser::SkinBrowserModel> model);

    // The model over the player model's actions and their paging constants; `removeFile` moves a
    // file to the trash (the system's by default). `clock` and `sleeper` outlive the model.
    static std::shared_ptr<SkinBrowserAdapter>
    make(SkinBrowserActions actions, std::shared_ptr<SkinBrowser::SkinThumbnailProviding> thumbnails,
         Support::Clock& clock, Support::Sleeper& sleeper,
         SkinBrowser::SkinBrowserModel::RemoveFile removeFile = &SkinBrowser::SkinBrowserModel::systemTrash);

    // For the Skins window, which binds the grid to it.
    const std::shared_ptr<SkinBrowser::SkinBrowserModel>& model() const { return model_; }

    // SkinBrowserPort
    bool canNavigate() const override;
    void next() override;
    void previous() override;
    void random() override;
    void skinDidLoad(const QString& path) override;
    void indexDidChange() override;
    QCoro::Task<bool> moveToTrash(QString relativePath, std::optional<QString> name) override;
    void setTrashError(const QString& text) override;
    void setOnTrashed(std::function<void()> handler) override;

private:
    std::shared_ptr<SkinBrowser::SkinBrowserModel> model_;
};

} // namespace Tavlen
