// The playlist window's rows as the HTML playlist lists them. Main thread.
#pragma once

#include "SkinKit/Display/PlaylistHTML.h"

#include <QList>

namespace Tavlen {

class PlaylistPort {
public:
    virtual ~PlaylistPort() = default;

    // The rows shown now (the local queue or a remote queue), in order.
    virtual QList<SkinKit::PlaylistHTML::Entry> htmlEntries() const = 0;
};

} // namespace Tavlen
