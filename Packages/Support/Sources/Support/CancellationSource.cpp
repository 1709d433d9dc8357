#include "Support/CancellationSource.h"

namespace Support {

CancellationSource::CancellationSource(const CancellationToken& parent)
{
    // The callback keeps its own handle on the shared stop state, so moving this source is safe.
    parentLink_ = parent.onCancel([source = source_]() mutable { source.request_stop(); });
}

} // namespace Support
