// The summary of a run's records, its quality gate and its JSON form.
#include "SkinKit/Tooling/CorpusRecord.h"
#include "SkinKit/Tooling/CorpusReport.h"
#include "SkinKit/Tooling/CorpusSummary.h"
#include "CorpusSummaryFixture.h"

#include <gtest/gtest.h>

using namespace SkinKit;

namespace {

// Builds a result record. An empty status leaves status unset, and a path also sets md5 to a
// 32-digit hex string made from the path's qHash, so each path here gets its own md5.
CorpusRecord result(const QString& status, const QString& path = {})
{
    CorpusRecord record("result");
    if (!status.isEmpty())
        record.status = status;
    if (!path.isEmpty()) {
        record.path = path;
        record.md5 = QString("%1").arg(qHash(path), 32, 16, QChar('0'));
    }
    return record;
}

CorpusRecord withMs(CorpusRecord record, std::optional<double> ms)
{
    record.ms = ms;
    return record;
}

// Passes an empty environment, a sample of 1000 by default, seed 1 and 0 crash logs, in the
// argument order that SampleDrawsFromUniqueResultsInPathOrder shows.
CorpusSummary summarize(const QList<CorpusRecord>& records, qint64 sample = 1000)
{
    return CorpusReport::summarize(records, {}, sample, 1, 0);
}

} // namespace

TEST(CorpusSummary, OnlyStartAndEndRecordsGiveZeros)
{
    // With no result records every count is zero. The seventh timing value, 60.5, is end.t 160.5
    // minus start.t 100, and the last, 77, is the end record's footprint. A sample at 0.0%
    // complete fails the gate.
    CorpusRecord start("start");
    start.t = 100;
    start.path = "a.wsz";
    CorpusRecord end("end");
    end.t = 160.5;
    end.footprintMiB = 77;
    const CorpusSummary s = summarize({start, end});
    EXPECT_EQ(s.files, 0);
    EXPECT_EQ(s.unique, 0);
    EXPECT_EQ(s.classic, 0);
    EXPECT_EQ(s.okRate, 0);
    EXPECT_EQ(s.timing, (CorpusSummary::Timing {0, 0, 0, 0, 0, 0, 60.5, 77}));
    EXPECT_TRUE(s.slowest.isEmpty());
    EXPECT_TRUE(s.failureClasses.isEmpty());
    EXPECT_EQ(s.sample.skins, 0);
    EXPECT_FALSE(s.gatePass);
    EXPECT_EQ(s.gate, "gate: FAIL (crashes=0, sample complete=0.0% < 95%)");
}

TEST(CorpusSummary, CountsDuplicatesModernAndClassic)
{
    // Of 10 results, 3 duplicates leave 7 unique, and 2 modern leave 5 classic. The classic ones
    // include the result without a status, which lands in no count. So okRate is 2/5, and
    // completeRate is 1/5 from the single complete record.
    QList<CorpusRecord> records;
    for (int i = 0; i < 3; ++i)
        records.append(result("duplicate", QString("d%1.wsz").arg(i)));
    records.append(result("modern", "m1.wsz"));
    records.append(result("modern", "m2.wsz"));
    records.append(result("ok", "o1.wsz"));
    records.append(result("ok", "o2.wsz"));
    records.append(result("partial", "p.wsz"));
    records.append(result("failed", "f.wsz"));
    records.append(result("", "none.wsz")); // no status: unique and classic, in no count
    records.last().mainWindowComplete = true;
    const CorpusSummary s = summarize(records);
    EXPECT_EQ(s.files, 10);
    EXPECT_EQ(s.unique, 7);
    EXPECT_EQ(s.duplicates, 3);
    EXPECT_EQ(s.modern, 2);
    EXPECT_EQ(s.classic, 5);
    EXPECT_EQ(s.counts, (CorpusSummary::Counts {2, 1, 1, 0, 0, 0, 1}));
    EXPECT_EQ(s.okRate, 2.0 / 5);
    EXPECT_EQ(s.completeRate, 1.0 / 5);
    ASSERT_EQ(s.failureClasses.size(), 1);
    // Modern archives form the only failure class, with share 0 and issue accepted. The sample of
    // 1000 covers all 7 unique archives.
    EXPECT_EQ(s.failureClasses[0].key, "modern");
    EXPECT_EQ(s.failureClasses[0].count, 2);
    EXPECT_EQ(s.failureClasses[0].share, 0);
    EXPECT_EQ(s.failureClasses[0].issue, "accepted");
    EXPECT_EQ(s.failureClasses[0].examples.size(), 2);
    EXPECT_EQ(s.sample.skins, 7);
    EXPECT_EQ(s.sample.classic, 5);
}

