// Reads and writes the window layout record under one user-defaults key, as a data value holding
// compact UTF-8 JSON with sorted keys:
//
//     {"version":1,"windows":{"equalizer":{"left":583,"top":405},"main":{"left":583,"top":289}}}
//
// The value sits in a settings file a user can edit, so load() accepts only a complete record of
// version 1 and answers none for anything else; it never writes, so a damaged value stays until
// the next save replaces it. Used on the main thread by the docking coordinator.
#pragma once

#include "WindowDocking/WindowLayout.h"

#include "Support/Defaults.h"

#include <QString>

#include <optional>

namespace WindowDocking {

class WindowLayoutStore {
public:
    // "windowLayout".
    static QString defaultKey();

    WindowLayoutStore(Support::Defaults& defaults, QString key);

    // The stored record when there is a usable one: JSON, an object with "version" a whole
    // number equal to 1 and "windows" an object whose members named after window kinds are
    // objects with numbers "left" and "top". Members named otherwise are dropped; further
    // members are ignored. Anything else gives none.
    std::optional<WindowLayout> load() const;

    // Replaces the stored record. A record holding a non-finite position cannot be encoded:
    // nothing is written and the previous value stays.
    void save(const WindowLayout& layout) const;

private:
    Support::Defaults& defaults_;
    QString key_;
};

} // namespace WindowDocking
