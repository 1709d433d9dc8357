#include "FilesAndFoldersDialog.h"

#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>

#include <algorithm>

namespace Tavlen {

FilesAndFoldersDialog::FilesAndFoldersDialog(bool allowsMultiple, QWidget* parent) : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(allowsMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // QFileDialog renames its accept button whenever the name typed or the selection changes; these
    // connections come after its own, so the prompt is put back right after each rename.
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(name, &QLineEdit::textChanged, this, &FilesAndFoldersDialog::keepPrompt);
    if (auto* list = findChild<QListView*>(QStringLiteral("listView")); list && list->selectionModel()) {
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &FilesAndFoldersDialog::keepPrompt);
        connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &FilesAndFoldersDialog::keepPrompt);
    }
}

void FilesAndFoldersDialog::setPrompt(const QString& prompt)
{
    prompt_ = prompt;
    keepPrompt();
}

void FilesAndFoldersDialog::keepPrompt()
{
    if (!prompt_.isEmpty() && labelText(QFileDialog::Accept) != prompt_)
        setLabelText(QFileDialog::Accept, prompt_);
}

void FilesAndFoldersDialog::accept()
{
    const QStringList chosen = selectedFiles();
    const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const bool goesUp = name && name->text() == QLatin1String("..");
    const bool allThere = !chosen.isEmpty()
        && std::all_of(chosen.cbegin(), chosen.cend(), [](const QString& path) { return QFileInfo::exists(path); });
    const bool holdsFolder =
        std::any_of(chosen.cbegin(), chosen.cend(), [](const QString& path) { return QFileInfo(path).isDir(); });
    // Files alone, "..", and names that are not there (with QFileDialog's warning) go QFileDialog's way.
    if (goesUp || !allThere || !holdsFolder) {
        QFileDialog::accept();
        return;
    }
    // The answer is read from selectedFiles() once the dialog has finished.
    QDialog::accept();
}

} // namespace Tavlen