TEST(CorpusSummary, TimesFinishedResultsOnly)
{
    // Timing counts only the ok, failed and modern results that have an ms: 5, 7 and 5, so a total
    // of 17 and a max of 7. The partial without ms still ranks among the slowest, at 0, and ties
    // keep record order, a before d. The timeout and the status-less record stay out of the
    // slowest.
    CorpusRecord timeout = withMs(result("timeout", "t.wsz"), 99999);
    timeout.museumUrl = "https://m/t";
    const CorpusSummary s = summarize({withMs(result("ok", "a.wsz"), 5), result("partial", "b.wsz"),
                                       withMs(result("failed", "c.wsz"), 7), withMs(result("modern", "d.wsz"), 5),
                                       timeout, withMs(result("", "e.wsz"), 1000)});
    EXPECT_EQ(s.timing.count, 3);
    EXPECT_EQ(s.timing.maxMs, 7);
    EXPECT_EQ(s.timing.totalMs, 17);
    QStringList order;
    for (const CorpusSummary::Slow& slow : s.slowest)
        order.append(slow.name + " " + QString::number(slow.ms));
    EXPECT_EQ(order, (QStringList {"c 7", "a 5", "d 5", "b 0"}));
    // A timeout lands in the crashed list with its museum URL and counts as a crash in the gate.
    EXPECT_EQ(s.crashed, (QList<CorpusSummary::Example> {{"t", *timeout.md5, "https://m/t"}}));
    EXPECT_EQ(s.counts.timeout, 1);
    EXPECT_FALSE(s.counts.crashFree());
    EXPECT_EQ(s.gate, "gate: FAIL (crashes=1, sample complete=0.0% < 95%)");
    ASSERT_FALSE(s.failureClasses.isEmpty());
    // Classes with equal counts come in key order here: modern before timeout.
    EXPECT_EQ(s.failureClasses[0].key, "modern");
    EXPECT_EQ(s.failureClasses[1].key, "timeout");
}

TEST(CorpusSummary, KeepsTheTwentySlowest)
{
    QList<CorpusRecord> records;
    // 25 results taking 0 to 24 ms keep the 20 slowest, 24 down to 5.
    for (int i = 0; i < 25; ++i)
        records.append(withMs(result("ok", QString("s%1.wsz").arg(i)), i));
    const CorpusSummary s = summarize(records);
    ASSERT_EQ(s.slowest.size(), 20);
    EXPECT_EQ(s.slowest.first().ms, 24);
    EXPECT_EQ(s.slowest.last().ms, 5);
}

TEST(CorpusSummary, ClassifiesWarningsErrorsAndCrashes)
{
    QList<CorpusRecord> records;
    // A warning counts once per record even when it repeats in another case, so 7 records give
    // missing balance 7. Warnings of ok records count too. Errors count only for failed records,
    // and a crashed status forms a class of its own.
    for (int i = 0; i < 7; ++i) {
        records.append(result("partial", QString("w%1.wsz").arg(i)));
        records.last().warnings = QStringList {"Missing balance.bmp", "MISSING BALANCE.BMP"};
    }
    for (int i = 0; i < 7; ++i) {
        records.append(result("ok", QString("v%1.wsz").arg(i)));
        records.last().warnings = QStringList {"Bad line in viscolor.txt"};
    }
    records.append(result("failed", "u.wsz"));
    records.last().error = "Unreadable archive: Not a zip archive";
    records.append(result("failed", "n.wsz"));
    records.last().error = "No classic skin bitmaps found";
    records.append(result("partial", "p.wsz"));
    records.last().error = "ignored for a partial skin";
    records.append(result("crashed", "c.wsz"));

    const CorpusSummary s = summarize(records);
    QStringList keys;
    for (const CorpusSummary::FailureClass& failureClass : s.failureClasses)
        keys.append(failureClass.key + " " + QString::number(failureClass.count));
    // Classes sort by count, then by key, as these five show.
    EXPECT_EQ(keys, (QStringList {"missing balance 7", "viscolor 7", "crashed 1", "noBitmaps 1", "unreadableArchive 1"}));
    const CorpusSummary::FailureClass& balance = s.failureClasses[0];
    EXPECT_EQ(balance.issue, "#0020");
    // 7 of the 18 classic archives.
    EXPECT_EQ(balance.share, 7.0 / 18);
    QStringList examples;
    for (const CorpusSummary::Example& example : balance.examples)
        examples.append(example.name);
    // Examples stop at five, taken in record order.
    EXPECT_EQ(examples, (QStringList {"w0", "w1", "w2", "w3", "w4"}));
    EXPECT_EQ(s.failureClasses[2].issue, "");
}

