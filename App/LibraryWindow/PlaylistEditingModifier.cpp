/*
 * Mirrors the playlists model's two optional requests, nameSheet and pendingDelete, into one
 * dialog each, and enables the window's Delete Playlist action only when the selected playlist can
 * be deleted and no text field has the focus. Each change of a request closes its dialog, keeps it
 * when it already shows that request (same sheet id, same playlist id), or replaces it. The user's
 * answers start unkept coroutine tasks on the model or call the injected create-and-add action,
 * and every close of a dialog sets its request back to nullopt. setLibrary() moves all of this to
 * another model after closing the old model's dialogs and clearing its requests.
 */
#include "PlaylistEditingModifier.h"

#include "PlaylistNameSheet.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/PlaylistsModel.h"
#include "Support/ControlCharacters.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCoroTask>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace Tavlen {

using LibraryBrowser::LibraryBrowserModel;
using LibraryBrowser::PlaylistsModel;
using MusicBackendKit::LibraryPlaylist;

namespace {

// The unkept tasks: each holds the model it works on until it ends.
QCoro::Task<void> playlistEditingRename(std::shared_ptr<PlaylistsModel> model, LibraryPlaylist playlist, QString name)
{
    auto renaming = model->rename(std::move(playlist), std::move(name));
    co_await std::move(renaming);
}

QCoro::Task<void> playlistEditingCreate(std::shared_ptr<PlaylistsModel> model, QString name)
{
    auto creating = model->create(std::move(name));
    co_await std::move(creating);
}

QCoro::Task<void> playlistEditingDelete(std::shared_ptr<PlaylistsModel> model, LibraryPlaylist playlist)
{
    auto deleting = model->deletePlaylist(std::move(playlist));
    co_await std::move(deleting);
}

} // namespace

PlaylistEditingModifier::PlaylistEditingModifier(QWidget& window, CreateAdding onCreateAdding)
    : QObject(&window), window_(window), onCreateAdding_(std::move(onCreateAdding)),
      deleteAction_(new QAction(tr("Delete Playlist"), this))
{
    deleteAction_->setObjectName(QStringLiteral("library.playlist.deleteSelected"));
    // In window context the shortcut fires wherever the focus is inside the window, hence the
    // focus checks in refreshDeleteAction() and deleteSelected().
    deleteAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Backspace));
    deleteAction_->setShortcutContext(Qt::WindowShortcut);
    // Off until setLibrary() finds a selected playlist the model can delete.
    deleteAction_->setEnabled(false);
    window_.addAction(deleteAction_);
    connect(deleteAction_, &QAction::triggered, this, &PlaylistEditingModifier::deleteSelected);
    // A focused text field keeps Ctrl+Backspace for deleting a word: the action is off meanwhile.
    connect(qApp, &QApplication::focusChanged, this, &PlaylistEditingModifier::refreshDeleteAction);
}

PlaylistEditingModifier::~PlaylistEditingModifier()
{
    for (const auto& connection : std::as_const(connections_))
        disconnect(connection);
}

void PlaylistEditingModifier::setLibrary(std::shared_ptr<LibraryBrowserModel> library)
{
    // Setting the same model again does nothing, so open dialogs stay open.
    if (library == library_)
        return;
    for (const auto& connection : std::as_const(connections_))
        disconnect(connection);
    connections_.clear();
    // closeNameSheet() disconnects the sheet before rejecting it, so its finished handler does not
    // run; the old requests are cleared explicitly below instead.
    closeNameSheet();
    deleteConfirmation_.close();
    if (playlists_) {
        // The old model's requests go with its dialogs, unanswered.
        playlists_->setNameSheet(std::nullopt);
        playlists_->setPendingDelete(std::nullopt);
    }
    library_ = std::move(library);
    // A null library leaves playlists_ null: no connections are made and the action stays off.
    playlists_ = library_ ? library_->playlistsModel() : nullptr;
    if (playlists_) {
        connections_ << connect(playlists_.get(), &PlaylistsModel::nameSheetChanged, this,
                                &PlaylistEditingModifier::nameSheetChanged);
        connections_ << connect(playlists_.get(), &PlaylistsModel::pendingDeleteChanged, this,
                                &PlaylistEditingModifier::pendingDeleteChanged);
        connections_ << connect(playlists_.get(), &PlaylistsModel::refusalsChanged, this,
                                &PlaylistEditingModifier::refreshDeleteAction);
        connections_ << connect(library_.get(), &LibraryBrowserModel::selectedPlaylistChanged, this,
                                &PlaylistEditingModifier::refreshDeleteAction);
        connections_ << connect(library_.get(), &LibraryBrowserModel::connectionChanged, this,
                                &PlaylistEditingModifier::refreshDeleteAction);
    }
    // These three calls bring the action and both dialogs in line with the new model at once; a
    // model that already holds a pending delete shows its confirmation straight away.
    refreshDeleteAction();
    nameSheetChanged();
    pendingDeleteChanged();
}

void PlaylistEditingModifier::deleteSelected()
{
    // Rechecked here because deleteSelected() is also called outside the action, where the
    // action's enabled state is not consulted.
    if (!library_ || !playlists_ || textFieldHasFocus())
        return;
    if (const auto& selected = library_->selectedPlaylist())
        playlists_->askToDelete(*selected);
}

