/*
 * Checks the three command-line parsers, each of which returns a variant holding either the
 * options or an error with a description. Refusal tests run a table of word lists through a parser
 * and compare the exact message, with SCOPED_TRACE naming the failing case. Acceptance tests
 * compare whole option values, so default field values are checked along with parsed ones. The
 * tables also fix which error wins when a word list has more than one problem.
 */
#include "SkinKit/Tooling/CorpusOptions.h"
#include "SkinKit/Tooling/CorpusReportOptions.h"
#include "SkinKit/Tooling/SkintoolOptions.h"

#include <gtest/gtest.h>

using namespace SkinKit;

namespace {

// One refusal case: a label for the trace, the words handed to parse, and the exact expected
// description.
struct ErrorCase {
    const char* id;
    QStringList words;
    const char* message;
};

// Turns a parse result into its error description, or "<accepted>" when parsing succeeded, so a
// case that is wrongly accepted fails with a readable value.
template <typename Options, typename Error>
QString errorOf(const std::variant<Options, Error>& result)
{
    return std::holds_alternative<Error>(result) ? std::get<Error>(result).description
                                                 : QStringLiteral("<accepted>");
}

} // namespace

// The folder is checked before --out, and a second folder is refused even though an unknown option
// follows it. A following word starting with "--" counts as a missing value, and there is neither
// an equals form nor a help flag. timeout refuses zero, negatives, nan, trailing text, a leading
// space and empty text. max-memory wants a positive integer. sample must fit a signed 64-bit
// count, so 2^63 fails. seed must fit an unsigned 64-bit value, so 2^64 fails, and a bare sign is
// not a number.
TEST(CorpusOptions, RefusesWithTheExactMessage)
{
    const ErrorCase cases[] = {
        {"no words", {}, "missing <dir>"},
        {"no out", {"c"}, "missing --out <dir>"},
        {"no dir", {"--out", "o"}, "missing <dir>"},
        {"two dirs", {"a", "b", "--bogus"}, "only one <dir> is accepted"},
        {"out last", {"c", "--out"}, "--out needs a folder"},
        {"out then option", {"c", "--out", "--resume"}, "--out needs a folder"},
        {"manifest last", {"c", "--out", "o", "--manifest"}, "--manifest needs a file"},
        {"timeout 0", {"c", "--out", "o", "--timeout", "0"}, "--timeout needs a positive number of seconds"},
        {"timeout -1", {"c", "--out", "o", "--timeout", "-1"}, "--timeout needs a positive number of seconds"},
        {"timeout nan", {"c", "--out", "o", "--timeout", "nan"}, "--timeout needs a positive number of seconds"},
        {"timeout 1x", {"c", "--out", "o", "--timeout", "1x"}, "--timeout needs a positive number of seconds"},
        {"timeout space", {"c", "--out", "o", "--timeout", " 1"}, "--timeout needs a positive number of seconds"},
        {"timeout empty", {"c", "--out", "o", "--timeout", ""}, "--timeout needs a positive number of seconds"},
        {"memory 0", {"c", "--out", "o", "--max-memory", "0"}, "--max-memory needs a positive number of MiB"},
        {"memory 1.5", {"c", "--out", "o", "--max-memory", "1.5"}, "--max-memory needs a positive number of MiB"},
        {"sample 0", {"c", "--out", "o", "--sample", "0"}, "--sample needs a positive count"},
        {"sample overflow", {"c", "--out", "o", "--sample", "9223372036854775808"}, "--sample needs a positive count"},
        {"seed -1", {"c", "--out", "o", "--seed", "-1"}, "--seed needs a non-negative integer"},
        {"seed 2^64", {"c", "--out", "o", "--seed", "18446744073709551616"}, "--seed needs a non-negative integer"},
        {"seed empty sign", {"c", "--out", "o", "--seed", "+"}, "--seed needs a non-negative integer"},
        {"help", {"c", "--out", "o", "--help"}, "unknown option: --help"},
        {"short help", {"-h"}, "unknown option: -h"},
        {"equals form", {"c", "--out=o"}, "unknown option: --out=o"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(errorOf(CorpusOptions::parse(c.words)), c.message);
    }
}

TEST(CorpusOptions, AcceptsValues)
{
    auto parse = [](const QStringList& words) { return std::get<CorpusOptions>(CorpusOptions::parse(words)); };

    // A word with a single dash is taken as the --out value. The other fields keep the values of a
    // default-constructed CorpusOptions.
    const CorpusOptions defaults = parse({"c", "--out", "-x"});
    CorpusOptions expected;
    expected.input = "c";
    expected.out = "-x";
    EXPECT_EQ(defaults, expected);

    // Options come in any order, and the folder may sit between them. --resume may repeat, and a
    // later --out replaces the earlier one. "1e1" reads as 10 seconds and "+512" as 512. The seed
    // 2^64 − 1 is the largest accepted.
    const CorpusOptions full = parse({"--resume", "--timeout", "1e1", "--max-memory", "+512", "corpus", "--sample",
                                      "3", "--seed", "18446744073709551615", "--manifest", "m.jsonl", "--out",
                                      "first", "--out", "second", "--resume"});
    expected = CorpusOptions {"corpus", "second", true, 10, 512, 3, 18446744073709551615ULL, "m.jsonl"};
    EXPECT_EQ(full, expected);

    EXPECT_EQ(parse({"c", "--out", "o", "--timeout", "0.5"}).timeout, 0.5);
    // Infinity passes as a positive timeout, unlike nan. "-0" is accepted as seed 0, although "-1"
    // is refused.
    EXPECT_EQ(parse({"c", "--out", "o", "--timeout", "inf"}).timeout, std::numeric_limits<double>::infinity());
    EXPECT_EQ(parse({"c", "--out", "o", "--seed", "-0"}).seed, 0u);
    EXPECT_EQ(parse({"c", "--out", "o", "--seed", "0"}).seed, 0u);
}

// The results file is checked first, and --json and --markdown are both required. A following word
// starting with "--" is not taken as a value. A word with a single dash that is not a value is
// reported as unknown.
TEST(CorpusReportOptions, RefusesWithTheExactMessage)
{
    const ErrorCase cases[] = {
        {"no words", {}, "missing <results.jsonl>"},
        {"no json", {"r", "--markdown", "m"}, "missing --json <summary.json>"},
        {"no input", {"--markdown", "m", "--json", "j"}, "missing <results.jsonl>"},
        {"no markdown", {"r", "--json", "j"}, "missing --markdown <report.md>"},
        {"two inputs", {"r", "s"}, "only one <results.jsonl> is accepted"},
        {"markdown last", {"r", "--markdown"}, "--markdown needs a file"},
        {"json option", {"r", "--json", "--env"}, "--json needs a file"},
        {"env last", {"r", "--env"}, "--env needs a file"},
        {"crashes last", {"r", "--crashes"}, "--crashes needs a folder"},
        {"sample -1", {"r", "--sample", "-1"}, "--sample needs a positive count"},
        {"seed x", {"r", "--seed", "x"}, "--seed needs a non-negative integer"},
        {"help", {"r", "-help"}, "unknown option: -help"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(errorOf(CorpusReportOptions::parse(c.words)), c.message);
    }
}

// Without --sample and --seed the defaults are 1000 and 1, and env and crashes stay absent.
// "-e.json" is accepted as a value, and the input may come last.
TEST(CorpusReportOptions, AcceptsValues)
{
    const auto minimal = std::get<CorpusReportOptions>(
        CorpusReportOptions::parse({"results.jsonl", "--markdown", "r.md", "--json", "s.json"}));
    EXPECT_EQ(minimal, (CorpusReportOptions {"results.jsonl", "r.md", "s.json", std::nullopt, 1000, 1, std::nullopt}));

    const auto full = std::get<CorpusReportOptions>(CorpusReportOptions::parse(
        {"--env", "-e.json", "--crashes", "logs", "--sample", "20", "--seed", "7", "--markdown", "r.md", "--json",
         "s.json", "in"}));
    EXPECT_EQ(full, (CorpusReportOptions {"in", "r.md", "s.json", "-e.json", 20, 7, "logs"}));
}

// A second input is reported only when nothing else is wrong: an unknown option or a bad --scale
// later in the list wins over it. --png and --compare refuse any value starting with a dash.
// --state is case-sensitive. --compare requires scale 1. --state, --scale, --compare and
// --no-region are refused without --png, even --scale 1.
TEST(SkintoolOptions, RefusesWithTheExactMessage)
{
    const ErrorCase cases[] = {
        {"no words", {}, "missing <skin.wsz | folder>"},
        {"only flags", {"-v"}, "missing <skin.wsz | folder>"},
        {"two inputs", {"a.wsz", "b.wsz"}, "only one <skin.wsz | folder> is accepted"},
        {"two inputs then unknown", {"a.wsz", "b.wsz", "--bogus"}, "unknown option: --bogus"},
        {"two inputs then bad scale", {"a.wsz", "b.wsz", "--png", "o", "--scale", "0"},
         "--scale needs an integer of 1 or more"},
        {"png dash", {"a.wsz", "--png", "-o.png"}, "--png needs an output path"},
        {"png last", {"a.wsz", "--png"}, "--png needs an output path"},
        {"compare dash", {"a.wsz", "--png", "o", "--compare", "-r"}, "--compare needs a folder"},
        {"state caps", {"a.wsz", "--png", "o", "--state", "WEBAMP"}, "--state must be webamp or idle"},
        {"scale text", {"a.wsz", "--png", "o", "--scale", "two"}, "--scale needs an integer of 1 or more"},
        {"scale negative", {"a.wsz", "--png", "o", "--scale", "-2"}, "--scale needs an integer of 1 or more"},
        {"compare at 2x", {"a.wsz", "--png", "o", "--compare", "r", "--scale", "2"},
         "--compare needs --scale 1 (the references are 1x)"},
        {"state without png", {"a.wsz", "--state", "idle"}, "--state, --scale, --compare and --no-region need --png"},
        {"scale 1 without png", {"a.wsz", "--scale", "1"}, "--state, --scale, --compare and --no-region need --png"},
        {"compare without png", {"a.wsz", "--compare", "r"}, "--state, --scale, --compare and --no-region need --png"},
        {"no-region without png", {"a.wsz", "--no-region"}, "--state, --scale, --compare and --no-region need --png"},
        {"help", {"--help"}, "unknown option: --help"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(errorOf(SkintoolOptions::parse(c.words)), c.message);
    }
}

// The input may follow the options. --compare without --scale parses to the same value as
// --compare with --scale 1. Both --verbose and -v set verbose.
TEST(SkintoolOptions, AcceptsValues)
{
    auto parse = [](const QStringList& words) { return std::get<SkintoolOptions>(SkintoolOptions::parse(words)); };

    SkintoolOptions expected;
    expected.input = "a.wsz";
    expected.png = "o.png";
    EXPECT_EQ(parse({"--png", "o.png", "a.wsz"}), expected);

    expected.compare = "refs";
    expected.scale = 1;
    EXPECT_EQ(parse({"a.wsz", "--png", "o.png", "--compare", "refs", "--scale", "1"}), expected);
    EXPECT_EQ(parse({"a.wsz", "--png", "o.png", "--compare", "refs"}), expected);

    const SkintoolOptions idle = parse({"--verbose", "--png", "o.png", "--state", "idle", "--scale", "3",
                                        "--no-region", "-v", "a.wsz"});
    EXPECT_TRUE(idle.verbose);
    EXPECT_TRUE(idle.noRegion);
    EXPECT_EQ(idle.state, SkintoolOptions::State::idle);
    EXPECT_EQ(idle.scale, 3);
    EXPECT_TRUE(parse({"-v", "a.wsz"}).verbose);

    // Only exact lower-case state names match; any other casing gives nullopt.
    EXPECT_EQ(SkintoolOptions::stateFromText("webamp"), SkintoolOptions::State::webamp);
    EXPECT_EQ(SkintoolOptions::stateFromText("Idle"), std::nullopt);
}
