// The MPRIS 2 interface org.mpris.MediaPlayer2 on /org/mpris/MediaPlayer2: who the player is.
// DesktopEntry names the installed desktop file (co.quorbel.tavlen.desktop), from which the
// desktop takes the player's icon and name. Raise is handed to MprisNowPlayingCenter, whose owner
// brings the player's windows back; Tavlen does not quit on request and offers no track list,
// URI schemes or types.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>

namespace AudioCore {

class MprisNowPlayingCenter;

class MprisRootAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    explicit MprisRootAdaptor(MprisNowPlayingCenter* center);

    bool canQuit() const { return false; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Tavlen"); }
    QString desktopEntry() const { return QStringLiteral("co.quorbel.tavlen"); }
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public Q_SLOTS:
    void Raise();
    void Quit() {}

private:
    MprisNowPlayingCenter* center_;
};

} // namespace AudioCore
