// Open and save panels on Qt's own file dialog (not the desktop's), so the message, the prompt and
// the filters look alike everywhere; answered through the dialog's finished signal. A dialog
// belongs to the window the request came from (DialogOwner): window-modal over it, or
// application-modal when the request asks for it or no window is active; either way it takes the
// keyboard when it shows. A request for files and folders alike gets a FilesAndFoldersDialog,
// whose accept button takes a selected folder. Main thread.
#pragma once

#include "System/PanelService.h"

class QFileDialog;

namespace Tavlen {

class QtPanelService final : public PanelService {
public:
    // PanelService
    QCoro::Task<std::optional<QStringList>> open(PanelRequest request) override;
    QCoro::Task<std::optional<QString>> save(PanelRequest request) override;
    // "Save Queue as Playlist": SaveQueueSheet, window-modal on the active window, else
    // application-modal.
    QCoro::Task<std::optional<QString>> askPlaylistName(QString defaultName) override;

    // The dialog a request shows, not yet shown.
    static QFileDialog* makeDialog(const PanelRequest& request, bool saving);

private:
    // Shows the dialog and waits for its answer; deletes it afterwards.
    static QCoro::Task<std::optional<QStringList>> run(QFileDialog* dialog);
};

} // namespace Tavlen
