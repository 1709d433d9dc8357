/*
 * Builds a throwaway home under a QTemporaryDir, along with an environment that points a launched
 * player at it. The constructor creates every folder the accessors name except the player's own
 * config and data folders. It also writes user-dirs.dirs so the desktop's music folder resolves to
 * <home>/Music. All paths derive from root_, so they stay valid only while the object lives.
 */
#include "EndToEndUser.h"

#include <QDir>
#include <QFile>

namespace TavlenEndToEnd {

namespace {

QString endToEndUserMake(const QString& path)
{
    QDir().mkpath(path);
    return path;
}

} // namespace

// QTemporaryDir replaces the XXXXXX suffix with a unique name, so concurrent tests get separate
// roots.
EndToEndUser::EndToEndUser() : root_(QDir::tempPath() + QStringLiteral("/tavlen-e2e-XXXXXX"))
{
    endToEndUserMake(skinsFolder());
    endToEndUserMake(musicFolder());
    endToEndUserMake(filesFolder());
    for (const char* folder : {".config", ".local/share", ".cache"})
        endToEndUserMake(home() + QLatin1Char('/') + QLatin1String(folder));
    const QString runtime = endToEndUserMake(runtimeFolder());
    // Owner-only access (mode 0700), as an XDG_RUNTIME_DIR is expected to have.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Where the desktop's music folder is, as a new user's desktop writes it.
    QFile userDirs(home() + QStringLiteral("/.config/user-dirs.dirs"));
    // A failed open is ignored, and the file is then simply absent.
    if (userDirs.open(QIODevice::WriteOnly))
        userDirs.write("XDG_MUSIC_DIR=\"$HOME/Music\"\n");
}

QString EndToEndUser::home() const
{
    return root_.path() + QStringLiteral("/home");
}

QString EndToEndUser::skinsFolder() const
{
    return home() + QStringLiteral("/Tavlen/Skins");
}

QString EndToEndUser::musicFolder() const
{
    return home() + QStringLiteral("/Music");
}

QString EndToEndUser::configFolder() const
{
    return home() + QStringLiteral("/.config/co.quorbel.tavlen");
}

QString EndToEndUser::dataFolder() const
{
    return home() + QStringLiteral("/.local/share/co.quorbel.tavlen");
}

QString EndToEndUser::filesFolder() const
{
    return home() + QStringLiteral("/Files");
}

QString EndToEndUser::runtimeFolder() const
{
    return root_.path() + QStringLiteral("/runtime");
}

QProcessEnvironment EndToEndUser::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The Wayland and scaling variables are removed so the player runs on X11 at scale 1, which
    // matches the fixtures' window coordinates.
    for (const char* name : {"WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                             "QT_AUTO_SCREEN_SCALE_FACTOR"})
        environment.remove(QLatin1String(name));
    return environment;
}

} // namespace TavlenEndToEnd
