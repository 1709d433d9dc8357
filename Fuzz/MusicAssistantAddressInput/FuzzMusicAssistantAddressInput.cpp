// Feeds arbitrary text, as a user could type or paste it into the address field, to
// MusicAssistantAddressInput::parse. It must return a problem or a URL and never throw.
//
// Invariants of every URL it returns: scheme http or https; no user information, query or
// fragment; a non-empty lower-case host; no trailing "/" except a lone path "/" ('nas//'); plain
// http only where Support::PlainTransportRule::permits holds, so the transports reach it; and
// the address text parses back to the same URL (but for a lone "/" path, which the rules drop).
#include "MusicAssistantKit/Settings/MusicAssistantAddressInput.h"

#include "Support/PlainTransportRule.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <cstdlib>

using namespace MusicAssistantKit;

namespace {

void addressFuzzRequire(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    std::variant<QUrl, MusicAssistantAddressInput::Problem> result;
    try {
        result = MusicAssistantAddressInput::parse(text);
    } catch (...) {
        std::abort();
    }
    const QUrl* url = std::get_if<QUrl>(&result);
    if (!url)
        return 0;
    addressFuzzRequire(url->scheme() == u"http" || url->scheme() == u"https");
    addressFuzzRequire(url->userInfo().isEmpty());
    addressFuzzRequire(!url->hasQuery());
    addressFuzzRequire(!url->hasFragment());
    const QString host = url->host(QUrl::FullyEncoded);
    addressFuzzRequire(!host.isEmpty());
    addressFuzzRequire(host == host.toLower());
    addressFuzzRequire(Support::PlainTransportRule::permits(*url));
    addressFuzzRequire(url->path() == u"/" || !url->path().endsWith(u'/'));

    // A lone "/" path ('nas//') loses its slash when typed again, by the rules.
    if (url->path() == u"/")
        return 0;
    const auto again = MusicAssistantAddressInput::parse(MusicAssistantAddressInput::displayText(*url));
    const QUrl* reparsed = std::get_if<QUrl>(&again);
    addressFuzzRequire(reparsed && *reparsed == *url);
    return 0;
}
