// Stand-in for the skin library grid's model until SkinBrowserModel lands ("Skin browser models:
// library grid" replaces this file with an adapter of SkinBrowserPort over SkinBrowserModel, built
// with the actions' page size 200, prefetch 40 and delay 0.15 s): an empty grid that cannot
// step, trashes nothing and keeps its handler. Main thread.
#pragma once

#include "Ports/SkinBrowserActions.h"
#include "Ports/SkinBrowserPort.h"

namespace Tavlen {

class SkinBrowserStub final : public SkinBrowserPort {
public:
    explicit SkinBrowserStub(SkinBrowserActions actions) : actions_(std::move(actions)) {}

    bool canNavigate() const override { return false; }
    void next() override {}
    void previous() override {}
    void random() override {}
    void skinDidLoad(const QString&) override {}
    void indexDidChange() override {}
    QCoro::Task<bool> moveToTrash(QString relativePath, std::optional<QString> name) override;
    void setTrashError(const QString& text) override { trashError_ = text; }
    void setOnTrashed(std::function<void()> handler) override { onTrashed_ = std::move(handler); }

private:
    SkinBrowserActions actions_;
    QString trashError_;
    std::function<void()> onTrashed_;
};

} // namespace Tavlen
