// A new user of the player for one end-to-end test: a temporary home with its own config, data,
// cache and music folders and a runtime folder of mode 0700 (where the single-instance socket
// lives), so each test meets the first launch and reaches no other test's instance. A restart in
// the same test reuses the folders. The fixture skins go into the default skins folder
// (<home>/Tavlen/Skins) before the first launch, so the welcome view never turns to the museum.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace TavlenEndToEnd {

class EndToEndUser {
public:
    EndToEndUser();

    QString home() const;
    QString skinsFolder() const;  // <home>/Tavlen/Skins
    QString musicFolder() const;  // <home>/Music
    QString configFolder() const; // the player's own settings folder below XDG_CONFIG_HOME
    QString dataFolder() const;   // the player's own data folder below XDG_DATA_HOME
    QString filesFolder() const;  // <home>/Files: loose files a test opens
    QString runtimeFolder() const; // XDG_RUNTIME_DIR: the single-instance lock and socket

    // The process environment of a player launched by this user: the caller's display, session
    // bus and sound server with this user's folders, and the X11 platform.
    QProcessEnvironment environment() const;

private:
    QTemporaryDir root_;
};

} // namespace TavlenEndToEnd
