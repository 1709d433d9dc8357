// Where a failure reported by a library browser model came from: connecting to the source, or
// loading something after the connect.
#pragma once

namespace LibraryBrowser {

enum class FailurePhase { connect, browse };

} // namespace LibraryBrowser
