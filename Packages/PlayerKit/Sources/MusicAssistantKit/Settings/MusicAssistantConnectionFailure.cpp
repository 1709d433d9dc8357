/*
 * Builds connection failures through named constructors that each set the kind and at most one
 * payload. It then turns a failure into the settings' sentence, a hash and a log name. message()
 * picks the sentence by kind. The hash covers the kind, problem and text, the same fields the
 * defaulted equality compares. The log form prints only the kind's name.
 */
#include "MusicAssistantKit/Settings/MusicAssistantConnectionFailure.h"

#include "Support/HashCombine.h"
#include "Support/PlatformWords.h"

#include <QDebug>

namespace MusicAssistantKit {

MusicAssistantConnectionFailure MusicAssistantConnectionFailure::invalidAddress(MusicAssistantAddressInput::Problem problem)
{
    MusicAssistantConnectionFailure failure(Kind::invalidAddress);
    // Only this constructor sets problem_; every other kind leaves it empty.
    failure.problem_ = problem;
    return failure;
}

MusicAssistantConnectionFailure MusicAssistantConnectionFailure::unreachable(QString text)
{
    MusicAssistantConnectionFailure failure(Kind::unreachable);
    failure.text_ = std::move(text);
    return failure;
}

MusicAssistantConnectionFailure MusicAssistantConnectionFailure::serverMismatch(std::optional<QString> foundName)
{
    MusicAssistantConnectionFailure failure(Kind::serverMismatch);
    // The found name is kept in text_, the same field the free texts use, so foundName() and
    // text() read one value.
    failure.text_ = std::move(foundName);
    return failure;
}

MusicAssistantConnectionFailure MusicAssistantConnectionFailure::needsToken(std::optional<QString> foundName)
{
    MusicAssistantConnectionFailure failure(Kind::needsToken);
    failure.text_ = std::move(foundName);
    return failure;
}

MusicAssistantConnectionFailure MusicAssistantConnectionFailure::schema(QString text)
{
    MusicAssistantConnectionFailure failure(Kind::schema);
    failure.text_ = std::move(text);
    return failure;
}

MusicAssistantConnectionFailure MusicAssistantConnectionFailure::keychain(QString text)
{
    MusicAssistantConnectionFailure failure(Kind::keychain);
    failure.text_ = std::move(text);
    return failure;
}

QString MusicAssistantConnectionFailure::message() const
{
    switch (kind_) {
    case Kind::invalidAddress:
        // value_or covers a failure whose problem is empty. Through the constructors an
        // invalidAddress always carries a problem, so the fallback to Problem::invalid is only a
        // default.
        return MusicAssistantAddressInput::message(problem_.value_or(MusicAssistantAddressInput::Problem::invalid));
    case Kind::unreachable:
    case Kind::schema:
    case Kind::keychain:
        // These three kinds show their text as given; an empty optional gives an empty sentence.
        return text_.value_or(QString());
    case Kind::serverMismatch:
        // With a found name the sentence quotes it: found "Kitchen" gives "A different server
        // answered (Kitchen). Its token was not sent." Without a name, the bracketed part is
        // dropped.
        if (text_)
            return QStringLiteral("A different server answered (") + *text_ + QStringLiteral("). Its token was not sent.");
        return QStringLiteral("A different server answered. Its token was not sent.");
    case Kind::needsToken:
        if (text_)
            return QStringLiteral("Found ") + *text_ + QStringLiteral(". Enter a token.");
        return QStringLiteral("Found a Music Assistant server. Enter a token.");
    case Kind::blockedByATS:
        return Support::PlatformWords::apply(QStringLiteral(
            "macOS blocks this connection. Use https; plain http works only on the local network or Tailscale."));
    // The tailnet suffix comes from the address rules, so this sentence names the same domain
    // those rules accept.
    case Kind::httpsOnMusicAssistantPort:
        return QStringLiteral("Can't reach Music Assistant over https on port 8095. Music Assistant serves plain "
                              "http on 8095: use http:// for a local or ")
               + MusicAssistantAddressInput::tailnetSuffix()
               + QStringLiteral(" address, or https without a port if you use tailscale serve.");
    case Kind::tokenRejected:
        return QStringLiteral("Music Assistant rejected this token.");
    }
    return QString();
}

size_t qHash(const MusicAssistantConnectionFailure& failure, size_t seed)
{
    // The problem enum is carried over as an optional int, keeping absent distinct from present,
    // so all three fields that == compares feed the hash.
    const std::optional<int> problem =
        failure.problem() ? std::optional<int>(static_cast<int>(*failure.problem())) : std::nullopt;
    return Support::hashFields(seed, static_cast<int>(failure.kind()), problem, failure.text());
}

QDebug operator<<(QDebug debug, const MusicAssistantConnectionFailure& failure)
{
    // The array is indexed by the kind's integer value, so the names must follow the Kind
    // enumerators in declaration order. A new kind needs its name at the same position here.
    static const char* const names[] = {"invalidAddress", "unreachable", "serverMismatch", "needsToken", "schema",
                                        "keychain", "blockedByATS", "httpsOnMusicAssistantPort", "tokenRejected"};
    // The saver restores the stream's quoting and spacing on return, so noquote and nospace do not
    // leak into the caller's output.
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << names[static_cast<int>(failure.kind())];
    return debug;
}

} // namespace MusicAssistantKit
