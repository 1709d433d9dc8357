// Addresses under a server's base address: the base's path with one trailing "/" dropped and a
// fixed suffix appended, the query removed; scheme, host, port, user information and fragment
// kept. Absent when the base is no valid URL.
#pragma once

#include <QStringView>
#include <QUrl>

#include <optional>

namespace MusicAssistantKit::MABaseURL {

std::optional<QUrl> endpoint(const QUrl& base, QStringView suffix);

} // namespace MusicAssistantKit::MABaseURL
