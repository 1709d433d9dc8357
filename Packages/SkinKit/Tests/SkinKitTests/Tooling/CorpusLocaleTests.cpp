// Under a German locale (a comma as decimal separator for printf and strtod) every decimal the
// corpus tooling writes or reads still uses a point.
#include "FakeCorpusClock.h"
#include "SkinKit/Tooling/CorpusOptions.h"
#include "SkinKit/Tooling/CorpusRecord.h"
#include "SkinKit/Tooling/CorpusReport.h"
#include "SkinKit/Tooling/CorpusRunner.h"
#include "SkinKit/Tooling/CorpusSummary.h"
#include "TestSupport/TemporaryFolder.h"

#include <QLocale>
#include <clocale>
#include <cstdio>
#include <gtest/gtest.h>

using namespace SkinKit;

namespace {

// Switches both the C library locale and Qt's default locale to German for the object's lifetime
// and restores both on destruction, so a failing assertion cannot leak the locale into later
// tests. active reports whether the C library accepted de_DE.UTF-8.
class GermanLocale {
public:
    GermanLocale()
        : previous_(std::setlocale(LC_ALL, nullptr)), previousDefault_(QLocale()), active_(std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr)
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~GermanLocale()
    {
        std::setlocale(LC_ALL, previous_.c_str());
        QLocale::setDefault(previousDefault_);
    }
    bool active() const { return active_; }

private:
    std::string previous_;
    QLocale previousDefault_;
    bool active_;
};

} // namespace

// Covers each text path the tooling writes or reads: the progress line, a record line, the summary
// gate, summary JSON, markdown, the JSON round trip, and option parsing, which accepts "2.5" and
// refuses "2,5".
TEST(CorpusLocale, DecimalsKeepAPointUnderAGermanLocale)
{
    GermanLocale german;
    ASSERT_TRUE(german.active()) << "the de_DE.UTF-8 locale is missing; run scripts/setup";
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 1.5);
    // Proves snprintf really prints a comma now, so any tooling output that relied on
    // locale-dependent printf would fail the checks below.
    ASSERT_STREQ(printed, "1,5"); // the locale is in force

    EXPECT_EQ(CorpusRunner::progressLine(3, 3, {{"ok", 1}}), "[3/3] ok 33.3% partial 0.0% failed 0.0% modern 0.0%");

    CorpusRecord record("end");
    record.t = 1.5;
    EXPECT_EQ(record.toLine(), QByteArray("{\"event\":\"end\",\"t\":1.5}\n"));

    QList<CorpusRecord> records;
    for (int i = 0; i < 3; ++i) {
        records.append(CorpusRecord("result"));
        records.last().status = "ok";
        records.last().path = QString("s%1.wsz").arg(i);
        records.last().ms = 2.5;
        records.last().mainWindowComplete = i == 0;
    }
    // Only the first of three results has mainWindowComplete, giving 1/3 = 33.3%, which is below
    // the 95% gate.
    const CorpusSummary summary = CorpusReport::summarize(records, {}, 3, 1, 0);
    EXPECT_EQ(summary.gate, "gate: FAIL (crashes=0, sample complete=33.3% < 95%)");
    EXPECT_TRUE(summary.toJson().contains("\"completeRate\": 0.3333333333333333,"));
    EXPECT_TRUE(CorpusReport::markdown(summary).contains("| Median | 2.5 ms |"));
    EXPECT_EQ(CorpusSummary::fromJson(summary.toJson()), summary);

    const auto options = CorpusOptions::parse({"c", "--out", "o", "--timeout", "2.5"});
    EXPECT_EQ(std::get<CorpusOptions>(options).timeout, 2.5);
    EXPECT_TRUE(std::holds_alternative<CorpusOptions::UsageError>(
        CorpusOptions::parse({"c", "--out", "o", "--timeout", "2,5"})));
}

// The outcome hook advances the fake clock 3 seconds, past the 2.5 s timeout, and polls, so the
// watchdog fires and the run reports aborted. The second record carries the timeout text, which
// must print 2.5 with a point.
TEST(CorpusLocale, WatchdogTextKeepsAPointUnderAGermanLocale)
{
    GermanLocale german;
    ASSERT_TRUE(german.active());
    TestSupport::TemporaryFolder corpus;
    TestSupport::TemporaryFolder out;
    corpus.write("hang.wsz", "H");
    auto clock = std::make_shared<FakeCorpusClock>();
    CorpusRunner::Config config;
    config.timeout = 2.5;
    CorpusRunner::Hooks hooks {
        [&](const QString&) {
            clock->advance(3);
            clock->poll();
            return CorpusOutcome {"ok", {}, {}, {}, {}, {}, {}, {}};
        },
        [] { return ProcessFootprint {1, 1}; },
        [&](int) { clock->fired(); },
    };
    CorpusRunner runner(corpus.path(), out.path(), config, hooks, {}, clock);
    EXPECT_TRUE(runner.run().aborted);
    clock->release();
    const QList<CorpusRecord> records = CorpusRunner::readRecords(runner.resultsPath());
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[1].error, "no result after 2.5 s");
}
