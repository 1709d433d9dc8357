/*
 * Keeps at most one sheet in step with the model's isAddingRadio flag. addingChanged opens or
 * closes the sheet, and the sheet's finished signal clears the flag. closeSheet closes the sheet
 * after cutting that signal.
 */
#include "AddRadioSheetPresenter.h"

#include "AddRadioSheet.h"
#include "LibraryBrowser/LibraryBrowserModel.h"

#include <QWidget>

namespace Tavlen {

using LibraryBrowser::LibraryBrowserModel;

AddRadioSheetPresenter::AddRadioSheetPresenter(QWidget& window) : QObject(&window), window_(window) {}

void AddRadioSheetPresenter::setLibrary(std::shared_ptr<LibraryBrowserModel> library)
{
    if (library == library_)
        return;
    disconnect(connection_);
    // closeSheet cuts the sheet's signals first, so its finished handler cannot act; the old
    // model's flag is cleared directly on the next line instead.
    closeSheet();
    if (library_)
        library_->setAddingRadio(false);
    library_ = std::move(library);
    if (library_)
        connection_ = connect(library_.get(), &LibraryBrowserModel::isAddingRadioChanged, this,
                              &AddRadioSheetPresenter::addingChanged);
    addingChanged();
}

void AddRadioSheetPresenter::addingChanged()
{
    if (!library_ || !library_->isAddingRadio()) {
        closeSheet();
        return;
    }
    // A repeated signal while the flag stays set opens no second sheet.
    if (sheet_)
        return;
    auto* sheet = new AddRadioSheet(library_, &window_);
    sheet_ = sheet;
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        // A stale sheet that finishes after a newer one replaced it must not clear the flag.
        if (sheet_ != sheet)
            return;
        sheet_ = nullptr;
        if (library_)
            library_->setAddingRadio(false);
    });
    sheet->open();
}

void AddRadioSheetPresenter::closeSheet()
{
    AddRadioSheet* sheet = sheet_;
    // Cleared before reject, so anything that reacts to the close finds no sheet.
    sheet_ = nullptr;
    if (!sheet)
        return;
    disconnect(sheet, nullptr, this, nullptr);
    sheet->reject();
}

} // namespace Tavlen
