// The API commands a server lists in "/api-docs/commands.json", exactly as written there. Empty
// before a list is known and after every failed fetch.
#pragma once

#include "Support/CancellationToken.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace MusicAssistantKit {

class MAHTTPTransport;

struct MAServerCommands {
    QSet<QString> names;

    // The server's error code for a command it does not know.
    static constexpr qint64 unsupportedCommandCode = 12;

    // The largest list read: a few hundred commands with their signatures take well under one
    // MiB.
    static constexpr qsizetype maxListBytes = 4 * 1024 * 1024;

    static MAServerCommands empty() { return {}; }

    bool contains(const QString& command) const { return names.contains(command); }
    void remove(const QString& command) { names.remove(command); }
    bool isEmpty() const { return names.isEmpty(); }

    // The list's address under a server's base address.
    static std::optional<QUrl> url(const QUrl& base);
    // Fetches the list and reads it off the calling thread; empty when it cannot be had. Never
    // throws but CancelledError when `cancel` fires.
    static QCoro::Task<MAServerCommands> probe(MAHTTPTransport& transport, QUrl base,
                                               std::chrono::nanoseconds timeout,
                                               Support::CancellationToken cancel = {});
    // A JSON array of objects; each string "command" is one name. Anything else, and a list over
    // maxListBytes, gives empty.
    static MAServerCommands parse(const QByteArray& bytes);

    friend bool operator==(const MAServerCommands&, const MAServerCommands&) = default;
};

size_t qHash(const MAServerCommands& commands, size_t seed = 0);

} // namespace MusicAssistantKit
