// The check of a typed radio stream address before it is handed to a source's addRadio.
#pragma once

#include <QString>

#include <optional>

namespace MusicBackendKit::RadioURLInput {

struct Accepted {
    QString url;   // the trimmed address exactly as typed
    QString name;  // the trimmed name, or the address's host when the name is blank

    friend bool operator==(const Accepted&, const Accepted&) = default;
};

// Accepts an http or https address (scheme in any case) with a host, after trimming white space
// and line breaks. Nothing for anything else; never throws. Plain http is accepted for any host:
// the address is streamed by the source, not by this program.
std::optional<Accepted> parse(const QString& address, const QString& name);

} // namespace MusicBackendKit::RadioURLInput
