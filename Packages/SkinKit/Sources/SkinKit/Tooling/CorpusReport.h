// Judging a corpus run: the summary of its records with the quality gate, and the markdown
// report that renders a summary. Pure functions over values, callable from any thread.
//
// The gate passes when no classic skin crashed, timed out or ran over memory, and at least 95%
// of a seeded sample of the distinct skins rendered a complete main window.
#pragma once

#include "SkinKit/Tooling/CorpusSummary.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>
#include <cstdint>

namespace SkinKit {

struct CorpusRecord;

class CorpusReport {
public:
    // Builds the summary of a run's records (in file order). `sample` and `seed` draw the
    // sample section; `environment` and `crashLogs` pass through unchanged.
    static CorpusSummary summarize(const QList<CorpusRecord>& records,
                                   const QMap<QString, QString>& environment, qint64 sample,
                                   std::uint64_t seed, qint64 crashLogs);

    // Nearest rank of ascending values at p percent: r = ceil(p / 100 × n) clamped to 1…n;
    // 0 without values.
    static double percentile(const QList<double>& sortedValues, double p);

    // "Missing balance.bmp" → "missing balance"; anything mentioning viscolor → "viscolor".
    static QString classKeyForWarning(const QString& warning);
    // "Unreadable archive…" → "unreadableArchive", "No classic skin bitmaps…" → "noBitmaps".
    static QString classKeyForError(const QString& error);

    // Seconds between the earliest and the latest `t` of the records; 0 with fewer than two.
    static double wall(const QList<CorpusRecord>& records);

    // The name a summary shows: the MD5 of an NSFW skin, otherwise its name (or file name, or
    // MD5) with every "|" escaped for a markdown table.
    static QString displayName(const CorpusRecord& record);

    // Class key → known-issue reference. Built once, on first use.
    static const QMap<QString, QString>& knownIssues();

    // The markdown report of a summary, ending with the line feed of its last table row.
    static QString markdown(const CorpusSummary& summary);
};

} // namespace SkinKit
