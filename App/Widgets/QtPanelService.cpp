/*
 * Turns a PanelRequest into a configured QFileDialog, then shows it and awaits a Completion
 * resolved by finished or by the dialog's destruction. open treats an empty selection as no
 * answer, and save takes the first selected path.
 */
#include "QtPanelService.h"

#include "DialogOwner.h"
#include "FilesAndFoldersDialog.h"
#include "PlaylistFormatChooser.h"
#include "SaveQueueSheet.h"
#include "Support/Completion.h"

#include <QFileDialog>
#include <QPointer>

namespace Tavlen {

namespace {

QString panelNameFilterText(const PanelRequest::NameFilter& filter)
{
    // A name "Audio" with patterns "*.mp3" and "*.flac" gives "Audio (*.mp3 *.flac)".
    return QStringLiteral("%1 (%2)").arg(filter.name, filter.globPatterns.join(QLatin1Char(' ')));
}

} // namespace

QFileDialog* QtPanelService::makeDialog(const PanelRequest& request, bool saving)
{
    const DialogOwner owner = DialogOwner::active(request.applicationModal);
    // Saving never uses the combined dialog, even when a request asks for both kinds.
    const bool filesAndFolders = !saving && request.choosesFiles && request.choosesFolders;
    QFileDialog* dialog = nullptr;
    if (filesAndFolders) {
        auto* both = new FilesAndFoldersDialog(request.allowsMultiple, owner.window);
        both->setPrompt(request.prompt);
        dialog = both;
    } else {
        dialog = new QFileDialog(owner.window);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        if (!request.prompt.isEmpty())
            dialog->setLabelText(QFileDialog::Accept, request.prompt);
    }
    // Kept alive after close: run reads selectedFiles once finished fires, then deletes the dialog
    // itself.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowModality(owner.modality);
    dialog->setWindowTitle(request.message);
    QStringList filters;
    for (const PanelRequest::NameFilter& filter : request.nameFilters)
        filters << panelNameFilterText(filter);
    if (!filters.isEmpty())
        dialog->setNameFilters(filters);
    if (request.startFolder)
        dialog->setDirectory(*request.startFolder);
    if (saving) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        if (!request.defaultSuffix.isEmpty())
            dialog->setDefaultSuffix(request.defaultSuffix);
        if (!request.suggestedName.isEmpty())
            dialog->selectFile(request.suggestedName);
        if (request.choosesPlaylistFormat)
            new PlaylistFormatChooser(dialog);
    } else if (!filesAndFolders) {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        if (request.choosesFolders) {
            dialog->setFileMode(QFileDialog::Directory);
            dialog->setOption(QFileDialog::ShowDirsOnly);
        } else {
            dialog->setFileMode(request.allowsMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        }
    }
    return dialog;
}

QCoro::Task<std::optional<QStringList>> QtPanelService::run(QFileDialog* dialog)
{
    Support::Completion<std::optional<QStringList>> answered;
    QPointer<QFileDialog> guarded(dialog);
    // The handler lives only as long as the dialog. guarded is still checked before the selection
    // is read.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [answered, guarded](int result) {
        if (result == QDialog::Accepted && guarded)
            answered.resolve(guarded->selectedFiles());
        else
            answered.resolve(std::nullopt);
    });
    // A dialog destroyed without finishing still ends the wait, with no answer.
    QObject::connect(dialog, &QObject::destroyed, [answered] { answered.resolve(std::nullopt); });
    dialog->show();
    auto waiting = answered.wait();
    std::optional<QStringList> answer = co_await std::move(waiting);
    // The owner window may already have destroyed the dialog; otherwise it is deleted once the
    // event loop returns.
    if (guarded)
        guarded->deleteLater();
    co_return answer;
}

QCoro::Task<std::optional<QStringList>> QtPanelService::open(PanelRequest request)
{
    auto running = run(makeDialog(request, false));
    std::optional<QStringList> answer = co_await std::move(running);
    // An accepted dialog with nothing selected counts as cancelled.
    if (answer && answer->isEmpty())
        answer.reset();
    co_return answer;
}

QCoro::Task<std::optional<QString>> QtPanelService::save(PanelRequest request)
{
    auto running = run(makeDialog(request, true));
    const std::optional<QStringList> answer = co_await std::move(running);
    if (!answer || answer->isEmpty())
        co_return std::nullopt;
    co_return answer->first();
}

QCoro::Task<std::optional<QString>> QtPanelService::askPlaylistName(QString defaultName)
{
    return SaveQueueSheet::askName(std::move(defaultName));
}

} // namespace Tavlen
