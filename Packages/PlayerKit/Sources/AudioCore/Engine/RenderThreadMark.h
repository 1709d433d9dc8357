// Set on a thread while it runs the engine's render function, so a test can check that nothing
// there allocates.
#pragma once

namespace AudioCore {

inline thread_local bool insideRenderFunction = false;

} // namespace AudioCore
