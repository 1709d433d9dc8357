/*
 * Builds the output picker's texts and rows as plain functions of the OutputSelection and the
 * device lists. Device and group rows take their checked and enabled states from the selection.
 * Headers are translated in the OutputPickerView context and passed through PlatformWords. name()
 * looks an id up in the given devices, falling back to This Mac's name and then "Speaker". rows()
 * keeps a fixed order: the This Mac header and row, then speakers and groups each under a spaced
 * header only when that list is non-empty, then the hint last.
 */
#include "OutputPickerRules.h"
#include "Support/PlatformWords.h"

#include <QCoreApplication>

namespace Tavlen::OutputPickerRules {

using LibraryBrowser::OutputSelection;
using MusicBackendKit::OutputDevice;

namespace {

QString outputPickerText(const char* text)
{
    return QCoreApplication::translate("OutputPickerView", text);
}

Row outputPickerDeviceRow(const OutputDevice& device, const OutputSelection& selection)
{
    Row row;
    row.kind = Row::Kind::device;
    row.text = device.name;
    row.id = device.id;
    row.checked = selection.all().contains(device.id);
    // A device's checkbox is usable only when the device is available and it is either already
    // selected (so it can be unchecked) or OutputSelection::canAdd accepts it; an unavailable
    // device disables both the checkbox and "Only".
    row.checkEnabled = device.isAvailable && (row.checked || OutputSelection::canAdd(device, selection));
    row.onlyEnabled = device.isAvailable;
    const bool isLeader = selection.leader == device.id;
    // The leader mark shows only when the selection has members besides the leader; a leader on
    // its own gets the tooltip but no mark.
    row.showsLeader = isLeader && !selection.members.isEmpty();
    if (isLeader)
        row.tooltip = outputPickerText("Transport and now-playing follow this output");
    return row;
}

Row outputPickerHeader(const char* text, bool spaced)
{
    Row row;
    row.kind = Row::Kind::header;
    row.text = Support::PlatformWords::apply(outputPickerText(text));
    row.spaced = spaced;
    return row;
}

} // namespace

QString name(const OutputDevice::ID& id, const QList<OutputDevice>& devices)
{
    for (const OutputDevice& device : devices) {
        if (device.id == id)
            return device.name;
    }
    // An id missing from the devices still gets a name: This Mac's name for This Mac's id, else
    // the translated "Speaker", e.g. for a selected speaker that is no longer in the list.
    if (id == OutputDevice::thisMacID())
        return OutputDevice::thisMac().name;
    return outputPickerText("Speaker");
}

QString buttonTitle(const OutputSelection& selection, const QList<OutputDevice>& devices)
{
    return selection.label([&devices](const OutputDevice::ID& id) { return name(id, devices); });
}

QString buttonSymbol(const OutputSelection& selection)
{
    return selection.members.isEmpty() ? QStringLiteral("hifispeaker") : QStringLiteral("hifispeaker.2");
}

QString Row::identifier() const
{
    if (kind != Kind::device && kind != Kind::group)
        return {};
    // Headers and hints get an empty identifier; devices and groups get "library.output." followed
    // by the id's raw value.
    return QStringLiteral("library.output.") + id.rawValue;
}

QList<Row> rows(const OutputSelection& selection, const QList<OutputDevice>& speakers, const QList<OutputDevice>& groups,
                const std::optional<QString>& hint)
{
    QList<Row> result;
    // The first header has no space above it; the later headers and the hint are marked spaced.
    result.append(outputPickerHeader("This Mac", false));
    result.append(outputPickerDeviceRow(OutputDevice::thisMac(), selection));
    if (!speakers.isEmpty()) {
        result.append(outputPickerHeader("Speakers", true));
        for (const OutputDevice& speaker : speakers)
            result.append(outputPickerDeviceRow(speaker, selection));
    }
    if (!groups.isEmpty()) {
        result.append(outputPickerHeader("Groups", true));
        for (const OutputDevice& group : groups) {
            Row row;
            row.kind = Row::Kind::group;
            row.text = group.name;
            row.id = group.id;
            // Groups have no checkbox: a group counts as checked only when it is the selection's
            // leader, and its button is enabled by availability alone.
            row.checked = selection.leader == group.id;
            row.onlyEnabled = group.isAvailable;
            result.append(row);
        }
    }
    if (hint) {
        Row row;
        row.kind = Row::Kind::hint;
        row.text = *hint;
        row.spaced = true;
        result.append(row);
    }
    return result;
}

} // namespace Tavlen::OutputPickerRules
