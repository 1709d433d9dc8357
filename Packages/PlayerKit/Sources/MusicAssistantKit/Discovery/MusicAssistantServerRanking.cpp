/*
 * Carries the ranking rules that the header states: ranks verified servers for an SSID, turns
 * probe outcomes into a decision, words the reason and library label, and tests addresses for the
 * VPN. candidates() feeds the selector, which calls decide() after every probe; reason() and
 * libraryLabel() feed the controller. Every function works only on its arguments and on constant
 * texts.
 */
#include "MusicAssistantKit/Discovery/MusicAssistantServerRanking.h"

#include "MusicAssistantKit/Settings/MusicAssistantAddressInput.h"

#include "Support/ControlCharacters.h"
#include "Support/HashCombine.h"

namespace MusicAssistantKit::MusicAssistantServerRanking {

namespace {

// Trimmed and in normalisation form C, for comparing.
QString rankingComparable(const QString& text)
{
    // Both sides of each SSID comparison pass through this, so whitespace around a name and
    // composed or decomposed accents do not matter.
    return text.trimmed().normalized(QString::NormalizationForm_C);
}

// A decimal integer from 0 to 255, an optional leading sign accepted.
bool rankingIsOctet(const QString& part, int& value)
{
    // Examples: "+7" gives 7, "-0" gives 0, "-1" is refused, "256" is refused at the third digit,
    // and "" or a lone sign is refused.
    qsizetype index = 0;
    bool negative = false;
    if (!part.isEmpty() && (part[0] == u'+' || part[0] == u'-')) {
        negative = part[0] == u'-';
        index = 1;
    }
    if (index >= part.size())
        return false;
    int result = 0;
    for (; index < part.size(); ++index) {
        const QChar c = part[index];
        if (c < u'0' || c > u'9')
            return false;
        result = result * 10 + (c.unicode() - u'0');
        // Checked after every digit, which also keeps long digit runs from overflowing int.
        if (result > 255)
            return false;
    }
    if (negative && result != 0)
        return false;
    value = result;
    return true;
}

} // namespace

size_t qHash(const Basis& basis, size_t seed)
{
    // Hashes the same fields that the defaulted equality compares, so equal values hash alike.
    return Support::hashFields(seed, int(basis.kind), basis.ssid);
}

size_t qHash(const Candidate& candidate, size_t seed)
{
    return Support::hashFields(seed, candidate.server, candidate.basis);
}

size_t qHash(const Decision& decision, size_t seed)
{
    return Support::hashFields(seed, int(decision.kind), decision.candidate);
}

const QString& noneReachableText()
{
    // A function-local static is built once on first use, and C++ makes that initialization
    // thread-safe.
    static const QString text = QStringLiteral("No Music Assistant server reachable");
    return text;
}

const QString& noVerifiedServerText()
{
    static const QString text = QStringLiteral("No Music Assistant server tested yet");
    return text;
}

const QString& checkingText()
{
    static const QString text = QStringLiteral("Finding a server\u2026");
    return text;
}

const QString& notCheckedText()
{
    static const QString text = QStringLiteral("Not checked yet");
    return text;
}

QList<Candidate> candidates(const QList<MusicAssistantServerConfiguration>& list, const std::optional<QString>& ssid)
{
    // A blank or whitespace-only SSID takes the list-order path; the basis records the trimmed
    // SSID, not its normalised form.
    const QString trimmed = ssid ? ssid->trimmed() : QString();
    QList<Candidate> onNetwork;
    QList<Candidate> byOrder;
    if (trimmed.isEmpty()) {
        for (const MusicAssistantServerConfiguration& server : list) {
            // Unverified servers are never candidates on either path.
            if (server.isVerified())
                byOrder.append({server, Basis::listOrder()});
        }
        return byOrder;
    }
    const QString wanted = rankingComparable(trimmed);
    for (const MusicAssistantServerConfiguration& server : list) {
        if (!server.isVerified())
            continue;
        bool matches = false;
        for (const QString& network : server.networks) {
            // For example, with SSID " Home ", a verified A listing "Home" ranks first with basis
            // network "Home", then a verified B with no networks by list order, and an unverified
            // C is left out.
            if (rankingComparable(network) == wanted) {
                matches = true;
                break;
            }
        }
        if (matches)
            onNetwork.append({server, Basis::network(trimmed)});
        else
            byOrder.append({server, Basis::listOrder()});
    }
    // Each group keeps its servers in list order.
    return onNetwork + byOrder;
}

Decision decide(const QList<Candidate>& candidates, const QHash<QUuid, Outcome>& outcomes)
{
    if (candidates.isEmpty())
        return Decision::none();
    // With candidates [A, B] and outcomes {B: reachable} the result is undecided because A has
    // none yet; with {A: timedOut, B: reachable} B is chosen.
    for (const Candidate& candidate : candidates) {
        const auto found = outcomes.constFind(candidate.server.id);
        if (found == outcomes.constEnd())
            return Decision::undecided();
        if (*found == Outcome::reachable)
            return Decision::chosen(candidate);
    }
    // Reached only when every candidate has a failure outcome.
    return Decision::none();
}

QString reason(const Candidate& candidate)
{
    // Shown on one line in Settings: the server's name and the network's are each a field.
    QString text = Support::shownOnOneLine(candidate.server.displayName());
    // The network basis wins over the VPN check, so a VPN server matched by SSID still reads "on
    // network".
    if (candidate.basis.kind == Basis::Kind::network)
        text += QStringLiteral(" \u2014 on network ") + Support::shownOnOneLine(candidate.basis.ssid);
    else if (isTailscale(candidate.server.address.baseURL))
        text += QStringLiteral(" \u2014 via Tailscale");
    else
        text += QStringLiteral(" \u2014 first reachable");
    return text;
}

std::optional<QString> reason(const Decision& decision, bool hasCandidates)
{
    switch (decision.kind) {
    case Decision::Kind::chosen:
        return reason(*decision.candidate);
    case Decision::Kind::undecided:
        return std::nullopt;
    case Decision::Kind::none:
        // "none" with candidates means all failed; without them there was no verified server.
        return hasCandidates ? noneReachableText() : noVerifiedServerText();
    }
    return std::nullopt;
}

std::optional<QString> libraryLabel(const std::optional<MusicAssistantServerConfiguration>& server,
                                    qsizetype serverCount)
{
    // One configured server, or a generic name, gives no label.
    if (!server || serverCount < 2 || MusicAssistantServerConfiguration::isGenericName(server->name))
        return std::nullopt;
    return server->name.trimmed();
}

bool isTailscale(const QUrl& url)
{
    // 1.–2.
    QString host = url.host();
    // A URL without a host is never counted.
    if (host.isEmpty())
        return false;
    host = host.toLower();
    // Strips the brackets of a bracketed IPv6 literal so the prefix test below sees the bare
    // address.
    if (host.size() >= 2 && host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    // 3.
    const QString& suffix = MusicAssistantAddressInput::tailnetSuffix();
    if (host.endsWith(suffix) || host.endsWith(suffix + u'.'))
        return true;
    // 4.
    if (host.startsWith(QStringLiteral("fd7a:115c:a1e0:")))
        return true;
    // 5.–6.
    const QStringList parts = host.split(u'.', Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return false;
    int octets[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (!rankingIsOctet(parts[i], octets[i]))
            return false;
    }
    return octets[0] == 100 && octets[1] >= 64 && octets[1] <= 127;
}

} // namespace MusicAssistantKit::MusicAssistantServerRanking
