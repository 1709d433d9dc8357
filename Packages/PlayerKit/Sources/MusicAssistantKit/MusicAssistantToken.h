// One Music Assistant server's access token. Its text is reached only through rawValue(), which
// the authentication request sends; every text form of the token reads
// "MusicAssistantToken(redacted)", so it never lands in a log or a description.
#pragma once

#include <QString>

class QDebug;

namespace MusicAssistantKit {

class MusicAssistantToken {
public:
    // The token exactly as handed in; neither trimmed nor checked.
    explicit MusicAssistantToken(QString rawValue) : rawValue_(std::move(rawValue)) {}

    const QString& rawValue() const { return rawValue_; }
    QString description() const;

    friend bool operator==(const MusicAssistantToken&, const MusicAssistantToken&) = default;

private:
    QString rawValue_;
};

size_t qHash(const MusicAssistantToken& token, size_t seed = 0);
QDebug operator<<(QDebug debug, const MusicAssistantToken& token);

} // namespace MusicAssistantKit
