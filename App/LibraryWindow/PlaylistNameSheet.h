// The sheet in which the user names a new playlist or renames one: the request's title, one
// "Name" field pre-filled with the request's initial name (selected, so typing replaces it),
// "Cancel" (Escape) and the confirm button (Return), which stays disabled while the name is
// blank after trimming. Committing trims the name, tells it through `committed` and closes the
// sheet with accept(); every other close is a reject. The sheet keeps nothing but the text typed.
//
// A window-modal dialog, shown with open(), one object per presentation (deleted on close).
//
// Main thread.
#pragma once

#include "LibraryBrowser/PlaylistsModel.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace Tavlen {

class PlaylistNameSheet final : public QDialog {
    Q_OBJECT

public:
    PlaylistNameSheet(LibraryBrowser::PlaylistsModel::NameSheet sheet, QWidget* parent = nullptr);

    const LibraryBrowser::PlaylistsModel::NameSheet& sheet() const { return sheet_; }
    QString name() const;

    // Trims the typed name; a blank one does nothing, any other is told and closes the sheet.
    void commit();

Q_SIGNALS:
    // The trimmed name, before the sheet closes.
    void committed(const QString& name);

private:
    void refreshConfirm();

    LibraryBrowser::PlaylistsModel::NameSheet sheet_;
    QLineEdit* field_;
    QPushButton* confirm_;
};

} // namespace Tavlen
