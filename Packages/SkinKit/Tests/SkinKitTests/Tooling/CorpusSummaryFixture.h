// A corpus summary with something in every field, shared by the JSON and markdown tests.
#pragma once

#include "SkinKit/Tooling/CorpusSummary.h"

// Sets every field away from its default so a JSON round trip exercises each one. The values
// include pipes, a backslash, empty md5s, missing URLs and the largest uint64 seed.
inline SkinKit::CorpusSummary populatedSummary()
{
    using SkinKit::CorpusSummary;
    CorpusSummary s;
    s.environment = {{"os", "Debian 12 | x86_64"}, {"build", "dev"}, {"Compiler", "g++ 12"}};
    s.files = 12;
    s.unique = 10;
    s.duplicates = 2;
    s.modern = 1;
    s.classic = 9;
    // Counts run ok, partial, failed, crashed, timeout, memory, then complete main windows. The
    // rates divide by the 9 classic archives, so 5 ok gives 5/9.
    s.counts = {5, 2, 1, 1, 0, 0, 7};
    s.okRate = 5.0 / 9;
    s.partialRate = 2.0 / 9;
    s.failedRate = 1.0 / 9;
    s.completeRate = 7.0 / 9;
    s.timing = {8, 3.25, 12.5, 40.125, 40.125, 1234.56, 59.95, 512};
    s.slowest = {{"Big\\|One", "0123456789abcdef0123456789abcdef", 4096, 20, 40.125, "ok"},
                 {"Small", "", 0, 0, 0.05, "partial"}};
    s.failureClasses = {{"missing balance", 3, 3.0 / 9, {{"A", "aaaaaaaa11", "https://m/a"}, {"B", "bb", std::nullopt}}, "#0020"},
                        {"x|y", 2, 0.25, {{"C", "", std::nullopt}}, ""},
                        {"modern", 1, 0, {{"M", "mmmmmmmmmm", std::nullopt}}, "accepted"}};
    s.crashed = {{"Crash", "cccccccccccccccccccccccccccccccc", std::nullopt}, {"Other", "dddd", "https://m/d"}};
    s.crashLogs = 2;
    s.sample = {1000, 18446744073709551615ULL, 10, 9, {5, 2, 1, 1, 0, 0, 7}, 7.0 / 9};
    s.gatePass = false;
    // The text matches the sample's 7/9 complete, 77.8%. The strict-reading test replaces this
    // exact line, so the two must agree.
    s.gate = "gate: FAIL (crashes=1, sample complete=77.8% < 95%)";
    return s;
}
