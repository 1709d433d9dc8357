/*
 * Collects a playlist name in a dialog set up from a NameSheet request. Every edit of the field
 * re-runs refreshConfirm, which keeps the confirm button enabled only for a non-blank name.
 * Clicking confirm runs commit(), the only path that emits committed and accepts the dialog.
 */
#include "PlaylistNameSheet.h"

#include "Widgets/DialogFit.h"
#include "Widgets/LibraryStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Tavlen {

PlaylistNameSheet::PlaylistNameSheet(LibraryBrowser::PlaylistsModel::NameSheet sheet, QWidget* parent)
    : QDialog(parent), sheet_(std::move(sheet)), field_(new QLineEdit(this)),
      confirm_(new QPushButton(sheet_.confirmTitle(), this))
{
    setObjectName(QStringLiteral("library.playlist.nameSheet"));
    setWindowModality(Qt::WindowModal);
    // Together with window modality, this makes each sheet a one-shot object that frees itself
    // when closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(sheet_.title());
    DialogFit::fitTitle(*this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    auto* title = new QLabel(sheet_.title(), this);
    title->setObjectName(QStringLiteral("library.playlist.nameSheet.title"));
    title->setFont(LibraryStyle::headline());
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(title);

    field_->setObjectName(QStringLiteral("library.playlist.name"));
    field_->setPlaceholderText(tr("Name"));
    field_->setAccessibleName(tr("Name"));
    field_->setMinimumWidth(280);
    field_->setText(sheet_.initialName());
    field_->selectAll();
    layout->addWidget(field_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("library.playlist.nameSheet.cancel"));
    // Without auto-default, focusing Cancel cannot make it the default button, so Return keeps
    // going to confirm.
    cancel->setAutoDefault(false);
    buttons->addWidget(cancel);
    confirm_->setObjectName(QStringLiteral("library.playlist.nameSheet.confirm"));
    // Return in the field reaches the dialog, which clicks the default button only while it is
    // enabled: a blank name is never submitted.
    confirm_->setDefault(true);
    buttons->addWidget(confirm_);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, &PlaylistNameSheet::commit);
    connect(field_, &QLineEdit::textChanged, this, &PlaylistNameSheet::refreshConfirm);
    // Runs once for the initial name, so an empty or blank initial name starts with confirm
    // disabled.
    refreshConfirm();
    field_->setFocus();
}

QString PlaylistNameSheet::name() const
{
    return field_->text();
}

void PlaylistNameSheet::commit()
{
    // commit() is public and can be called with the button disabled, so blankness is checked again
    // here. For example, "   " returns without closing, and " Road Trip " is told as "Road Trip".
    const QString trimmed = field_->text().trimmed();
    if (trimmed.isEmpty())
        return;
    // Emitted before accept(), so receivers get the name while the sheet is still open.
    Q_EMIT committed(trimmed);
    accept();
}

void PlaylistNameSheet::refreshConfirm()
{
    // Uses the same trimmed test as commit(), so the button state and commit() always agree.
    confirm_->setEnabled(!field_->text().trimmed().isEmpty());
}

} // namespace Tavlen
