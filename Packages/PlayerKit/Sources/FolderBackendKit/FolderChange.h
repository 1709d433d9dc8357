// What a folder watcher tells its owner about one delivered batch of file-system events:
// something changed, or the kernel's event queue overflowed and events were lost, so the owner
// cannot trust an incremental look and should read everything again.
#pragma once

namespace FolderBackendKit {

enum class FolderChange {
    changed,
    overflowed,
};

} // namespace FolderBackendKit
