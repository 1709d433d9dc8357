// What the library window adds for playlist management: it presents the playlists model's name
// request as a PlaylistNameSheet and its pending delete as a confirmation, and turns the user's
// answer into the model's operations; it also carries the window's invisible "Delete Playlist"
// action (Ctrl+Backspace), which asks to delete the selected playlist.
//
// Name sheet: shown while `nameSheet` is set, keyed by NameSheet::id (a request of another id
// replaces the sheet); any close of the sheet clears `nameSheet`. A commit renames, creates, or,
// for a create that carries items, calls the injected create-and-add action at once.
// Delete confirmation: shown while `pendingDelete` is set; "Delete" starts the deletion; any
// close clears `pendingDelete`.
//
// Source switch (setLibrary with another model): the old model's sheet and confirmation close
// without acting and its requests are cleared.
//
// Lifetimes: the rename, create and delete tasks are not kept; each holds the playlists model it
// was started on by its own shared pointer until it ends and touches no widget.
//
// Main thread.
#pragma once

#include "ConfirmationBox.h"
#include "PlaylistNameSheet.h"
#include "MusicBackendKit/MediaID.h"

#include <QList>
#include <QMessageBox>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QWidget;

namespace LibraryBrowser {
class LibraryBrowserModel;
class PlaylistsModel;
}

namespace Tavlen {

class PlaylistEditingModifier final : public QObject {
    Q_OBJECT

public:
    // Creates a playlist of that name holding these items (the player model's createPlaylist).
    using CreateAdding = std::function<void(const QString& name, const QList<MusicBackendKit::MediaID>& items)>;

    // Presents over `window` and adds the "Delete Playlist" action to it.
    PlaylistEditingModifier(QWidget& window, CreateAdding onCreateAdding);
    ~PlaylistEditingModifier() override;

    // The active library; null presents nothing.
    void setLibrary(std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library);

    // Asks to delete the selected playlist when the model allows its deletion (the Delete key on
    // the playlist list and the "Delete Playlist" action).
    void deleteSelected();

    // The "Delete Playlist" action: window context, in no menu or toolbar.
    QAction* deleteAction() const { return deleteAction_; }
    // What is presented now; null when nothing.
    PlaylistNameSheet* nameSheet() const { return nameSheet_; }
    QMessageBox* deleteConfirmation() const { return deleteConfirmation_.box(); }

private:
    void nameSheetChanged();
    void pendingDeleteChanged();
    void presentNameSheet();
    void presentDeleteConfirmation();
    void commitName(const QString& name);
    void closeNameSheet();
    void refreshDeleteAction();
    bool textFieldHasFocus() const;

    QWidget& window_;
    CreateAdding onCreateAdding_;
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library_;
    std::shared_ptr<LibraryBrowser::PlaylistsModel> playlists_;
    QList<QMetaObject::Connection> connections_;
    QAction* deleteAction_;
    QPointer<PlaylistNameSheet> nameSheet_;
    ConfirmationBox deleteConfirmation_;
};

} // namespace Tavlen
