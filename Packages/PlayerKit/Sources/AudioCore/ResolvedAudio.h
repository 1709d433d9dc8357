// What a track resolver hands the player: a complete local file, or a byte source that is still
// being filled while it plays.
#pragma once

#include <QString>
#include <memory>
#include <variant>

namespace AudioCore {

class ProgressiveByteSource;

struct ResolvedAudio {
    struct File {
        QString path;
        bool operator==(const File&) const = default;
    };
    struct Progressive {
        std::shared_ptr<ProgressiveByteSource> source;
        bool operator==(const Progressive&) const = default;
    };

    std::variant<File, Progressive> value;

    static ResolvedAudio file(QString path) { return {File{std::move(path)}}; }
    static ResolvedAudio progressive(std::shared_ptr<ProgressiveByteSource> source)
    {
        return {Progressive{std::move(source)}};
    }

    bool operator==(const ResolvedAudio&) const = default;
};

} // namespace AudioCore
