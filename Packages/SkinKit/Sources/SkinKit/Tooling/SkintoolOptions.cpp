/*
 * Turns skintool's words into options in one left-to-right pass, keeping positional words and the
 * given --state and --scale apart, then checks the combinations: exactly one input, the --png-only
 * options only with --png, and --compare only at scale 1. Defaults are filled in last. A repeated
 * option takes its last value, so "--png a --png b" writes b.
 */
#include "SkinKit/Tooling/SkintoolOptions.h"

#include "SkinKit/Tooling/OptionWords.h"

namespace SkinKit {

QString SkintoolOptions::usage()
{
    return QStringLiteral("usage: skintool [-v|--verbose] [--png <out> [--state webamp|idle] [--scale N] "
                          "[--compare <refdir>] [--no-region]] <skin.wsz | folder>");
}

std::optional<SkintoolOptions::State> SkintoolOptions::stateFromText(const QString& text)
{
    if (text == QLatin1String("webamp"))
        return State::webamp;
    if (text == QLatin1String("idle"))
        return State::idle;
    return std::nullopt;
}

std::variant<SkintoolOptions, SkintoolOptions::UsageError> SkintoolOptions::parse(const QStringList& words)
{
    auto error = [](const char* message) { return UsageError {QString::fromUtf8(message)}; };
    SkintoolOptions options;
    std::optional<State> state;
    std::optional<qint64> scale;
    QStringList positional;
    OptionWords reader(words);
    while (!reader.atEnd()) {
        const QString word = reader.next();
        if (word == QLatin1String("-v") || word == QLatin1String("--verbose")) {
            options.verbose = true;
        } else if (word == QLatin1String("--no-region")) {
            options.noRegion = true;
        } else if (word == QLatin1String("--png")) {
            // With refuseSingleDash, "--png -v" reports a missing path instead of taking "-v" as
            // the path.
            const std::optional<QString> value = reader.value(true);
            if (!value)
                return error("--png needs an output path");
            options.png = *value;
        } else if (word == QLatin1String("--compare")) {
            const std::optional<QString> value = reader.value(true);
            if (!value)
                return error("--compare needs a folder");
            options.compare = *value;
        } else if (word == QLatin1String("--state")) {
            const std::optional<QString> value = reader.value(true);
            // A missing value and an unknown state word give the same error.
            state = value ? stateFromText(*value) : std::nullopt;
            if (!state)
                return error("--state must be webamp or idle");
        } else if (word == QLatin1String("--scale")) {
            // Minimum 1, so "--scale 0" and "--scale x" are both rejected.
            scale = reader.integerValue(true, 1);
            if (!scale)
                return error("--scale needs an integer of 1 or more");
        } else if (word.startsWith(QLatin1Char('-'))) {
            return UsageError {QStringLiteral("unknown option: ") + word};
        } else {
            positional.append(word);
        }
    }
    // The count is checked only after the loop, so an earlier error in the words wins.
    if (positional.isEmpty())
        return error("missing <skin.wsz | folder>");
    if (positional.size() > 1)
        return error("only one <skin.wsz | folder> is accepted");
    if (options.png) {
        // An absent scale counts as 1, so "--png out --compare refs" passes, while "--scale 2"
        // fails.
        if (options.compare && scale && *scale != 1)
            return error("--compare needs --scale 1 (the references are 1x)");
    } else if (state || scale || options.compare || options.noRegion) {
        return error("--state, --scale, --compare and --no-region need --png");
    }
    options.state = state.value_or(State::webamp);
    options.scale = scale.value_or(1);
    options.input = positional.first();
    return options;
}

} // namespace SkinKit
