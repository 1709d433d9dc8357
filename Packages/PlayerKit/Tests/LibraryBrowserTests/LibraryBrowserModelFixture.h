// The fixture of the library browser model's tests: a fake source with a small library, a manual
// clock as the sleeper, an in-memory user-defaults store, and the failures the model reports.
#pragma once

#include "LibraryBrowser/LibraryBrowserModel.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"
#include "Support/InMemoryDefaults.h"
#include "Support/ManualClock.h"
#include "TestSupport/RunTask.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace LibraryBrowserModelTesting {

using BrowserOp = MusicBackendKitTestSupport::FakeMusicBackend::Operation;
using BrowserTimes = MusicBackendKitTestSupport::FakeMusicBackend::Times;
using BrowserConnection = LibraryBrowser::LibraryBrowserModel::Connection;
using BrowserSearchPhase = LibraryBrowser::LibraryBrowserModel::SearchPhase;
using BrowserTrackState = LibraryBrowser::LoadState<QList<MusicBackendKit::LibraryTrack>>;

// The default set for make: search, playlists, playlist editing, favourites and radio.
inline MusicBackendKit::BackendCapabilities browserAllCapabilities()
{
    using MusicBackendKit::BackendCapabilities;
    return BackendCapabilities::search | BackendCapabilities::playlists | BackendCapabilities::playlistEditing
           | BackendCapabilities::favorites | BackendCapabilities::radio;
}

inline MusicBackendKit::LibraryArtist browserArtist(const QString& raw, const QString& name)
{
    return MusicBackendKit::LibraryArtist(MusicBackendKit::MediaID(MusicBackendKit::MediaKind::artist, raw),
                                          name, std::nullopt, std::nullopt);
}

// The album gets an artist ID only when artistRaw is given; the artist name is passed through as
// it is.
inline MusicBackendKit::LibraryAlbum browserAlbum(const QString& raw, const QString& title,
                                                  std::optional<QString> artistRaw = std::nullopt,
                                                  std::optional<QString> artistName = std::nullopt)
{
    std::optional<MusicBackendKit::MediaID> artistID;
    if (artistRaw)
        artistID = MusicBackendKit::MediaID(MusicBackendKit::MediaKind::artist, *artistRaw);
    return MusicBackendKit::LibraryAlbum(MusicBackendKit::MediaID(MusicBackendKit::MediaKind::album, raw), title,
                                         artistID, std::move(artistName), std::nullopt, std::nullopt,
                                         std::nullopt);
}

// Only the ID and name are set; the other fields keep their defaults.
inline MusicBackendKit::LibraryPlaylist browserPlaylist(const QString& raw, const QString& name)
{
    MusicBackendKit::LibraryPlaylist playlist;
    playlist.id = MusicBackendKit::MediaID(MusicBackendKit::MediaKind::playlist, raw);
    playlist.name = name;
    return playlist;
}

// Only the ID and title are set; isFavorite and the other fields keep their defaults.
inline MusicBackendKit::LibraryTrack browserTrack(const QString& raw, const QString& title)
{
    MusicBackendKit::LibraryTrack track;
    track.id = MusicBackendKit::MediaID(MusicBackendKit::MediaKind::track, raw);
    track.title = title;
    return track;
}

inline MusicBackendKit::MediaID browserID(MusicBackendKit::MediaKind kind, const QString& raw)
{
    return MusicBackendKit::MediaID(kind, raw);
}

// Each test calls make, optionally with fewer capabilities, and then usually connectModel.
// Failures the model reports are collected in reports for checks.
class LibraryBrowserModelFixture : public testing::Test {
protected:
    Support::ManualClock clock;
    Support::InMemoryDefaults defaults;
    std::shared_ptr<MusicBackendKitTestSupport::FakeMusicBackend> fake;
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> model;
    // Every (error, phase) passed to onBackendFailure, in report order.
    std::vector<std::pair<MusicBackendKit::MusicBackendError, LibraryBrowser::FailurePhase>> reports;

    void make(MusicBackendKit::BackendCapabilities capabilities = browserAllCapabilities())
    {
        fake = std::make_shared<MusicBackendKitTestSupport::FakeMusicBackend>("fake", "Fake", capabilities);
        fillLibrary();
        model = LibraryBrowser::LibraryBrowserModel::create(fake, 100, std::chrono::milliseconds(300), 50,
                                                            defaults, clock);
        // Captures this, so reports land in the fixture that made the model.
        model->onBackendFailure = [this](const MusicBackendKit::MusicBackendError& error,
                                         LibraryBrowser::FailurePhase phase) {
            reports.emplace_back(error, phase);
        };
    }

    // Appears and lets the connect and the first loads end.
    void connectModel()
    {
        model->appeared();
        TestSupport::runPending();
        ASSERT_EQ(model->connection(), LibraryBrowser::LibraryBrowserModel::Connection::connected());
    }

    // The model disappears first so its work can wind down, and pending work runs. Then the model
    // is released, and posted DeferredDelete events are delivered so objects queued with
    // deleteLater are destroyed within the test. What is left pending after that runs too.
    void TearDown() override
    {
        if (model)
            model->disappeared();
        TestSupport::runPending();
        model.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TestSupport::runPending();
    }

private:
    // Artists a1 and a3 share the name "Alpha" but have different IDs. Album b3 appears only among
    // a3's albums and has no track list. Playlist p1 reuses t1 and t2 from the albums.
    void fillLibrary()
    {
        using MusicBackendKit::MediaKind;
        auto& library = fake->library;
        library.artists = {browserArtist("a1", "Alpha"), browserArtist("a2", "Beta"), browserArtist("a3", "Alpha")};
        library.albums = {browserAlbum("b1", "First", "a1", "Alpha"), browserAlbum("b2", "Second", "a2", "Beta")};
        library.artistAlbums[browserID(MediaKind::artist, "a1")] = {browserAlbum("b1", "First", "a1", "Alpha")};
        library.artistAlbums[browserID(MediaKind::artist, "a2")] = {browserAlbum("b2", "Second", "a2", "Beta")};
        library.artistAlbums[browserID(MediaKind::artist, "a3")] = {browserAlbum("b3", "Third", "a3", "Alpha")};
        library.albumTracks[browserID(MediaKind::album, "b1")] = {browserTrack("t1", "One")};
        library.albumTracks[browserID(MediaKind::album, "b2")] = {browserTrack("t2", "Two")};
        library.playlists = {browserPlaylist("p1", "Mix"), browserPlaylist("p2", "Other")};
        library.playlistTracks[browserID(MediaKind::playlist, "p1")] = {browserTrack("t1", "One"),
                                                                        browserTrack("t2", "Two")};
        library.playlistTracks[browserID(MediaKind::playlist, "p2")] = {browserTrack("t3", "Three")};
        library.radios = {MusicBackendKit::LibraryRadio(browserID(MediaKind::radio, "r1"), "Radio One",
                                                        std::nullopt, std::nullopt)};
    }
};

} // namespace LibraryBrowserModelTesting
