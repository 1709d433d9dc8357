// The user's favourites of one music source in five kinds, and the favourite state the library
// window shows for library items, with an optimistic layer confirmed or rolled back by the
// source. One instance belongs to each library browser model.
//
// This is the model's outline: the members exist and do nothing yet.
//
// Threads: the main thread only.
#pragma once

#include "MusicBackendKit/MediaID.h"
#include "MusicBackendKit/MusicBackend.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace LibraryBrowser {

class FavoritesModel final : public QObject {
    Q_OBJECT

public:
    FavoritesModel(std::shared_ptr<MusicBackendKit::MusicBackend> backend, qint64 pageSize);

    // Told every confirmed value (item, value); installed by the browser model.
    std::function<void(const MusicBackendKit::MediaID&, bool)> onConfirmed;

    // The favourites section was shown; `reloading` when the user asked for a reload.
    void sectionAppeared(bool reloading);
    // Stops the counts load and the loads of the five lists; what is loaded stays.
    void cancelLists();
    // Records a confirmed value (absent counts as false) of an item.
    void applyFavorite(std::optional<bool> value, const MusicBackendKit::MediaID& id);
    // Brings the lists and counts in line with a confirmed value.
    void favoritesChanged(const MusicBackendKit::MediaID& id, bool value);

private:
    std::shared_ptr<MusicBackendKit::MusicBackend> backend_;
    qint64 pageSize_;
};

} // namespace LibraryBrowser
