// The summary of a corpus run and its markdown rendering.
#include "SkinKit/Tooling/CorpusReport.h"

#include "SkinKit/Tooling/CorpusDecimal.h"
#include "SkinKit/Tooling/CorpusListing.h"
#include "SkinKit/Tooling/CorpusRecord.h"
#include "SkinKit/Tooling/CorpusRunner.h"
#include "SkinKit/Tooling/CorpusSample.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <compare>
#include <numeric>

namespace SkinKit {

namespace {

// Caps on the rows of the Slowest table and on the examples listed per failure class.
constexpr qsizetype slowestLimit = 20;
constexpr qsizetype examplesLimit = 5;
// The sample's main-window-complete rate must reach this for the gate to pass.
constexpr double gateCompleteRate = 0.95;

bool hasStatus(const CorpusRecord& record, const char* status)
{
    // An absent status compares unequal, so a record without one matches no status.
    return record.status == QLatin1String(status);
}

bool isCrash(const CorpusRecord& record)
{
    // These three statuses count as crashes for the gate and get their own failure classes.
    return hasStatus(record, "crashed") || hasStatus(record, "timeout") || hasStatus(record, "memory");
}

bool isFinished(const CorpusRecord& record)
{
    // Only these statuses come from a real parse and render, so only they are timed and ranked as
    // slowest.
    return hasStatus(record, "ok") || hasStatus(record, "partial") || hasStatus(record, "failed")
        || hasStatus(record, "modern");
}

// IEEE total order, so that no value (a NaN included) can break a sort.
bool before(double a, double b)
{
    // std::strong_order puts -0 before +0, negative NaNs first and positive NaNs last, so
    // std::sort always gets a valid ordering.
    return std::strong_order(a, b) < 0;
}

bool scalarLess(const QString& a, const QString& b)
{
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

// A table cell stays one cell of one row: "|" and line breaks are written escaped.
QString escaped(QString text)
{
    // Examples: "a|b" becomes "a\|b" and a line feed becomes the two characters "\n", so a name
    // cannot open a new cell or row.
    return text.replace(QLatin1Char('|'), QLatin1String("\\|"))
        .replace(QLatin1Char('\r'), QLatin1String("\\r"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QChar(0x2028), QLatin1String("\\u2028"))
        .replace(QChar(0x2029), QLatin1String("\\u2029"));
}

double ratio(qint64 count, qint64 total)
{
    // A total of zero gives 0 rather than NaN: 3 of 4 is 0.75, and 0 of 0 is 0.
    return total == 0 ? 0.0 : double(count) / double(total);
}

QString percent(double fraction)
{
    return CorpusDecimal::fixed1(fraction * 100) + QLatin1Char('%');
}

CorpusSummary::Counts countsOf(const QList<CorpusRecord>& records)
{
    CorpusSummary::Counts counts;
    for (const CorpusRecord& record : records) {
        // Each bool adds 0 or 1, and an absent mainWindowComplete counts as false.
        counts.ok += hasStatus(record, "ok");
        counts.partial += hasStatus(record, "partial");
        counts.failed += hasStatus(record, "failed");
        counts.crashed += hasStatus(record, "crashed");
        counts.timeout += hasStatus(record, "timeout");
        counts.memory += hasStatus(record, "memory");
        counts.mainWindowComplete += record.mainWindowComplete.value_or(false);
    }
    return counts;
}

CorpusSummary::Example exampleOf(const CorpusRecord& record)
{
    // An absent md5 becomes empty text, while museumUrl stays optional.
    return {CorpusReport::displayName(record), record.md5.value_or(QString()), record.museumUrl};
}

QList<CorpusSummary::Example> examplesOf(const QList<const CorpusRecord*>& records, qsizetype limit)
{
    QList<CorpusSummary::Example> examples;
    for (qsizetype i = 0; i < records.size() && i < limit; ++i)
        examples.append(exampleOf(*records.at(i)));
    return examples;
}

// Results come in log order, so they are first re-sorted by listing path with the scan's key, so
// that a given seed draws the same skins however the log was ordered. A record without a path
// sorts with an empty key, which is first.
CorpusSummary::SampleSection sampleOf(const QList<CorpusRecord>& unique, qint64 requested,
                                      std::uint64_t seed)
{
    // The unique results in listing order (by path as the scan orders it), then the draw.
    std::vector<QList<uint>> keys;
    keys.reserve(size_t(unique.size()));
    for (const CorpusRecord& record : unique)
        keys.push_back(CorpusListing::orderKey(record.path.value_or(QString())));
    std::vector<size_t> order(size_t(unique.size()));
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::lexicographical_compare(keys[a].begin(), keys[a].end(), keys[b].begin(),
                                            keys[b].end());
    });
    QList<CorpusRecord> ordered;
    ordered.reserve(unique.size());
    for (const size_t index : order)
        ordered.append(unique.at(qsizetype(index)));

    // The draw is taken from all unique skins, modern ones included; the modern ones are then
    // dropped, so counts and rate cover only the sample's classic skins.
    const QList<CorpusRecord> drawn = CorpusSample::pick(ordered, requested, seed);
    QList<CorpusRecord> classic;
    for (const CorpusRecord& record : drawn)
        if (!hasStatus(record, "modern"))
            classic.append(record);

    CorpusSummary::SampleSection section;
    section.requested = requested;
    section.seed = seed;
    section.skins = drawn.size();
    section.classic = classic.size();
    section.counts = countsOf(classic);
    // With no classic skin in the sample the rate is 0, which fails the gate.
    section.completeRate = ratio(section.counts.mainWindowComplete, section.classic);
    return section;
}

CorpusSummary::Timing timingOf(const QList<CorpusRecord>& records,
                               const QList<const CorpusRecord*>& finished)
{
    QList<double> values;
    // Only finished records that carry ms are timed, so timing.count can be below the number
    // finished.
    for (const CorpusRecord* record : finished)
        if (record->ms)
            values.append(*record->ms);
    std::sort(values.begin(), values.end(), before);

    CorpusSummary::Timing timing;
    timing.count = values.size();
    timing.medianMs = CorpusReport::percentile(values, 50);
    timing.p95Ms = CorpusReport::percentile(values, 95);
    timing.p99Ms = CorpusReport::percentile(values, 99);
    // After the sort the last value is the largest one.
    timing.maxMs = values.isEmpty() ? 0 : values.last();
    timing.totalMs = std::accumulate(values.begin(), values.end(), 0.0);
    // Wall time and peak footprint use every record, start and end events included, not just the
    // finished ones.
    timing.wallSeconds = CorpusReport::wall(records);
    std::optional<qint64> peak;
    for (const CorpusRecord& record : records)
        if (record.footprintMiB && (!peak || *record.footprintMiB > *peak))
            peak = record.footprintMiB;
    timing.peakFootprintMiB = peak.value_or(0);
    return timing;
}

QList<CorpusSummary::Slow> slowestOf(QList<const CorpusRecord*> finished)
{
    // Descending by ms; a missing ms counts as 0, and stable_sort keeps log order among ties.
    std::stable_sort(finished.begin(), finished.end(), [](const CorpusRecord* a, const CorpusRecord* b) {
        return before(b->ms.value_or(0), a->ms.value_or(0));
    });
    QList<CorpusSummary::Slow> slowest;
    for (qsizetype i = 0; i < finished.size() && i < slowestLimit; ++i) {
        const CorpusRecord& record = *finished.at(i);
        slowest.append({CorpusReport::displayName(record), record.md5.value_or(QString()),
                        record.size.value_or(0), record.entries.value_or(0), record.ms.value_or(0),
                        record.status.value_or(QString())});
    }
    return slowest;
}

QList<CorpusSummary::FailureClass> failureClassesOf(const QList<CorpusRecord>& classic,
                                                    const QList<const CorpusRecord*>& modern)
{
    // QHash iteration order is not fixed, so keysInOrder keeps the order in which keys were first
    // met.
    QHash<QString, QList<const CorpusRecord*>> members;
    QStringList keysInOrder;
    for (const CorpusRecord& record : classic) {
        QStringList keys;
        for (const QString& warning : record.warnings.value_or(QStringList()))
            keys.append(CorpusReport::classKeyForWarning(warning));
        if (hasStatus(record, "failed") && record.error)
            keys.append(CorpusReport::classKeyForError(*record.error));
        if (isCrash(record))
            keys.append(*record.status);
        // A skin counts once per class: "Missing numbers.bmp" and "missing NUMBERS" both become
        // "missing numbers".
        keys.removeDuplicates();
        for (const QString& key : keys) {
            if (!members.contains(key))
                keysInOrder.append(key);
            // The stored pointers point into classic, which stays alive and unchanged for as long
            // as the classes are built.
            members[key].append(&record);
        }
    }

    QList<CorpusSummary::FailureClass> classes;
    const QMap<QString, QString>& issues = CorpusReport::knownIssues();
    for (const QString& key : keysInOrder) {
        const QList<const CorpusRecord*>& list = members.value(key);
        // Share is taken against all unique classic skins; a skin can be in several classes, so
        // the shares can add up to more than 100%.
        classes.append({key, list.size(), ratio(list.size(), classic.size()),
                        examplesOf(list, examplesLimit), issues.value(key)});
    }
    // Modern skins get one class with share 0 and the issue text "accepted", since they are left
    // out of the rates.
    if (!modern.isEmpty())
        classes.append({QStringLiteral("modern"), modern.size(), 0.0, examplesOf(modern, examplesLimit),
                        QStringLiteral("accepted")});
    // By count, descending, with ties broken by key in code-point order; keys are unique, so the
    // order is fully determined.
    std::stable_sort(classes.begin(), classes.end(),
                     [](const CorpusSummary::FailureClass& a, const CorpusSummary::FailureClass& b) {
                         if (a.count != b.count)
                             return a.count > b.count;
                         return scalarLess(a.key, b.key);
                     });
    return classes;
}

} // namespace

// Only "result" events count as files. Duplicates count toward files but not toward unique skins,
// and modern skins are unique but not classic. The rates, counts and crash list use classic skins
// only, timing uses the finished ones, and the sample draws from all unique skins.
CorpusSummary CorpusReport::summarize(const QList<CorpusRecord>& records,
                                      const QMap<QString, QString>& environment, qint64 sample,
                                      std::uint64_t seed, qint64 crashLogs)
{
    QList<CorpusRecord> unique;
    QList<CorpusRecord> classic;
    qint64 results = 0;
    for (const CorpusRecord& record : records) {
        if (record.event != QLatin1String("result"))
            continue;
        ++results;
        if (hasStatus(record, "duplicate"))
            continue;
        unique.append(record);
        if (!hasStatus(record, "modern"))
            classic.append(record);
    }
    // Pointers into unique, which is not changed after this point, so they stay valid.
    QList<const CorpusRecord*> finished;
    QList<const CorpusRecord*> modern;
    for (const CorpusRecord& record : unique) {
        if (isFinished(record))
            finished.append(&record);
        if (hasStatus(record, "modern"))
            modern.append(&record);
    }

    CorpusSummary summary;
    summary.environment = environment;
    summary.files = results;
    summary.unique = unique.size();
    summary.duplicates = summary.files - summary.unique;
    summary.classic = classic.size();
    summary.modern = summary.unique - summary.classic;
    summary.counts = countsOf(classic);
    summary.okRate = ratio(summary.counts.ok, summary.classic);
    summary.partialRate = ratio(summary.counts.partial, summary.classic);
    summary.failedRate = ratio(summary.counts.failed, summary.classic);
    summary.completeRate = ratio(summary.counts.mainWindowComplete, summary.classic);
    summary.timing = timingOf(records, finished);
    summary.slowest = slowestOf(finished);
    summary.failureClasses = failureClassesOf(classic, modern);
    for (const CorpusRecord& record : classic)
        if (isCrash(record))
            summary.crashed.append(exampleOf(record));
    summary.crashLogs = crashLogs;
    summary.sample = sampleOf(unique, sample, seed);

    // Example: no crashes and a sample with 38 of 40 classic skins complete gives 0.95, which
    // passes; 37 of 40 gives 0.925, which fails and names both figures.
    const qint64 crashes = summary.counts.crashed + summary.counts.timeout + summary.counts.memory;
    summary.gatePass = crashes == 0 && summary.sample.completeRate >= gateCompleteRate;
    summary.gate = summary.gatePass
        ? QStringLiteral("gate: PASS")
        : QStringLiteral("gate: FAIL (crashes=") + QString::number(crashes)
            + QStringLiteral(", sample complete=")
            + CorpusDecimal::fixed1(summary.sample.completeRate * 100) + QStringLiteral("% < 95%)");
    return summary;
}

// Nearest-rank percentile on values already sorted. With n = 10, p = 95 gives rank ceil(9.5) = 10,
// the last value, and p = 50 gives rank 5, index 4. The clamp turns p = 0 into rank 1, and a NaN
// rank picks the first value.
double CorpusReport::percentile(const QList<double>& sortedValues, double p)
{
    const qsizetype n = sortedValues.size();
    if (n == 0)
        return 0;
    const double rank = std::ceil(p / 100 * double(n));
    const qsizetype r = std::isnan(rank) ? 1 : qsizetype(std::clamp(rank, 1.0, double(n)));
    return sortedValues.at(r - 1);
}

QString CorpusReport::classKeyForWarning(const QString& warning)
{
    // Example: "Missing BALANCE.BMP" becomes "missing balance", which is a knownIssues key. Every
    // ".bmp" after the prefix is removed, not only a trailing one.
    const QString lower = warning.toLower();
    for (const QLatin1String prefix : {QLatin1String("missing "), QLatin1String("undecodable ")}) {
        if (lower.startsWith(prefix))
            return prefix + lower.mid(prefix.size()).remove(QLatin1String(".bmp"));
    }
    // Every warning that mentions viscolor, whatever its wording, goes into one class.
    if (lower.contains(QLatin1String("viscolor")))
        return QStringLiteral("viscolor");
    return lower;
}

QString CorpusReport::classKeyForError(const QString& error)
{
    // Only these two prefixes are folded; any other error message forms a class of its own, word
    // for word.
    if (error.startsWith(QLatin1String("Unreadable archive")))
        return QStringLiteral("unreadableArchive");
    if (error.startsWith(QLatin1String("No classic skin bitmaps")))
        return QStringLiteral("noBitmaps");
    return error;
}

double CorpusReport::wall(const QList<CorpusRecord>& records)
{
    // The span runs from the earliest to the latest t of any record; with no t at all it is 0.
    std::optional<double> earliest;
    std::optional<double> latest;
    for (const CorpusRecord& record : records) {
        if (!record.t)
            continue;
        if (!earliest || *record.t < *earliest)
            earliest = record.t;
        if (!latest || *record.t > *latest)
            latest = record.t;
    }
    return earliest ? *latest - *earliest : 0.0;
}

QString CorpusReport::displayName(const CorpusRecord& record)
{
    // A record marked nsfw shows only its md5, or "?" without one, and never its name or path.
    if (record.nsfw.value_or(false))
        return record.md5.value_or(QStringLiteral("?"));
    QString base;
    if (record.name)
        base = *record.name;
    else if (record.path)
        base = CorpusRunner::skinName(*record.path);
    else
        base = record.md5.value_or(QStringLiteral("?"));
    return escaped(base);
}

const QMap<QString, QString>& CorpusReport::knownIssues()
{
    // A function-local static: its initialisation is thread-safe.
    static const QMap<QString, QString> issues {
        {QStringLiteral("missing balance"), QStringLiteral("#0020")},
        {QStringLiteral("missing nums_ex"), QStringLiteral("#0020")},
        {QStringLiteral("missing numbers"), QStringLiteral("#0020")},
        {QStringLiteral("missing eq_ex"), QStringLiteral("#0020")},
        {QStringLiteral("missing gen"), QStringLiteral("#0020")},
        {QStringLiteral("viscolor"), QStringLiteral("#0020")},
        {QStringLiteral("missing numbers and nums_ex"), QStringLiteral("#0020")},
    };
    return issues;
}

// Sections are written in this order: environment, headline and gate, timing, slowest, failure
// classes, crash signatures, sample. Cells from names already went through escaped() in
// displayName().
QString CorpusReport::markdown(const CorpusSummary& s)
{
    QString out;
    auto row = [&](const QStringList& cells) {
        out += QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |\n");
    };
    auto number = [](qint64 value) { return QString::number(value); };
    auto milliseconds = [](double value) { return CorpusDecimal::fixed1(value) + QStringLiteral(" ms"); };
    const QString twoColumns = QStringLiteral("| | |\n|---|---|\n");

    out += QStringLiteral("# Skin corpus report\n\n") + twoColumns;
    QStringList keys = s.environment.keys();
    // QMap sorts its keys by UTF-16 units, so they are sorted again here by code point, like every
    // other ordering in the report.
    std::sort(keys.begin(), keys.end(), scalarLess);
    for (const QString& key : keys)
        row({escaped(key), escaped(s.environment.value(key))});

    out += QStringLiteral("\n## Headline\n\n") + twoColumns;
    row({QStringLiteral("Files"), number(s.files)});
    row({QStringLiteral("Unique skins"), number(s.unique)});
    row({QStringLiteral("Duplicates"), number(s.duplicates)});
    row({QStringLiteral("Modern (excluded from rates)"), number(s.modern)});
    row({QStringLiteral("Unique classic skins"), number(s.classic)});
    row({QStringLiteral("ok"), number(s.counts.ok) + QStringLiteral(" (") + percent(s.okRate) + QLatin1Char(')')});
    row({QStringLiteral("partial"),
         number(s.counts.partial) + QStringLiteral(" (") + percent(s.partialRate) + QLatin1Char(')')});
    row({QStringLiteral("failed"),
         number(s.counts.failed) + QStringLiteral(" (") + percent(s.failedRate) + QLatin1Char(')')});
    row({QStringLiteral("crashed / timeout / memory"),
         number(s.counts.crashed) + QStringLiteral(" / ") + number(s.counts.timeout)
             + QStringLiteral(" / ") + number(s.counts.memory)});
    row({QStringLiteral("Main window complete"),
         number(s.counts.mainWindowComplete) + QStringLiteral(" (") + percent(s.completeRate)
             + QLatin1Char(')')});

    out += QLatin1Char('\n') + s.gate + QLatin1Char('\n');

    out += QStringLiteral("\n## Timing (parse plus render per skin, one at a time)\n\n") + twoColumns;
    row({QStringLiteral("Skins timed"), number(s.timing.count)});
    row({QStringLiteral("Median"), milliseconds(s.timing.medianMs)});
    row({QStringLiteral("p95"), milliseconds(s.timing.p95Ms)});
    row({QStringLiteral("p99"), milliseconds(s.timing.p99Ms)});
    row({QStringLiteral("Max"), milliseconds(s.timing.maxMs)});
    row({QStringLiteral("Total parse plus render"),
         CorpusDecimal::fixed1(s.timing.totalMs / 1000) + QStringLiteral(" s")});
    row({QStringLiteral("Total wall time"), CorpusDecimal::fixed1(s.timing.wallSeconds) + QStringLiteral(" s")});
    row({QStringLiteral("Peak footprint"), number(s.timing.peakFootprintMiB) + QStringLiteral(" MiB")});

    out += QStringLiteral("\n## Slowest ") + number(s.slowest.size())
        + QStringLiteral("\n\n| Name | md5 | Size | Entries | ms | Status |\n|---|---|---|---|---|---|\n");
    for (const CorpusSummary::Slow& slow : s.slowest)
        row({slow.name, slow.md5, number(slow.size), number(slow.entries), CorpusDecimal::fixed1(slow.ms),
             slow.status});

    out += QStringLiteral("\n## Failure classes\n\n| Class | Skins | Share | Issue | Examples |\n"
                          "|---|---|---|---|---|\n");
    for (const CorpusSummary::FailureClass& failureClass : s.failureClasses) {
        QStringList examples;
        for (const CorpusSummary::Example& example : failureClass.examples)
            examples.append(example.name + QStringLiteral(" (") + example.md5.left(8) + QLatin1Char(')'));
        // Class keys come from warning and error text, so they are escaped here.
        row({escaped(failureClass.key), number(failureClass.count), percent(failureClass.share),
             failureClass.issue, examples.join(QStringLiteral(", "))});
    }

    out += QStringLiteral("\n## Crash signatures\n\n");
    if (!s.crashed.isEmpty()) {
        out += QStringLiteral("| Skin | md5 | Signature |\n|---|---|---|\n");
        // The signature column is written empty.
        for (const CorpusSummary::Example& example : s.crashed)
            out += QStringLiteral("| ") + example.name + QStringLiteral(" | ") + example.md5
                + QStringLiteral(" | |\n");
    } else {
        out += QStringLiteral("None. Crashed, timed out or over-memory skins: 0 (") + number(s.crashLogs)
            + QStringLiteral(" crash logs).\n");
    }

    // The seed goes through QString::number directly, because the number lambda takes a qint64 and
    // would misprint seeds of 2^63 and above.
    out += QStringLiteral("\n## Sample of ") + number(s.sample.requested) + QStringLiteral(" (seed ")
        + QString::number(s.sample.seed) + QStringLiteral(")\n\n") + twoColumns;
    row({QStringLiteral("Skins in sample"),
         number(s.sample.skins) + QStringLiteral(" (") + number(s.sample.classic) + QStringLiteral(" classic)")});
    row({QStringLiteral("ok / partial / failed"),
         number(s.sample.counts.ok) + QStringLiteral(" / ") + number(s.sample.counts.partial)
             + QStringLiteral(" / ") + number(s.sample.counts.failed)});
    row({QStringLiteral("crashed / timeout / memory"),
         number(s.sample.counts.crashed) + QStringLiteral(" / ") + number(s.sample.counts.timeout)
             + QStringLiteral(" / ") + number(s.sample.counts.memory)});
    row({QStringLiteral("Main window complete"),
         number(s.sample.counts.mainWindowComplete) + QStringLiteral(" (") + percent(s.sample.completeRate)
             + QLatin1Char(')')});
    return out;
}

} // namespace SkinKit
