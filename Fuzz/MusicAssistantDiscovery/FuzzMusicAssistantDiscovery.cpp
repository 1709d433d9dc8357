// Feeds what any device on the LAN may announce to the discovery rules: a host and a port as a
// service browser delivers them, and a TXT record. The input is UTF-8 text: the first line is the
// host, the second the port (decimal; anything else is no port), every further line a TXT entry
// "key=value" (a line without "=" is a key with an empty value).
//
// The rules must never throw, and every URL they give must be plain "http" with an explicit port
// in 1…65535, an empty path, and a host that MusicAssistantAddressInput::isLocalHost accepts; a
// host taken from the TXT record must be local too, and goes through baseURL as the browser
// would hand it on.
#include "MusicAssistantKit/Discovery/MusicAssistantDiscovery.h"
#include "MusicAssistantKit/Settings/MusicAssistantAddressInput.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <cstdlib>
#include <optional>

using namespace MusicAssistantKit;

namespace {

void discoveryFuzzRequire(bool condition)
{
    if (!condition)
        std::abort();
}

void discoveryFuzzCheckURL(const std::optional<QUrl>& url)
{
    if (!url)
        return;
    discoveryFuzzRequire(url->isValid());
    discoveryFuzzRequire(url->scheme() == u"http");
    discoveryFuzzRequire(url->port() >= 1 && url->port() <= 65535);
    discoveryFuzzRequire(url->path().isEmpty());
    discoveryFuzzRequire(!url->hasQuery() && !url->hasFragment() && url->userInfo().isEmpty());
    discoveryFuzzRequire(MusicAssistantAddressInput::isLocalHost(url->host()));
}

std::optional<QUrl> discoveryFuzzBaseURL(const MusicAssistantDiscoveredHost& host)
{
    try {
        return MusicAssistantDiscovery::baseURL(host);
    } catch (...) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = text.split(u'\n');

    std::optional<int> port;
    if (lines.size() > 1) {
        bool ok = false;
        const int value = lines[1].toInt(&ok);
        if (ok)
            port = value;
    }
    discoveryFuzzCheckURL(discoveryFuzzBaseURL({lines.value(0), port}));

    QHash<QString, QString> txt;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const qsizetype equals = lines[i].indexOf(u'=');
        if (equals < 0)
            txt.insert(lines[i], QString());
        else
            txt.insert(lines[i].left(equals), lines[i].mid(equals + 1));
    }
    std::optional<QString> fromTXT;
    try {
        fromTXT = MusicAssistantDiscovery::hostFromTXT(txt);
    } catch (...) {
        std::abort();
    }
    if (fromTXT) {
        discoveryFuzzRequire(!fromTXT->isEmpty());
        discoveryFuzzRequire(MusicAssistantAddressInput::isLocalHost(*fromTXT));
        discoveryFuzzCheckURL(discoveryFuzzBaseURL({*fromTXT, port}));
    }
    return 0;
}
