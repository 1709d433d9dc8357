// Names the desktop's music folder for one test the way the desktop does: XDG_CONFIG_HOME points
// at a temporary folder whose user-dirs.dirs sets XDG_MUSIC_DIR, so that
// QStandardPaths::MusicLocation answers `folder`, whether or not it exists. The variable is put
// back when this goes. Main thread; nothing else may read the environment meanwhile.
#pragma once

#include "TestSupport/TemporaryFolder.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace TavlenTestSupport {

class DesktopMusicFolder {
public:
    explicit DesktopMusicFolder(const QString& folder)
    {
        if (qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
            previous_ = qgetenv("XDG_CONFIG_HOME");
        config_.write(QStringLiteral("user-dirs.dirs"),
                      QByteArrayLiteral("XDG_MUSIC_DIR=\"") + folder.toUtf8() + QByteArrayLiteral("\"\n"));
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    }

    ~DesktopMusicFolder()
    {
        if (previous_)
            qputenv("XDG_CONFIG_HOME", *previous_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    DesktopMusicFolder(const DesktopMusicFolder&) = delete;
    DesktopMusicFolder& operator=(const DesktopMusicFolder&) = delete;

private:
    TestSupport::TemporaryFolder config_;
    std::optional<QByteArray> previous_;
};

} // namespace TavlenTestSupport
