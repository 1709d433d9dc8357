// The rules of choosing the configured Music Assistant server to use: which verified servers are
// candidates and in which order (those tied to the current Wi-Fi network first, then the rest in
// the user's order), how the probe outcomes gathered so far become a decision (a better-ranked
// candidate that has not answered holds the decision back), the texts that explain the choice,
// the library window's label, and whether an address is one of the Tailscale VPN.
//
// Texts are compared trimmed (QString::trimmed: Unicode white space and line breaks) and in
// normalisation form C, case-sensitive: 'Home' and 'home' differ, 'Café' composed and decomposed
// do not. Pure functions without state, safe on any thread.
#pragma once

#include "MusicAssistantKit/Settings/MusicAssistantServerConfiguration.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace MusicAssistantKit::MusicAssistantServerRanking {

// Why a candidate stands where it stands.
struct Basis {
    enum class Kind { network, listOrder };
    Kind kind = Kind::listOrder;
    QString ssid; // network: the SSID as matched, trimmed; empty for listOrder

    static Basis network(QString ssid) { return {Kind::network, std::move(ssid)}; }
    static Basis listOrder() { return {Kind::listOrder, {}}; }

    friend bool operator==(const Basis&, const Basis&) = default;
};

struct Candidate {
    MusicAssistantServerConfiguration server;
    Basis basis;

    friend bool operator==(const Candidate&, const Candidate&) = default;
};

// What one probe of one candidate found.
enum class Outcome {
    reachable,         // the stored server id answered, with a schema range this program speaks
    unreachable,       // any failure of the request
    timedOut,          // no answer within the probe time limit
    mismatch,          // another server id answered (or the configuration stores none)
    schemaUnsupported, // the right server, a schema range that does not overlap ours
};

struct Decision {
    enum class Kind { chosen, undecided, none };
    Kind kind = Kind::undecided;
    std::optional<Candidate> candidate; // present for chosen

    static Decision chosen(Candidate candidate) { return {Kind::chosen, std::move(candidate)}; }
    static Decision undecided() { return {Kind::undecided, std::nullopt}; }
    static Decision none() { return {Kind::none, std::nullopt}; }

    friend bool operator==(const Decision&, const Decision&) = default;
};

inline size_t qHash(Outcome outcome, size_t seed = 0)
{
    return ::qHash(int(outcome), seed);
}
size_t qHash(const Basis& basis, size_t seed = 0);
size_t qHash(const Candidate& candidate, size_t seed = 0);
size_t qHash(const Decision& decision, size_t seed = 0);

// "No Music Assistant server reachable"
const QString& noneReachableText();
// "No Music Assistant server tested yet"
const QString& noVerifiedServerText();
// "Finding a server…"
const QString& checkingText();
// "Not checked yet"
const QString& notCheckedText();

// The verified servers, those with one of their networks equal to the SSID first (basis
// network), then the others in list order (basis listOrder). An SSID that is none or blank
// ranks every verified server by list order.
QList<Candidate> candidates(const QList<MusicAssistantServerConfiguration>& list, const std::optional<QString>& ssid);

// chosen(the first candidate in rank order that is reachable, once every better-ranked one has
// a failure outcome); undecided while a better-ranked one has no outcome; none when there are
// no candidates or all failed. Outcomes of ids that are not candidates are ignored.
Decision decide(const QList<Candidate>& candidates, const QHash<QUuid, Outcome>& outcomes);

// "<display name> — on network <ssid>", " — via Tailscale" or " — first reachable".
QString reason(const Candidate& candidate);
// The chosen candidate's reason; none for undecided; for none the one of the two texts that
// fits whether there were candidates.
std::optional<QString> reason(const Decision& decision, bool hasCandidates);

// The trimmed name of the server in use, unless there is none, fewer than two servers are
// configured or the name is generic.
std::optional<QString> libraryLabel(const std::optional<MusicAssistantServerConfiguration>& server,
                                    qsizetype serverCount);

// Whether the URL's host is a device name of the VPN's domain (a final dot allowed), an
// address of its IPv6 range fd7a:115c:a1e0::/48 or of its IPv4 range 100.64.0.0/10.
bool isTailscale(const QUrl& url);

} // namespace MusicAssistantKit::MusicAssistantServerRanking
