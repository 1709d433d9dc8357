/*
 * Turns the words after "corpus" into CorpusOptions in one pass over OptionWords. Defaults come
 * from the struct's initialisers, which match the ones usage() prints. Options may appear in any
 * order, and a repeated option keeps its last value. Only one word not starting with "-" is
 * accepted, as <dir>. The first problem ends the parse, and the two required parts are checked
 * only once every word has been read.
 */
#include "SkinKit/Tooling/CorpusOptions.h"

#include "SkinKit/Tooling/CorpusDecimal.h"
#include "SkinKit/Tooling/OptionWords.h"

namespace SkinKit {

QString CorpusOptions::usage()
{
    return QStringLiteral("usage: skintool corpus <dir> --out <dir> [--resume] [--timeout <s>=10] "
                          "[--max-memory <MiB>=4096] [--sample <N>] [--seed <n>=1] [--manifest <file>]");
}

std::variant<CorpusOptions, CorpusOptions::UsageError> CorpusOptions::parse(const QStringList& words)
{
    auto error = [](const char* message) { return UsageError {QString::fromUtf8(message)}; };
    // Caught before reading anything; it gives the same message as a list holding only options.
    if (words.isEmpty())
        return error("missing <dir>");

    CorpusOptions options;
    bool haveInput = false;
    bool haveOut = false;
    OptionWords reader(words);
    while (!reader.atEnd()) {
        const QString word = reader.next();
        if (word == QLatin1String("--resume")) {
            options.resume = true;
        } else if (word == QLatin1String("--out")) {
            // A missing value gives the option's own message instead of "missing --out".
            const std::optional<QString> value = reader.value(false);
            if (!value)
                return error("--out needs a folder");
            options.out = *value;
            haveOut = true;
        } else if (word == QLatin1String("--manifest")) {
            const std::optional<QString> value = reader.value(false);
            if (!value)
                return error("--manifest needs a file");
            options.manifest = *value;
        } else if (word == QLatin1String("--timeout")) {
            const std::optional<QString> value = reader.value(false);
            const std::optional<double> seconds = value ? CorpusDecimal::parse(*value) : std::nullopt;
            // Written as !(x > 0) so that a NaN is refused too, since every comparison with NaN is
            // false; "0" and "-1" are refused as well.
            if (!seconds || !(*seconds > 0))
                return error("--timeout needs a positive number of seconds");
            options.timeout = *seconds;
        } else if (word == QLatin1String("--max-memory")) {
            // Any value OptionWords does not accept here gives the one message, whatever the
            // reason.
            const std::optional<qint64> mib = reader.integerValue(false, 1);
            if (!mib)
                return error("--max-memory needs a positive number of MiB");
            options.maxMemoryMiB = *mib;
        } else if (word == QLatin1String("--sample")) {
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
            return error("only one <dir> is accepted");
        } else {
            options.input = word;
            haveInput = true;
        }
    }
    // Checked in this order, so a call with neither part reports "missing <dir>".
    if (!haveInput)
        return error("missing <dir>");
    if (!haveOut)
        return error("missing --out <dir>");
    return options;
}

} // namespace SkinKit
