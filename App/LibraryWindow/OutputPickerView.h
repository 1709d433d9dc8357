// The library window's output control: a toolbar button titled by the output selection (the
// leader's name, " + " and the member count) with "hifispeaker" or "hifispeaker.2", and a popover
// listing This Mac, the speakers and the groups with checkboxes and "Only" buttons, and the
// picker's hint. Clicks ask OutputSelection for the new selection and its steps and hand them to
// the outputs' controller; checkboxes are then set back from the selection in force, so a click that
// yields no steps leaves the box as it was. Each show of the button and each opening of the
// popover starts an unkept refresh of the outputs.
//
// Main thread.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QToolButton>

namespace LibraryBrowser {
class OutputPickerModel;
}

namespace Tavlen {

class OutputsController;

class OutputPickerView final : public QToolButton {
    Q_OBJECT

public:
    OutputPickerView(OutputsController& outputs, LibraryBrowser::OutputPickerModel& picker, QWidget* parent = nullptr);
    ~OutputPickerView() override;

    // The open popover (objectName "library.output.popover"), or null.
    QFrame* popover() const { return popover_.data(); }
    void openPopover();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshButton();
    void schedulePopoverRebuild();
    void rebuildPopover();
    void toggle(const QString& id);
    void selectOnly(const QString& id);

    OutputsController& outputs_;
    LibraryBrowser::OutputPickerModel& picker_;
    QPointer<QFrame> popover_;
    bool rebuildPending_ = false;
};

} // namespace Tavlen
