// The test behind the settings' test button. It answers three questions in order and stops at
// the first "no": does a Music Assistant server of a supported schema answer at this address, is
// it the server this configuration was verified against, and does it accept the token? It works
// the way the backend connects later: an HTTP probe of "/info", then a real WebSocket connection
// through the protocol client that authenticates and is closed again at once.
//
//   probe ──► schema ──► identity ──► token ──► connect ──► disconnect ──► connected(info)
//     │          │           │          │          │
//     └──────────┴───────────┴──────────┴──────────┴──► failed(failure)
//
// Cancellation is never a failure: a cancelled `cancel`, or a CancelledError from the probe,
// from loadStored or from connect, ends the run with no outcome. Nothing here logs; a run holds
// nothing after it returns, so one test object serves any number of runs.
#pragma once

#include "MusicAssistantKit/Models/MAServerInfo.h"
#include "MusicAssistantKit/MusicAssistantToken.h"
#include "MusicAssistantKit/Settings/MusicAssistantConnectionFailure.h"

#include "Support/CancellationToken.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace Support {
class Sleeper;
}

namespace MusicAssistantKit {

class MAHTTPTransport;
class MAWebSocketTransportFactory;

class MusicAssistantConnectionTest {
public:
    // connected(info), the probe's server information, or failed(failure).
    class Outcome {
    public:
        static Outcome connected(MAServerInfo info) { return Outcome(std::move(info)); }
        static Outcome failed(MusicAssistantConnectionFailure failure) { return Outcome(std::move(failure)); }

        bool isConnected() const { return std::holds_alternative<MAServerInfo>(value_); }
        // Present when connected.
        const MAServerInfo* info() const { return std::get_if<MAServerInfo>(&value_); }
        // Present when failed.
        const MusicAssistantConnectionFailure* failure() const { return std::get_if<MusicAssistantConnectionFailure>(&value_); }

        friend bool operator==(const Outcome&, const Outcome&) = default;

    private:
        explicit Outcome(std::variant<MAServerInfo, MusicAssistantConnectionFailure> value) : value_(std::move(value)) {}
        std::variant<MAServerInfo, MusicAssistantConnectionFailure> value_;
    };

    // Reads the token stored for the configuration (on KeychainQueue in the application); none
    // when nothing is stored. Called at most once per run and never kept.
    using LoadStored = std::function<QCoro::Task<std::optional<MusicAssistantToken>>()>;

    // The probe's timeout.
    static constexpr std::chrono::seconds probeTimeout{5};

    // `clock` must outlive every run.
    MusicAssistantConnectionTest(std::shared_ptr<MAHTTPTransport> http, std::shared_ptr<MAWebSocketTransportFactory> transports,
                                 Support::Sleeper& clock);

    // Tests `baseURL` (already accepted by the address rules). `knownServerID`: the id the
    // configuration was verified against; `typedToken`: a token typed and not saved, used instead
    // of the stored one. None when cancelled.
    QCoro::Task<std::optional<Outcome>> run(QUrl baseURL, std::optional<QString> knownServerID,
                                            std::optional<MusicAssistantToken> typedToken, LoadStored loadStored,
                                            Support::CancellationToken cancel = {}) const;

    // The failure for an error of the protocol client (MusicAssistantError decides; any other
    // error is unreachable) and the found server's name. Never given a CancelledError.
    static MusicAssistantConnectionFailure failure(std::exception_ptr error, const std::optional<QString>& found);
    // The same for errors of the probe, where unreachable at https with the port written out as
    // 8095 becomes httpsOnMusicAssistantPort.
    static MusicAssistantConnectionFailure failure(std::exception_ptr error, const std::optional<QString>& found,
                                                   const QUrl& baseURL);

private:
    std::shared_ptr<MAHTTPTransport> http_;
    std::shared_ptr<MAWebSocketTransportFactory> transports_;
    Support::Sleeper& clock_;
};

size_t qHash(const MusicAssistantConnectionTest::Outcome& outcome, size_t seed = 0);

} // namespace MusicAssistantKit
