#include "QtPanelService.h"

#include "PlaylistFormatChooser.h"
#include "SaveQueueSheet.h"
#include "Support/Completion.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>

namespace Tavlen {

namespace {

QString panelNameFilterText(const PanelRequest::NameFilter& filter)
{
    return QStringLiteral("%1 (%2)").arg(filter.name, filter.globPatterns.join(QLatin1Char(' ')));
}

} // namespace

QFileDialog* QtPanelService::makeDialog(const PanelRequest& request, bool saving)
{
    auto* dialog = new QFileDialog;
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowModality(request.applicationModal ? Qt::ApplicationModal : Qt::NonModal);
    dialog->setWindowTitle(request.message);
    if (!request.prompt.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, request.prompt);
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
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        if (request.choosesFolders && !request.choosesFiles) {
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
    QObject::connect(dialog, &QFileDialog::finished, dialog, [answered, guarded](int result) {
        if (result == QDialog::Accepted && guarded)
            answered.resolve(guarded->selectedFiles());
        else
            answered.resolve(std::nullopt);
    });
    QObject::connect(dialog, &QObject::destroyed, [answered] { answered.resolve(std::nullopt); });
    dialog->show();
    auto waiting = answered.wait();
    std::optional<QStringList> answer = co_await std::move(waiting);
    if (guarded)
        guarded->deleteLater();
    co_return answer;
}

QCoro::Task<std::optional<QStringList>> QtPanelService::open(PanelRequest request)
{
    auto running = run(makeDialog(request, false));
    std::optional<QStringList> answer = co_await std::move(running);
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
