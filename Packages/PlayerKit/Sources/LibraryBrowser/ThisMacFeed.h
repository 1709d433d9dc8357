// What This Mac plays: its own queue through the local engine, or a Music Assistant stream that
// a server sends it as a Sendspin player.
#pragma once

namespace LibraryBrowser {

enum class ThisMacFeed { local, musicAssistant };

} // namespace LibraryBrowser