TEST(CorpusSummary, ClassKeys)
{
    // In these cases, Missing and Undecodable warnings are lower-cased and lose .bmp, and any
    // mention of viscolor.txt, in any case, becomes viscolor. The other warning is only
    // lower-cased. Error keys match their prefix in exact case, so a lower-case unreadable archive
    // is left as it is.
    const std::pair<const char*, const char*> warnings[] = {
        {"Missing balance.bmp", "missing balance"},
        {"Missing numbers.bmp and nums_ex.bmp", "missing numbers and nums_ex"},
        {"Undecodable MAIN.BMP", "undecodable main"},
        {"Line 3 of VISCOLOR.TXT is bad", "viscolor"},
        {"Something Else.bmp", "something else.bmp"},
    };
    for (const auto& [warning, key] : warnings)
        EXPECT_EQ(CorpusReport::classKeyForWarning(warning), key) << warning;
    EXPECT_EQ(CorpusReport::classKeyForError("Unreadable archive: x"), "unreadableArchive");
    EXPECT_EQ(CorpusReport::classKeyForError("No classic skin bitmaps found"), "noBitmaps");
    EXPECT_EQ(CorpusReport::classKeyForError("unreadable archive"), "unreadable archive");
}

TEST(CorpusSummary, DisplayNames)
{
    // The display name falls back from name, to file name without folder or .wsz, to md5, to "?".
    // Pipes and line breaks are escaped, and an nsfw record shows only its md5.
    CorpusRecord record("result");
    EXPECT_EQ(CorpusReport::displayName(record), "?");
    record.md5 = "abc";
    EXPECT_EQ(CorpusReport::displayName(record), "abc");
    record.path = "x/Cool|Skin.wsz";
    EXPECT_EQ(CorpusReport::displayName(record), "Cool\\|Skin");
    record.name = "a|b";
    EXPECT_EQ(CorpusReport::displayName(record), "a\\|b");
    // A line break in a name would end the table row and could inject a heading.
    record.name = QString("x\n## Injected\r\ny") + QChar(0x2028);
    EXPECT_EQ(CorpusReport::displayName(record), "x\\n## Injected\\r\\ny\\u2028");
    record.nsfw = true;
    EXPECT_EQ(CorpusReport::displayName(record), "abc");
    record.md5.reset();
    EXPECT_EQ(CorpusReport::displayName(record), "?");
}

TEST(CorpusSummary, Percentiles)
{
    // Each result is the value at rank ceil(p/100 × n), at least 1. So 50% of 4 is rank 2, giving
    // 20; 95% of 20 is rank 19; 0% of 100 is rank 1; and an empty list gives 0.
    const QList<double> four {10, 20, 30, 40};
    EXPECT_EQ(CorpusReport::percentile(four, 50), 20);
    EXPECT_EQ(CorpusReport::percentile(four, 95), 40);
    EXPECT_EQ(CorpusReport::percentile(four, 99), 40);
    EXPECT_EQ(CorpusReport::percentile({7}, 1), 7);
    EXPECT_EQ(CorpusReport::percentile({}, 50), 0);
    QList<double> twenty;
    for (int i = 1; i <= 20; ++i)
        twenty.append(i);
    EXPECT_EQ(CorpusReport::percentile(twenty, 95), 19);
    EXPECT_EQ(CorpusReport::percentile(twenty, 99), 20);
    QList<double> hundred;
    for (int i = 1; i <= 100; ++i)
        hundred.append(i);
    EXPECT_EQ(CorpusReport::percentile(hundred, 95), 95);
    EXPECT_EQ(CorpusReport::percentile(hundred, 99), 99);
    EXPECT_EQ(CorpusReport::percentile(hundred, 0), 1);
}

