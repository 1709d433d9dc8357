// The sheet in which the user adds a radio station by its stream address: "Stream URL" (prompt
// "https://"), "Name" (prompt "Optional"), the last failure in red, "Cancel" (Escape) and "Add"
// (Return). "Add" is enabled while no add is in flight and the typed address passes
// RadioURLInput::parse with an empty name.
//
// Adding starts an unkept task awaiting the browser model's addRadio with both fields as typed.
// The task holds the model by its own shared pointer and reaches the sheet through a QPointer:
// a sheet closed meanwhile ("Cancel" during the add) is never touched, while a successful add
// still switches the model it was started on to the radio section. Each presentation is a new
// sheet, so a reopened sheet is never touched by an older add.
//
// A window-modal dialog, shown with open(), deleted on close.
//
// Main thread.
#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QPointer>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace LibraryBrowser {
class LibraryBrowserModel;
}

namespace Tavlen {

class AddRadioSheet final : public QDialog {
    Q_OBJECT

public:
    explicit AddRadioSheet(std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library, QWidget* parent = nullptr);

    static constexpr int fixedWidth = 380;

    bool isAdding() const { return adding_; }
    // The failure shown; none when no attempt failed yet.
    std::optional<QString> error() const { return error_; }

    // Starts an add when "Add" is enabled.
    void add();

    void done(int result) override;

private:
    static QCoro::Task<void> runAdd(std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library,
                                    QPointer<AddRadioSheet> sheet, QString url, QString name);
    void finishAdd(std::optional<QString> error);
    void refresh();

    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library_;
    QLineEdit* url_;
    QLineEdit* name_;
    QLabel* errorLabel_;
    QPushButton* add_;
    std::optional<QString> error_;
    bool adding_ = false;
    bool closed_ = false;
};

} // namespace Tavlen
