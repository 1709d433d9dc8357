// The active library as the player model uses it: favourite marks. Main thread.
#pragma once

#include "MusicBackendKit/MediaID.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace Tavlen {

class LibraryPort {
public:
    virtual ~LibraryPort() = default;

    // Marks or unmarks the item at once, sends the change to the source and keeps or rolls back
    // the mark; answers the error text of a refusal, or nothing on success. Never throws.
    virtual QCoro::Task<std::optional<QString>> setFavorite(MusicBackendKit::MediaID item, bool favorite) = 0;
};

} // namespace Tavlen