TEST(CorpusSummary, GateNeedsNoCrashesAndNinetyFivePercentComplete)
{
    // 19 of 20 complete is exactly 95% and passes. 9499 of 10000 is 94.99%, shown rounded as 95.0%
    // but still below the line. Memory and crashed results both count as crashes, and with 22
    // unique results the sample of 20 holds 20 skins.
    auto completed = [](int complete, int total) {
        QList<CorpusRecord> records;
        for (int i = 0; i < total; ++i) {
            records.append(result("ok", QString("s%1.wsz").arg(i)));
            records.last().mainWindowComplete = i < complete;
        }
        return records;
    };
    const CorpusSummary pass = CorpusReport::summarize(completed(19, 20), {}, 20, 1, 0);
    EXPECT_TRUE(pass.gatePass);
    EXPECT_EQ(pass.gate, "gate: PASS");

    const CorpusSummary justBelow = CorpusReport::summarize(completed(9499, 10000), {}, 10000, 1, 0);
    EXPECT_FALSE(justBelow.gatePass);
    EXPECT_EQ(justBelow.gate, "gate: FAIL (crashes=0, sample complete=95.0% < 95%)");

    QList<CorpusRecord> crashed = completed(20, 20);
    crashed.append(result("memory", "m.wsz"));
    crashed.append(result("crashed", "c.wsz"));
    const CorpusSummary crashes = CorpusReport::summarize(crashed, {}, 20, 1, 0);
    EXPECT_EQ(crashes.sample.skins, 20);
    EXPECT_FALSE(crashes.gatePass);
    EXPECT_TRUE(crashes.gate.startsWith("gate: FAIL (crashes=2, sample complete="));
    EXPECT_TRUE(crashes.gate.endsWith("% < 95%)"));
}

TEST(CorpusSummary, SampleDrawsFromUniqueResultsInPathOrder)
{
    // The sample draws only from non-duplicate results. A request of 2 gives 2 skins; 5 gives all
    // 3 (a, b and c), of which a and c are classic and only c is complete, so 0.5; 0 gives none.
    // The seed and the crash-log count pass through unchanged.
    QList<CorpusRecord> records {result("ok", "c.wsz"), result("duplicate", "d.wsz"), result("ok", "a.wsz"),
                                 result("modern", "b.wsz")};
    records[0].mainWindowComplete = true;
    const CorpusSummary s = CorpusReport::summarize(records, {}, 2, 42, 3);
    EXPECT_EQ(s.sample.requested, 2);
    EXPECT_EQ(s.sample.seed, 42u);
    EXPECT_EQ(s.sample.skins, 2);
    EXPECT_EQ(s.crashLogs, 3);
    const CorpusSummary all = CorpusReport::summarize(records, {{"os", "x"}}, 5, 42, 0);
    EXPECT_EQ(all.sample.skins, 3);
    EXPECT_EQ(all.sample.classic, 2);
    EXPECT_EQ(all.sample.completeRate, 0.5);
    EXPECT_EQ(all.environment.value("os"), "x");
    EXPECT_EQ(CorpusReport::summarize(records, {}, 0, 42, 0).sample.skins, 0);
}

// ---- JSON ----

TEST(CorpusSummary, RoundTripsThroughJson)
{
    // Both a full and a default summary read back equal. The seed is written as an exact integer,
    // crashFree is derived and not written, and an unset URL is left out rather than written as
    // null.
    for (const CorpusSummary& summary : {populatedSummary(), CorpusSummary()}) {
        const QByteArray json = summary.toJson();
        EXPECT_TRUE(json.endsWith("}\n"));
        EXPECT_EQ(CorpusSummary::fromJson(json), summary);
    }
    const QByteArray json = populatedSummary().toJson();
    EXPECT_TRUE(json.contains("\"seed\": 18446744073709551615,"));
    EXPECT_FALSE(json.contains("crashFree"));
    EXPECT_FALSE(json.contains("null"));
    EXPECT_TRUE(json.contains("{\n          \"name\": \"B\",\n          \"md5\": \"bb\"\n        }"));
    EXPECT_TRUE(json.startsWith("{\n  \"environment\": {\n"));
}

