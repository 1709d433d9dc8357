// Qt's own open dialog for a request that chooses files and folders alike ("Choose audio files,
// folders, playlists or a skin"): the accept button takes a selected or typed folder as it takes a
// file. QFileDialog has no such mode: in ExistingFile(s) mode its accept button enters a selected
// folder, and in Directory mode no file can be chosen. Double-clicking a folder (or Return in the
// list) still enters it, and a typed ".." still goes up.
//
// On a selected folder QFileDialog (Qt 6.4) renames its accept button "Open", the word for going
// in; here the button keeps its prompt ("Add" or "Open"), since it takes the folder.
//
// Main thread.
#pragma once

#include <QFileDialog>

namespace Tavlen {

class FilesAndFoldersDialog final : public QFileDialog {
    Q_OBJECT

public:
    explicit FilesAndFoldersDialog(bool allowsMultiple, QWidget* parent = nullptr);

    // The accept button's title, kept on folders as on files.
    void setPrompt(const QString& prompt);

protected:
    // QFileDialog
    void accept() override;

private:
    void keepPrompt();

    QString prompt_;
};

} // namespace Tavlen
