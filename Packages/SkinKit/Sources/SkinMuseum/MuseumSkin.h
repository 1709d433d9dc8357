// One skin as the Winamp Skin Museum lists it. The same JSON form is read from the rows of the
// service's replies and written to (and read from) the result cache's files. A skin is usable
// only when its MD5 is exact lower-case hex and all three addresses are https (isAcceptable).
#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace SkinMuseum {

struct MuseumSkin {
    QString md5;
    QString filename;
    QUrl screenshotURL;
    QUrl downloadURL;
    QUrl museumURL;
    std::optional<bool> nsfw;

    // The skin's identity.
    const QString& id() const { return md5; }

    // True exactly for 32 bytes of "0"–"9" and "a"–"f".
    static bool isValidMD5(const QString& text);

    // A valid MD5 and the https scheme (any case) on all three addresses.
    bool isAcceptable() const;

    // The file name without its extension and without a trailing museum tag "_[S<digits>]".
    QString displayName() const;

    // Reads "md5", "filename", "nsfw", "screenshot_url", "download_url", "museum_url" in that order;
    // every key but "nsfw" is required, "nsfw" is a bool, null or missing. Nothing on any fault.
    static std::optional<MuseumSkin> fromJson(const QJsonObject& object);
    // The six keys; no "nsfw" when it is unknown. Addresses fully encoded.
    QJsonObject toJson() const;

    friend bool operator==(const MuseumSkin&, const MuseumSkin&) = default;
};

size_t qHash(const MuseumSkin& skin, size_t seed = 0);

// Whether `text` is a valid URL field: not empty and valid under QUrl's strict parsing.
std::optional<QUrl> museumURLFromText(const QString& text);

} // namespace SkinMuseum