TEST(CorpusSummary, JsonKeysFollowFieldOrder)
{
    const QByteArray json = CorpusSummary().toJson();
    QStringList topLevel;
    // Lines indented exactly two spaces that open with a quote are the top-level keys, whose order
    // follows the summary's fields.
    for (const QByteArray& line : json.split('\n'))
        if (line.startsWith("  \"") && !line.startsWith("   "))
            topLevel.append(QString::fromLatin1(line.mid(3, line.indexOf('"', 3) - 3)));
    EXPECT_EQ(topLevel, (QStringList {"environment", "files", "unique", "duplicates", "modern", "classic", "counts",
                                      "okRate", "partialRate", "failedRate", "completeRate", "timing", "slowest",
                                      "failureClasses", "crashed", "crashLogs", "sample", "gatePass", "gate"}));
    EXPECT_TRUE(json.contains("\"counts\": {\n    \"ok\": 0,\n    \"partial\": 0,\n    \"failed\": 0,\n"
                              "    \"crashed\": 0,\n    \"timeout\": 0,\n    \"memory\": 0,\n"
                              "    \"mainWindowComplete\": 0\n  }"));
}

TEST(CorpusSummary, ReadingIsStrictButIgnoresUnknownKeys)
{
    const QByteArray good = populatedSummary().toJson();
    // Returns the key the reader rejected, or <accepted> if nothing was rejected.
    auto failsOn = [](const QByteArray& json) -> QString {
        try {
            CorpusSummary::fromJson(json);
            return "<accepted>";
        } catch (const CorpusSummaryError& error) {
            return error.key;
        }
    };
    // Each failure names the key at fault, as a dotted path when nested. The cases are a missing
    // key, a fraction where an integer belongs, and a null or wrongly typed value. A top level
    // that is not an object gives an empty key.
    QByteArray noGate = good;
    noGate.replace("  \"gatePass\": false,\n  \"gate\": \"gate: FAIL (crashes=1, sample complete=77.8% < 95%)\"\n",
                   "  \"gatePass\": false\n");
    EXPECT_EQ(failsOn(noGate), "gate");
    QByteArray noPeak = good;
    noPeak.replace(",\n    \"peakFootprintMiB\": 512", "");
    EXPECT_EQ(failsOn(noPeak), "timing.peakFootprintMiB");
    QByteArray fractional = good;
    fractional.replace("\"files\": 12", "\"files\": 12.5");
    EXPECT_EQ(failsOn(fractional), "files");
    QByteArray nullGate = good;
    nullGate.replace("\"gatePass\": false", "\"gatePass\": null");
    EXPECT_EQ(failsOn(nullGate), "gatePass");
    QByteArray numberEnvironment = good;
    numberEnvironment.replace("\"os\": \"Debian 12 | x86_64\"", "\"os\": 12");
    EXPECT_EQ(failsOn(numberEnvironment), "environment.os");
    EXPECT_EQ(failsOn("[]"), "");

    // Unknown keys, a null url and 12.0 where an integer is expected are all accepted.
    QByteArray extra = good;
    extra.replace("\"files\": 12", "\"future\": {\"x\": [1]},\n  \"files\": 12.0");
    extra.replace("\"md5\": \"bb\"", "\"md5\": \"bb\", \"url\": null");
    EXPECT_EQ(CorpusSummary::fromJson(extra), populatedSummary());
}

TEST(CorpusSummary, ANonFiniteNumberCannotBeWritten)
{
    // An infinite total cannot be written as JSON, so it is reported as notEncodable with its
    // dotted key.
    CorpusSummary summary;
    summary.timing.totalMs = std::numeric_limits<double>::infinity();
    try {
        summary.toJson();
        ADD_FAILURE() << "written";
    } catch (const CorpusSummaryError& error) {
        EXPECT_EQ(error.kind, CorpusSummaryError::Kind::notEncodable);
        EXPECT_EQ(error.key, "timing.totalMs");
    }
}
