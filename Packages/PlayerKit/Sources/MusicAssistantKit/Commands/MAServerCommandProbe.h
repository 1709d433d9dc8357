// What the Music Assistant backend knows of the connected server's commands: the list fetched
// after each connection (cached per server build, by identity "<server id>|<version>"), whether
// a command is supported, and the turning of an unsupported-command refusal (code 12) into the
// contract's not-supported error. The backend owns one and forwards to it.
#pragma once

#include "MusicAssistantKit/Commands/MAServerCommands.h"
#include "MusicAssistantKit/MAJSON.h"
#include "MusicAssistantKit/MARequest.h"

#include "Support/CancellationToken.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>

#include <exception>
#include <functional>
#include <memory>

namespace MusicAssistantKit {

class MAHTTPTransport;
class MusicAssistantClient;

class MAServerCommandProbe : public QObject {
    Q_OBJECT
public:
    // The backend's current client, null while there is none.
    using ClientGetter = std::function<MusicAssistantClient*()>;
    // The backend's general error mapping.
    using ErrorMapping = std::function<std::exception_ptr(std::exception_ptr)>;

    static constexpr std::chrono::seconds fetchTimeout{10};

    MAServerCommandProbe(MAHTTPTransport& http, ClientGetter client, ErrorMapping map,
                         QObject* parent = nullptr);
    ~MAServerCommandProbe() override;

    const MAServerCommands& commands() const { return serverCommands_; }
    // False for every name while a fetch runs: wait with awaitCommandProbe() first.
    bool supports(const QString& command) const { return serverCommands_.contains(command); }
    const QHash<QString, MAServerCommands>& probedCommands() const { return probedCommands_; }

    // Returns once the fetch started last has finished (at once when there is none);
    // CancelledError when `cancel` fires first (the fetch goes on for the others).
    QCoro::Task<void> awaitCommandProbe(Support::CancellationToken cancel = {});
    // Starts learning the list of the server just connected; returns at once. A list cached
    // under `identity` is used without fetching.
    void startCommandProbe(const QUrl& base, const QString& identity);
    // The error to throw for a failed call of `command`: not-supported for code 12 (the command
    // is dropped from every list), else the general mapping's.
    std::exception_ptr noteUnsupported(std::exception_ptr error, const QString& command);
    // Sends one request through the current client with its own timeout rules; CancelledError
    // when `cancel` fires (before anything is sent when it already has).
    QCoro::Task<MAJSON> perform(MARequest request, Support::CancellationToken cancel = {});
    // The backend's disconnect: cancels the fetch (its request is aborted); the current list
    // empties, the cache stays.
    void reset();

private:
    struct Fetch;

    QCoro::Task<void> runFetch(std::shared_ptr<Fetch> fetch, QUrl base, QString identity);
    void cancelFetch();

    MAHTTPTransport& http_;
    ClientGetter client_;
    ErrorMapping map_;
    MAServerCommands serverCommands_;
    std::shared_ptr<Fetch> commandProbe_;
    QHash<QString, MAServerCommands> probedCommands_;
};

} // namespace MusicAssistantKit
