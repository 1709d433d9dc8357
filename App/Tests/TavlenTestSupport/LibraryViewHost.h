// The player model with a connected real browser model and an artwork cache over the fake Music
// Assistant, and a host window for one library view. Tests of the library's views derive their
// fixtures from it.
#pragma once

#include "LibraryWindow/AlbumArtView.h"
#include "Widgets/LibraryListView.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "MusicLibraryKit/ArtworkCache.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TavlenTestSupport/SettleViews.h"

#include <QMainWindow>

#include <memory>

namespace TavlenTestSupport {

struct LibraryViewHost {
    explicit LibraryViewHost(MusicBackendKit::BackendCapabilities capabilities) : f(QVariantMap(), capabilities)
    {
        browser = f.useBrowserModel();
        cache = MusicLibraryKit::ArtworkCache::create(f.musicAssistant, 200, qint64(1) << 24, 400);
        host.resize(600, 500);
    }
    ~LibraryViewHost()
    {
        host.close();
        settleViews();
    }
    LibraryViewHost(const LibraryViewHost&) = delete;
    LibraryViewHost& operator=(const LibraryViewHost&) = delete;

    void connect()
    {
        browser->appeared();
        settleViews();
    }
    Tavlen::AlbumArtView::ActiveCache artwork()
    {
        return [this] { return cache; };
    }
    void show(QWidget* view)
    {
        host.setCentralWidget(view);
        host.show();
        settleViews();
    }
    // The arguments of every play call the fake received, without the player id.
    QList<QStringList> plays() const
    {
        QList<QStringList> plays;
        for (const auto& call : f.musicAssistant->callsOf(MusicBackendKitTestSupport::FakeMusicBackend::Operation::play))
            plays << call.arguments.mid(1);
        return plays;
    }
    static QPoint center(Tavlen::LibraryListView& list, int row)
    {
        return list.visualRect(list.model()->index(row, 0)).center();
    }

    PlayerModelFixture f;
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> browser;
    std::shared_ptr<MusicLibraryKit::ArtworkCache> cache;
    QMainWindow host;
};

} // namespace TavlenTestSupport
