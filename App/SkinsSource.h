// Which grid the Skins window shows when it next opens.
#pragma once

namespace Tavlen {

enum class SkinsSource { library, museum };

} // namespace Tavlen
