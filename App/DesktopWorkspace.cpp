/*
 * Hands URLs to the system's default handler through QDesktopServices and logs a track's title as
 * its file information.
 */
#include "DesktopWorkspace.h"

#include "PlaybackLog.h"

#include <QDesktopServices>

namespace Tavlen {

void DesktopWorkspace::openUrl(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

void DesktopWorkspace::showFileInfo(const AudioCore::TrackInfo& info)
{
    qCInfo(lcPlayback).noquote() << QStringLiteral("file info: %1").arg(info.title);
}

} // namespace Tavlen