// Name sheet -------------------------------------------------------------------------------------

void PlaylistEditingModifier::nameSheetChanged()
{
    const auto& request = playlists_ ? playlists_->nameSheet() : std::nullopt;
    if (!request) {
        closeNameSheet();
        return;
    }
    // A request with the same id keeps the open sheet, so the text typed into it stays.
    if (nameSheet_ && nameSheet_->sheet().id() == request->id())
        return;
    closeNameSheet();
    presentNameSheet();
}

void PlaylistEditingModifier::presentNameSheet()
{
    // Called only after nameSheetChanged() found a request, so the dereference has a value.
    auto* sheet = new PlaylistNameSheet(*playlists_->nameSheet(), &window_);
    nameSheet_ = sheet;
    connect(sheet, &PlaylistNameSheet::committed, this, &PlaylistEditingModifier::commitName);
    // The handler checks that it belongs to the current sheet, so a late finished signal from a
    // replaced sheet cannot clear a newer request.
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (nameSheet_ != sheet)
            return;
        nameSheet_ = nullptr;
        if (playlists_)
            playlists_->setNameSheet(std::nullopt);
    });
    sheet->open();
}

void PlaylistEditingModifier::commitName(const QString& name)
{
    if (!nameSheet_ || !playlists_)
        return;
    // The request is read from the sheet, so the commit acts on the request the user was shown.
    const PlaylistsModel::NameSheet request = nameSheet_->sheet();
    if (request.kind == PlaylistsModel::NameSheet::Kind::rename) {
        [[maybe_unused]] QCoro::Task<void> renaming = playlistEditingRename(playlists_, request.playlist, name);
    } else if (!request.adding.isEmpty()) {
        if (onCreateAdding_)
            onCreateAdding_(name, request.adding);
    } else {
        [[maybe_unused]] QCoro::Task<void> creating = playlistEditingCreate(playlists_, name);
    }
}

void PlaylistEditingModifier::closeNameSheet()
{
    PlaylistNameSheet* sheet = nameSheet_;
    // nameSheet_ is cleared first, so the code run by reject() below already sees no current
    // sheet.
    nameSheet_ = nullptr;
    if (!sheet)
        return;
    disconnect(sheet, nullptr, this, nullptr);
    sheet->reject();
}

// Delete confirmation ------------------------------------------------------------------------------

void PlaylistEditingModifier::pendingDeleteChanged()
{
    const auto& pending = playlists_ ? playlists_->pendingDelete() : std::nullopt;
    if (!pending) {
        deleteConfirmation_.close();
        return;
    }
    // The playlist id stored on the box at the end of presentDeleteConfirmation() is the key
    // compared here.
    if (deleteConfirmation_.box()
        && deleteConfirmation_.box()->property("playlistID").toString() == pending->id.description())
        return;
    deleteConfirmation_.close();
    presentDeleteConfirmation();
}

void PlaylistEditingModifier::presentDeleteConfirmation()
{
    // The playlist is copied and captured by value, so the answer acts on the playlist that was
    // asked about.
    const LibraryPlaylist playlist = *playlists_->pendingDelete();
    const ConfirmationBox::Texts texts{
        .objectName = QStringLiteral("library.playlist.deleteConfirmation"),
        .question = QStringLiteral("Delete \u201C") + Support::shownOnOneLine(playlist.name) + QStringLiteral("\u201D?"),
        .informative = tr("This removes the playlist from Music Assistant for every app. Tracks stay in the library."),
        .confirm = tr("Delete"),
        .confirmObjectName = QStringLiteral("library.playlist.delete"),
        .cancelObjectName = QStringLiteral("library.playlist.delete.cancel"),
    };
    deleteConfirmation_.open(window_, texts, *this, [this, playlist](bool confirmed) {
        if (!playlists_)
            return;
        // The model is copied so that the deletion task and the clearing below both use the same
        // model.
        const std::shared_ptr<PlaylistsModel> model = playlists_;
        if (confirmed) {
            [[maybe_unused]] QCoro::Task<void> deleting = playlistEditingDelete(model, playlist);
        }
        // Either answer clears the request, so Cancel and Delete both end the confirmation.
        model->setPendingDelete(std::nullopt);
    });
    deleteConfirmation_.box()->setProperty("playlistID", playlist.id.description());
}

// The "Delete Playlist" action ---------------------------------------------------------------------

void PlaylistEditingModifier::refreshDeleteAction()
{
    const auto& selected = library_ ? library_->selectedPlaylist() : std::nullopt;
    // All four conditions must hold: a selected playlist the model refuses to delete, or the focus
    // in a text field, leaves the action off.
    deleteAction_->setEnabled(playlists_ && selected && playlists_->canDelete(*selected) && !textFieldHasFocus());
}

bool PlaylistEditingModifier::textFieldHasFocus() const
{
    QWidget* focus = QApplication::focusWidget();
    // Line edits, both kinds of text edit and spin boxes count as text fields; focus anywhere
    // else, or no focused widget, does not.
    return qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus)
           || qobject_cast<QAbstractSpinBox*>(focus);
}

} // namespace Tavlen
