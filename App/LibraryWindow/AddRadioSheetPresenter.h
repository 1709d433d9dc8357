// Presents the add-radio sheet over the library window while the active browser model's
// isAddingRadio is set (the toolbar's "Add Radio URL…" and the playlist window's add-URL command
// set it) and sets it back to false when the sheet closes by any means. Cleared from elsewhere,
// it closes the sheet. A source switch closes the old model's sheet without acting and clears the
// old model's flag; a new model that already asks for the sheet gets it.
//
// Main thread.
#pragma once

#include "AddRadioSheet.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace LibraryBrowser {
class LibraryBrowserModel;
}

namespace Tavlen {

class AddRadioSheetPresenter final : public QObject {
    Q_OBJECT

public:
    explicit AddRadioSheetPresenter(QWidget& window);

    void setLibrary(std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library);

    // The sheet shown now; null when none.
    AddRadioSheet* sheet() const { return sheet_; }

private:
    void addingChanged();
    void closeSheet();

    QWidget& window_;
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library_;
    QMetaObject::Connection connection_;
    QPointer<AddRadioSheet> sheet_;
};

} // namespace Tavlen
