// Runs the skin engine over a corpus: a folder of thousands of skin archives.
//
// A run lists the archives (CorpusListing; reused from "listing.json" on resume), keeps the first
// archive of each content, optionally draws a seeded sample (CorpusSample), and hands each
// selected archive to the `process` hook. Every event is appended to "results.jsonl" in the
// output folder as one JSON line, written with one write() and synced with fsync() before the
// run goes on, so the file tells how far the run got even when the process dies.
//
// Resume: a run started again on the same output folder skips every archive with a result,
// records every archive that was started but has no result as "crashed" (the earlier process
// died on it) and never retries it.
//
// Watchdog: a detached thread, "corpus-watchdog", polls every `pollInterval` while an archive is
// current. When the archive has been current longer than `timeout`, or the footprint's `current`
// exceeds `maxMemoryMiB`, the watchdog writes that archive's result itself ("timeout" or
// "memory") and calls `abort` with 124 or 125; the live abort ends the process at once.
//
// Per archive, `current` moves like this; whoever clears it writes the archive's one result:
//
//     empty ──(run: start record written)──▶ held ──(run: outcome back)──────▶ empty, result
//                                              └───(watchdog: over time/memory)─▶ empty, aborted
//
// Threads: run(), `process`, the progress callback and the footprint calls of the run happen on
// the caller's thread; the watchdog polls, calls `footprint` (with the lock held) and `abort`
// (without it). One mutex guards `current`, `finished`, `aborted` and every write to the results
// file; it is never held while processing, sleeping, reporting progress or aborting. The watchdog
// shares the run's state through a shared pointer, so nothing dangles when run() returns before
// the watchdog's last poll.
#pragma once

#include "SkinKit/Tooling/CorpusClock.h"
#include "SkinKit/Tooling/CorpusOutcome.h"
#include "SkinKit/Tooling/CorpusRecord.h"
#include "SkinKit/Tooling/ProcessFootprint.h"

#include <QHash>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace SkinKit {

struct CorpusFile;

class CorpusRunner {
public:
    struct Config {
        double timeout = 10;                 // seconds one archive may stay current
        qint64 maxMemoryMiB = 4096;          // limit on the footprint's `current`
        std::optional<qint64> sample;        // number of distinct archives to draw
        std::uint64_t seed = 1;              // seed of the draw
        bool resume = false;                 // continue the run recorded in the output folder
        std::optional<QString> manifest;     // museum manifest (JSON lines) decorating results
        double pollInterval = 0.25;          // the watchdog's period, seconds
    };

    struct Hooks {
        // Processes one archive (its path) and classifies it; never throws. The run's thread.
        std::function<CorpusOutcome(const QString& archivePath)> process;
        // The process's footprint in MiB; called from both threads, also at once.
        std::function<ProcessFootprint()> footprint;
        // Ends the run with an exit status; the watchdog thread, without the lock.
        std::function<void(int status)> abort;

        // processSkin, ProcessFootprint::mebibytes, and _exit(status): the run's thread is
        // mid-work, so no destructor and no exit handler may run.
        static Hooks live();
    };

    struct Totals {
        qint64 files = 0;     // listing entries, duplicates included
        qint64 unique = 0;    // archives selected for processing
        qint64 attempted = 0; // results this run wrote through the process hook
        bool aborted = false; // the watchdog took the archive in hand

        bool operator==(const Totals&) const = default;
    };

    // A manifest line's museum page address and NSFW flag, kept by lower-cased MD5.
    struct ManifestEntry {
        QString url;
        bool nsfw = false;

        bool operator==(const ManifestEntry&) const = default;
    };
    using Manifest = QHash<QString, ManifestEntry>;

    using Progress = std::function<void(const QString& line)>;

    // The Skin Museum's skin pages: the address of one skin is this followed by its MD5.
    static constexpr QLatin1String museumSkinPageBase {"https://skins.webamp.org/skin/"};

    CorpusRunner(QString corpus, QString out, Config config, Hooks hooks, Progress progress,
                 std::shared_ptr<CorpusClock> clock = CorpusClock::system());
    ~CorpusRunner();
    CorpusRunner(const CorpusRunner&) = delete;
    CorpusRunner& operator=(const CorpusRunner&) = delete;

    // Runs to completion, or until the watchdog takes an archive. Throws CorpusRunError only
    // before any archive is processed; a second call throws as well.
    Totals run();

    // The output folder plus "results.jsonl".
    QString resultsPath() const;

    // "[done/total] ok x% partial x% failed x% modern x%", each share of `done` with one decimal.
    static QString progressLine(qint64 done, qint64 total, const QHash<QString, qint64>& tally);

    // The last path component without its extension: "classic/Foo Bar.wsz" → "Foo Bar".
    static QString skinName(const QString& path);

    // Every decodable line of a results file, in file order; nothing when it cannot be read.
    static QList<CorpusRecord> readRecords(const QString& path);

    // The manifest's entries by lower-cased MD5; empty when the file cannot be read.
    static Manifest readManifest(const QString& path);

    // Adds the museum page (and the NSFW flag, when the manifest knows the skin) to a result.
    static CorpusRecord decorate(CorpusRecord record, const Manifest& manifest);

    // Opens, parses and renders one archive with the skin engine and classifies it.
    static CorpusOutcome processSkin(const QString& archivePath);

    // The ten main-window sprites that decide `mainWindowComplete`, in the order checked.
    static const QStringList& requiredSprites();

private:
    struct State;
    static void watch(std::shared_ptr<State> state);
    QList<CorpusFile> listing() const;

    std::shared_ptr<State> state_;
};

} // namespace SkinKit
