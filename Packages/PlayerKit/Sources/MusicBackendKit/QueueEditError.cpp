/*
 * Maps the single queue-edit refusal kind to its user-facing text.
 */
#include "MusicBackendKit/QueueEditError.h"

namespace MusicBackendKit {

QString QueueEditError::description() const
{
    switch (kind_) {
    case Kind::buffered: return QStringLiteral("Track already buffered");
    }
    return {};
}

} // namespace MusicBackendKit
