// The short message the application shows for a moment when something went wrong or was left
// out: a line, an optional second line and the instant it was shown. It stays active for three
// seconds. Pure values; usable on any thread.
#pragma once

#include <QString>
#include <chrono>
#include <optional>

namespace AudioCore {

struct LocalImport;
struct PlaybackFailure;

struct StatusNotice {
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds duration{3};

    QString text;
    std::optional<QString> detail;
    Clock::time_point shownAt;

    bool operator==(const StatusNotice&) const = default;

    Clock::time_point expiresAt() const { return shownAt + duration; }
    // True before expiresAt(), false at it and after.
    bool isActive(Clock::time_point instant) const { return instant < expiresAt(); }

    // "Skipped 2 of 3 files" / "Skipped 1 file"; nothing when no file was skipped. The detail
    // names each skipped file with its reason, "cover.jpg: not an audio file, notes.txt: not an
    // audio file"; of more than three, the first three and "and 4 more: see the log (journalctl)".
    // Only characters the skins' bitmap font has join them: the marquee shows the detail too.
    static std::optional<StatusNotice> skipped(const LocalImport& result, Clock::time_point shownAt);
    // "Could not load <name>", the reason (the skin error's description) as detail.
    static StatusNotice skinFailed(const QString& name, const QString& reason, Clock::time_point shownAt);
    // "<name> is partial: <first warning>", on the one line the main window's marquee shows: a skin
    // that loaded with parts missing or drawn short.
    static StatusNotice skinPartial(const QString& name, const QString& firstWarning, Clock::time_point shownAt);
    static StatusNotice playbackFailed(const PlaybackFailure& failure, Clock::time_point shownAt);
};

} // namespace AudioCore
