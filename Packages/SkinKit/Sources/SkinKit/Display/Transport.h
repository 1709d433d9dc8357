// The play state as the whole skinned user interface sees it.
#pragma once

namespace SkinKit {

enum class Transport { stopped, loading, playing, paused };

} // namespace SkinKit
