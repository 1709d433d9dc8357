// A library port whose favourite changes a test scripts: refusals per item, and a gate that holds
// every call until released. Records each call as "<item> true|false".
#pragma once

#include "Ports/LibraryPort.h"
#include "Support/Completion.h"

#include <QHash>
#include <QStringList>

namespace TavlenTestSupport {

class FakeLibrary final : public Tavlen::LibraryPort {
public:
    QStringList calls;
    // The error text answered for an item.
    QHash<MusicBackendKit::MediaID, QString> refusals;

    // Calls wait until release().
    void hold() { holding_ = true; }
    void release();

    QCoro::Task<std::optional<QString>> setFavorite(MusicBackendKit::MediaID item, bool favorite) override;

    // The browser model answered; PlayerModelFixture::useBrowserModel() puts a real one here.
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> browser;
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> browserModel() const override { return browser; }

    // Playlists: "loadPlaylistsIfNeeded", "refresh", "resetPlaylists", "exportM3U <name>",
    // "importM3U <text>", in order.
    QStringList playlistCalls;
    bool playlistsShown = false;
    std::optional<QString> exportedText;                           // exportM3U's answer
    std::optional<MusicBackendKit::LibraryPlaylist> importedPlaylist; // importM3U's answer
    void loadPlaylistsIfNeeded() override { playlistCalls << QStringLiteral("loadPlaylistsIfNeeded"); }
    bool showsPlaylists() const override { return playlistsShown; }
    void refresh() override { playlistCalls << QStringLiteral("refresh"); }
    void resetPlaylists() override { playlistCalls << QStringLiteral("resetPlaylists"); }
    QCoro::Task<std::optional<QString>> exportM3U(MusicBackendKit::LibraryPlaylist playlist) override;
    QCoro::Task<std::optional<MusicBackendKit::LibraryPlaylist>> importM3U(QString text) override;

private:
    bool holding_ = false;
    QList<Support::Completion<void>> held_;
};

} // namespace TavlenTestSupport
