/*
 * Turns the words after "corpus-report" into a CorpusReportOptions or a single UsageError. parse
 * walks the words once through an OptionWords reader: each known "--" option takes its value from
 * the reader, any other word starting with "-" is rejected, and the one bare word becomes the
 * input path. A repeated option keeps its last value. Once the words run out, the input,
 * --markdown and --json must all have been seen. These are checked in that order, so the first one
 * missing names the error. usage gives the matching synopsis with the defaults 1000 and 1.
 */
#include "SkinKit/Tooling/CorpusReportOptions.h"

#include "SkinKit/Tooling/OptionWords.h"

namespace SkinKit {

QString CorpusReportOptions::usage()
{
    return QStringLiteral("usage: skintool corpus-report <results.jsonl> --markdown <report.md> "
                          "--json <summary.json> [--env <env.json>] [--sample <N>=1000] [--seed <n>=1] "
                          "[--crashes <dir>]");
}

std::variant<CorpusReportOptions, CorpusOptions::UsageError>
CorpusReportOptions::parse(const QStringList& words)
{
    using UsageError = CorpusOptions::UsageError;
    // Wraps a fixed UTF-8 message in the shared UsageError so that each failure is a single
    // return.
    auto error = [](const char* message) { return UsageError {QString::fromUtf8(message)}; };
    // An empty list fails before the reader is built, with the same message a list holding only
    // options gets at the end.
    if (words.isEmpty())
        return error("missing <results.jsonl>");

    CorpusReportOptions options;
    bool haveInput = false;
    bool haveMarkdown = false;
    bool haveJson = false;
    OptionWords reader(words);
    // An option whose value is any word not starting with "--".
    auto text = [&](QString& field, bool* seen) {
        const std::optional<QString> value = reader.value(false);
        if (!value)
            return false;
        field = *value;
        // --env and --crashes pass nullptr, because their std::optional fields already record
        // whether they were given.
        if (seen != nullptr)
            *seen = true;
        return true;
    };
    while (!reader.atEnd()) {
        const QString word = reader.next();
        if (word == QLatin1String("--markdown")) {
            if (!text(options.markdown, &haveMarkdown))
                return error("--markdown needs a file");
        } else if (word == QLatin1String("--json")) {
            if (!text(options.json, &haveJson))
                return error("--json needs a file");
        } else if (word == QLatin1String("--env")) {
            // Read into a local QString first, because text writes a plain QString and the field
            // is a std::optional.
            QString value;
            if (!text(value, nullptr))
                return error("--env needs a file");
            options.env = value;
        } else if (word == QLatin1String("--crashes")) {
            QString value;
            if (!text(value, nullptr))
                return error("--crashes needs a folder");
            options.crashes = value;
        } else if (word == QLatin1String("--sample")) {
            // As its message says, this fails unless the value is a positive count.
            const std::optional<qint64> count = reader.integerValue(false, 1);
            if (!count)
                return error("--sample needs a positive count");
            options.sample = *count;
        } else if (word == QLatin1String("--seed")) {
            const std::optional<std::uint64_t> seed = reader.unsignedValue(false);
            if (!seed)
                return error("--seed needs a non-negative integer");
            options.seed = *seed;
        } else if (word.startsWith(QLatin1Char('-'))) {
            return UsageError {QStringLiteral("unknown option: ") + word};
        } else if (haveInput) {
            return error("only one <results.jsonl> is accepted");
        } else {
            options.input = word;
            haveInput = true;
        }
    }
    // Required words are checked in this order, so a bare "--json x" reports the missing input
    // first.
    if (!haveInput)
        return error("missing <results.jsonl>");
    if (!haveMarkdown)
        return error("missing --markdown <report.md>");
    if (!haveJson)
        return error("missing --json <summary.json>");
    return options;
}

} // namespace SkinKit
