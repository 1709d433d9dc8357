/*
 * Builds the add-radio dialog and runs one add at a time. refresh decides whether "Add" is enabled
 * from adding_ and the typed address. add sets adding_ and hands copies of the fields to the
 * static runAdd coroutine, which awaits the model and reports back through finishAdd. done marks
 * the sheet closed, so a result that arrives afterwards leaves it untouched even while the object
 * still exists.
 */
#include "AddRadioSheet.h"

#include "Widgets/DialogFit.h"
#include "Widgets/LibraryStyle.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "MusicBackendKit/RadioURLInput.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Tavlen {

using LibraryBrowser::LibraryBrowserModel;

AddRadioSheet::AddRadioSheet(std::shared_ptr<LibraryBrowserModel> library, QWidget* parent)
    : QDialog(parent), library_(std::move(library)), url_(new QLineEdit(this)), name_(new QLineEdit(this)),
      errorLabel_(new QLabel(this)), add_(new QPushButton(tr("Add"), this))
{
    setObjectName(QStringLiteral("library.radio.addSheet"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Add Radio URL…"));
    setFixedWidth(fixedWidth);
    DialogFit::fitTitle(*this);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    url_->setObjectName(QStringLiteral("library.radio.add.url"));
    url_->setPlaceholderText(QStringLiteral("https://"));
    url_->setAccessibleName(tr("Stream URL"));
    form->addRow(tr("Stream URL"), url_);
    name_->setObjectName(QStringLiteral("library.radio.add.name"));
    name_->setPlaceholderText(tr("Optional"));
    name_->setAccessibleName(tr("Name"));
    form->addRow(tr("Name"), name_);
    layout->addLayout(form);

    errorLabel_->setObjectName(QStringLiteral("library.radio.add.error"));
    // Plain text, so a failure message is shown as given and never read as markup.
    errorLabel_->setTextFormat(Qt::PlainText);
    errorLabel_->setWordWrap(true);
    errorLabel_->setFont(LibraryStyle::caption());
    QPalette red = errorLabel_->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    errorLabel_->setPalette(red);
    errorLabel_->hide();
    layout->addWidget(errorLabel_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("library.radio.add.cancel"));
    // Cancel never becomes the default button, even when focused, so Return keeps going to Add.
    cancel->setAutoDefault(false);
    buttons->addWidget(cancel);
    add_->setObjectName(QStringLiteral("library.radio.add.confirm"));
    // Return reaches the dialog, which clicks the default button only while it is enabled.
    add_->setDefault(true);
    buttons->addWidget(add_);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add_, &QPushButton::clicked, this, &AddRadioSheet::add);
    connect(url_, &QLineEdit::textChanged, this, &AddRadioSheet::refresh);
    // Runs once here so that Add starts disabled for the empty address field.
    refresh();
    url_->setFocus();
}

void AddRadioSheet::add()
{
    // Guards calls that bypass the button, such as a direct add() while an add is already in
    // flight.
    if (!add_->isEnabled() || !library_)
        return;
    // Setting adding_ before refresh disables Add, so a second click or Return cannot start a
    // parallel add.
    adding_ = true;
    refresh();
    // The task is not kept: the coroutine carries on by itself and reaches the sheet only through
    // the QPointer.
    [[maybe_unused]] QCoro::Task<void> task = runAdd(library_, QPointer<AddRadioSheet>(this), url_->text(), name_->text());
}

void AddRadioSheet::done(int result)
{
    // Set before the base call, for Cancel, Escape and accept alike. The object may outlive the
    // close until its deletion runs, so a running add checks this flag rather than the QPointer
    // alone.
    closed_ = true;
    QDialog::done(result);
}

QCoro::Task<void> AddRadioSheet::runAdd(std::shared_ptr<LibraryBrowserModel> library, QPointer<AddRadioSheet> sheet,
                                        QString url, QString name)
{
    // The model's shared pointer was copied into the coroutine, so the model stays alive through
    // the whole await even if the sheet and the presenter drop it.
    auto adding = library->addRadio(std::move(url), std::move(name));
    const std::optional<QString> error = co_await std::move(adding);
    // A sheet closed meanwhile is left alone; the model it was started on still learns the result.
    const bool open = sheet && !sheet->closed_;
    if (open)
        sheet->finishAdd(error);
    if (error)
        co_return;
    library->setSection(LibraryBrowser::LibrarySection::radio);
    // Checked again after setSection, so a sheet closed or deleted during that call is not
    // accepted.
    if (open && sheet && !sheet->closed_)
        sheet->accept();
}

void AddRadioSheet::finishAdd(std::optional<QString> error)
{
    error_ = std::move(error);
    adding_ = false;
    // A success passes nullopt, which blanks and hides the label; a failure replaces any earlier
    // message.
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value());
    refresh();
}

void AddRadioSheet::refresh()
{
    // The name is left out here, so an empty or odd Name never disables Add.
    add_->setEnabled(!adding_ && MusicBackendKit::RadioURLInput::parse(url_->text(), QString()).has_value());
}

} // namespace Tavlen
