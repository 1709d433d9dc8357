// What the output picker shows, as plain functions of the output selection and the picker
// model's values: the button's title and symbol, and the popover's rows (the "This Mac" header
// and row, the speakers, the groups and the hint) with each row's checked, enabled, leader and
// tooltip states.
#pragma once

#include "LibraryBrowser/OutputSelection.h"
#include "MusicBackendKit/OutputDevice.h"

#include <QList>
#include <QString>

#include <optional>

namespace Tavlen::OutputPickerRules {

// The device's name in `devices`; else This Mac's name for its id, else "Speaker".
QString name(const MusicBackendKit::OutputDevice::ID& id, const QList<MusicBackendKit::OutputDevice>& devices);
QString buttonTitle(const LibraryBrowser::OutputSelection& selection,
                    const QList<MusicBackendKit::OutputDevice>& devices);
// "hifispeaker" alone, "hifispeaker.2" with members.
QString buttonSymbol(const LibraryBrowser::OutputSelection& selection);

struct Row {
    enum class Kind { header, device, group, hint };
    Kind kind = Kind::header;
    QString text;                   // header and hint texts; device and group names
    MusicBackendKit::OutputDevice::ID id;
    bool checked = false;           // device: selected; group: the leader
    bool checkEnabled = false;      // device: the checkbox
    bool onlyEnabled = false;       // device: "Only"; group: the row's button
    bool showsLeader = false;       // device: the "leader" mark
    QString tooltip;                // device: the leader's tooltip
    bool spaced = false;            // 4 points above (the later headers and the hint)

    QString identifier() const;     // "library.output." + id for devices and groups

    friend bool operator==(const Row&, const Row&) = default;
};

QList<Row> rows(const LibraryBrowser::OutputSelection& selection, const QList<MusicBackendKit::OutputDevice>& speakers,
                const QList<MusicBackendKit::OutputDevice>& groups, const std::optional<QString>& hint);

} // namespace Tavlen::OutputPickerRules
