/*
 * Drives the output toolbar button and its popup. The button's text, accessible name and icon come
 * from OutputPickerRules over the outputs controller's selection and the picker model's devices,
 * and are refreshed when either changes. The popup is a Qt::Popup frame that deletes itself on
 * close and is held through a QPointer, so popover_ goes null by itself once it closes. While it
 * is open, selection, device and hint changes queue a single rebuild for the next event loop turn.
 * Popup rows come from OutputPickerRules::rows, and their clicks go through toggle() or
 * selectOnly(), which hand a new selection and its steps to the controller.
 */
#include "OutputPickerView.h"

#include "Widgets/LibraryStyle.h"
#include "LibraryWindowTasks.h"
#include "OutputPickerRules.h"
#include "Widgets/SymbolIcon.h"
#include "LibraryBrowser/OutputPickerModel.h"

#include "Controllers/OutputsController.h"
#include "Support/ControlCharacters.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace Tavlen {

using LibraryBrowser::OutputPickerModel;
using MusicBackendKit::OutputDevice;

OutputPickerView::OutputPickerView(OutputsController& outputs, OutputPickerModel& picker, QWidget* parent)
    : QToolButton(parent), outputs_(outputs), picker_(picker)
{
    setObjectName(QStringLiteral("library.output"));
    setToolTip(tr("Output"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The same button both opens and closes: with a popup open, a click closes it instead of
    // opening a second one.
    connect(this, &QToolButton::clicked, this, [this] {
        if (popover_)
            popover_->close();
        else
            openPopover();
    });
    connect(&outputs_, &OutputsController::outputSelectionChanged, this, [this] {
        refreshButton();
        schedulePopoverRebuild();
    });
    connect(&picker_, &OutputPickerModel::devicesChanged, this, [this] {
        refreshButton();
        schedulePopoverRebuild();
    });
    // A hint change affects only the popup rows, so unlike the other two signals it leaves the
    // button alone.
    connect(&picker_, &OutputPickerModel::hintChanged, this, &OutputPickerView::schedulePopoverRebuild);
    refreshButton();
}

OutputPickerView::~OutputPickerView()
{
    // An open popup is deleted here, while this view's members still exist; with none open, data()
    // is null and the delete does nothing.
    delete popover_.data();
}

void OutputPickerView::showEvent(QShowEvent* event)
{
    QToolButton::showEvent(event);
    // Only shows made by the application start a refresh, not spontaneous ones from the window
    // system; the task holds the controller through a QPointer.
    if (!event->spontaneous())
        LibraryWindowTasks::refreshOutputs(QPointer<OutputsController>(&outputs_));
}

void OutputPickerView::refreshButton()
{
    const auto& selection = outputs_.outputSelection();
    // Each speaker's name in its own field on the button; the accessible name keeps the names as sent.
    QList<OutputDevice> shownDevices = picker_.devices();
    for (OutputDevice& device : shownDevices)
        device.name = Support::shownOnOneLine(device.name);
    setText(OutputPickerRules::buttonTitle(selection, shownDevices));
    setAccessibleName(OutputPickerRules::buttonTitle(selection, picker_.devices()));
    const QString symbol = OutputPickerRules::buttonSymbol(selection);
    setIcon(SymbolIcon::icon(symbol));
    SymbolIcon::tag(*this, symbol);
}

void OutputPickerView::openPopover()
{
    // Opening while a popup is already open does nothing.
    if (popover_)
        return;
    auto* frame = new QFrame(this, Qt::Popup);
    frame->setObjectName(QStringLiteral("library.output.popover"));
    // Closing the popup, from the button or by a click outside it, deletes the frame, and popover_
    // then reads null; the button's click handler relies on this to choose between opening and
    // closing.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setMinimumWidth(240);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);
    popover_ = frame;
    // Rows are built before adjustSize so the frame fits them; the frame is then placed just below
    // the button's bottom-left corner in global coordinates.
    rebuildPopover();
    frame->adjustSize();
    frame->move(mapToGlobal(QPoint(0, height())));
    frame->show();
    LibraryWindowTasks::refreshOutputs(QPointer<OutputsController>(&outputs_));
}

void OutputPickerView::schedulePopoverRebuild()
{
    // On the next turn: the rows are rebuilt while a click in one of them may still be running.
    if (!popover_ || rebuildPending_)
        return;
    // rebuildPending_ merges several changes within one turn into a single rebuild; with no popup
    // open nothing is queued, because openPopover builds fresh rows anyway.
    rebuildPending_ = true;
    // The timer's context object is this, so the call is dropped if the view goes first;
    // rebuildPopover checks popover_ again because the popup may have closed in the meantime.
    QTimer::singleShot(0, this, [this] {
        rebuildPending_ = false;
        rebuildPopover();
    });
}

void OutputPickerView::rebuildPopover()
{
    if (!popover_)
        return;
    auto* layout = static_cast<QVBoxLayout*>(popover_->layout());
    // Old row widgets are hidden at once but deleted later, because a click handler of one of them
    // may still be running; spacing items are deleted directly.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const auto& selection = outputs_.outputSelection();
    // For example, no speakers, two groups and a hint give: the This Mac header and row, the
    // spaced "Groups" header, two group buttons, then the spaced hint.
    const auto rows = OutputPickerRules::rows(selection, picker_.speakers(), picker_.groups(), picker_.hint());
    for (const OutputPickerRules::Row& row : rows) {
        using Kind = OutputPickerRules::Row::Kind;
        if (row.spaced)
            layout->addSpacing(4);
        switch (row.kind) {
        case Kind::header:
        case Kind::hint: {
            auto* label = new QLabel(row.text, popover_);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(row.kind == Kind::hint);
            label->setObjectName(row.kind == Kind::hint ? QStringLiteral("library.output.hint")
                                                        : QStringLiteral("library.output.header"));
            LibraryStyle::makeSecondaryCaption(*label);
            layout->addWidget(label);
            break;
        }
        case Kind::device: {
            auto* line = new QWidget(popover_);
            line->setObjectName(row.identifier());
            line->setToolTip(row.tooltip);
            auto* h = new QHBoxLayout(line);
            h->setContentsMargins(0, 0, 0, 0);
            auto* box = new QCheckBox(Support::shownOnOneLine(row.text), line);
            box->setObjectName(QStringLiteral("library.output.check"));
            box->setChecked(row.checked);
            box->setEnabled(row.checkEnabled);
            box->setToolTip(row.tooltip);
            const QString id = row.id.rawValue;
            // The handler captures the id by value and the box through a QPointer, so it never
            // touches a box that has already been deleted.
            connect(box, &QCheckBox::clicked, this, [this, id, box = QPointer<QCheckBox>(box)] {
                toggle(id);
                // The selection in force decides the box, whatever the click did.
                if (box)
                    box->setChecked(outputs_.outputSelection().all().contains(OutputDevice::ID(id)));
            });
            h->addWidget(box);
            if (row.showsLeader) {
                auto* leader = new QLabel(tr("leader"), line);
                leader->setObjectName(QStringLiteral("library.output.leader"));
                leader->setFont(LibraryStyle::caption2());
                LibraryStyle::makeSecondary(*leader);
                h->addWidget(leader);
            }
            h->addSpacing(12);
            h->addStretch(1);
            auto* only = new QPushButton(tr("Only"), line);
            only->setObjectName(QStringLiteral("library.output.only"));
            only->setFlat(true);
            only->setFont(LibraryStyle::caption());
            only->setEnabled(row.onlyEnabled);
            // "Only" makes this device the whole selection through selectOnly().
            connect(only, &QPushButton::clicked, this, [this, id] { selectOnly(id); });
            h->addWidget(only);
            layout->addWidget(line);
            break;
        }
        case Kind::group: {
            auto* button = new QPushButton(Support::shownOnOneLine(row.text), popover_);
            button->setObjectName(row.identifier());
            button->setFlat(true);
            button->setEnabled(row.onlyEnabled);
            // The checkmark keeps its space when hidden: a transparent icon of the same size.
            if (row.checked) {
                button->setIcon(SymbolIcon::icon(QStringLiteral("checkmark")));
            } else {
                QPixmap clear(16, 16);
                clear.fill(Qt::transparent);
                button->setIcon(QIcon(clear));
            }
            // The tag and the checkmarkShown property record the checkmark symbol and whether it
            // is shown, whichever icon is actually set.
            SymbolIcon::tag(*button, QStringLiteral("checkmark"));
            button->setProperty("checkmarkShown", row.checked);
            const QString id = row.id.rawValue;
            connect(button, &QPushButton::clicked, this, [this, id] { selectOnly(id); });
            layout->addWidget(button);
            break;
        }
        }
    }
    // The frame is resized to the new rows, whose count may differ from the old ones.
    popover_->adjustSize();
}

void OutputPickerView::toggle(const QString& id)
{
    // toggling works out the new selection and the steps to reach it from the current selection
    // and the picker's devices; the controller applies both.
    auto change = outputs_.outputSelection().toggling(OutputDevice::ID(id), picker_.devices());
    outputs_.applyOutputSelection(std::move(change.selection), std::move(change.steps));
}

void OutputPickerView::selectOnly(const QString& id)
{
    // Unlike toggling, selectingOnly is given only the id and no device list.
    auto change = outputs_.outputSelection().selectingOnly(OutputDevice::ID(id));
    outputs_.applyOutputSelection(std::move(change.selection), std::move(change.steps));
}

} // namespace Tavlen
