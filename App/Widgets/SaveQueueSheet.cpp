// An alert-like dialog with a text field: QMessageBox has no place for one.
#include "SaveQueueSheet.h"

#include "DialogFit.h"
#include "DialogOwner.h"
#include "Support/Completion.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace Tavlen {

// Builds the dialog, shows it without blocking, and suspends on a Completion until the dialog
// finishes or is destroyed. The caller then resumes with the trimmed name or with nothing.
QCoro::Task<std::optional<QString>> SaveQueueSheet::askName(QString defaultName)
{
    const DialogOwner owner = DialogOwner::active();
    // Parented to the owner window, so it goes when that window goes, and that destruction ends
    // the wait with no answer.
    auto* dialog = new QDialog(owner.window);
    dialog->setObjectName(objectName());
    dialog->setWindowTitle(QStringLiteral("Save Queue as Playlist"));
    dialog->setWindowModality(owner.modality);
    DialogFit::fitTitle(*dialog);

    auto* message = new QLabel(QStringLiteral("Save Queue as Playlist"), dialog);
    message->setObjectName(QStringLiteral("message"));
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    auto* informative = new QLabel(QStringLiteral("The queue is saved as a new playlist in Music Assistant."), dialog);
    informative->setObjectName(QStringLiteral("informativeText"));
    informative->setWordWrap(true);
    auto* field = new QLineEdit(defaultName, dialog);
    field->setFixedSize(260, 24);
    field->setPlaceholderText(QStringLiteral("Playlist name"));
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    // As the default button, Save is pressed by Return typed in the field.
    save->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(message);
    layout->addWidget(informative);
    layout->addWidget(field);
    layout->addWidget(buttons);
    // Set before show, so the field has the keyboard when the dialog appears.
    field->setFocus();

    Support::Completion<std::optional<QString>> answered;
    const QPointer<QLineEdit> guardedField(field);
    // The field is guarded in case it is deleted before finished fires; then the handler answers
    // nothing.
    QObject::connect(dialog, &QDialog::finished, dialog, [answered, guardedField](int result) {
        if (result != QDialog::Accepted || !guardedField) {
            answered.resolve(std::nullopt);
            return;
        }
        const QString name = guardedField->text().trimmed();
        // A name of only spaces trims to empty and counts as no answer, the same as Cancel.
        answered.resolve(name.isEmpty() ? std::nullopt : std::optional<QString>(name));
    });
    // Covers a dialog destroyed without finishing, so the awaiting coroutine still resumes.
    QObject::connect(dialog, &QObject::destroyed, [answered] { answered.resolve(std::nullopt); });
    const QPointer<QDialog> guarded(dialog);
    dialog->show();
    auto waiting = answered.wait();
    std::optional<QString> answer = co_await std::move(waiting);
    // Deleted once the event loop returns, and only when its owner has not destroyed it already.
    if (guarded)
        guarded->deleteLater();
    co_return answer;
}

} // namespace Tavlen
