/*
 * Copies the parsed corpus options into a CorpusRunner configuration, runs the runner with the
 * live hooks and sends each progress line to standard error. A CorpusRunError becomes one prefixed
 * line and status 1.
 */
#include "CorpusCommand.h"

#include "Console.h"
#include "SkinKit/Tooling/CorpusOptions.h"
#include "SkinKit/Tooling/CorpusRunError.h"
#include "SkinKit/Tooling/CorpusRunner.h"

namespace Skintool {

int runCorpus(const SkinKit::CorpusOptions& options)
{
    SkinKit::CorpusRunner::Config config;
    config.timeout = options.timeout;
    config.maxMemoryMiB = options.maxMemoryMiB;
    config.sample = options.sample;
    config.seed = options.seed;
    config.resume = options.resume;
    config.manifest = options.manifest;
    // Any Config field not set above keeps its default value.
    SkinKit::CorpusRunner runner(options.input, options.out, config, SkinKit::CorpusRunner::Hooks::live(),
                                 [](const QString& line) { printError(line); });
    // Only CorpusRunError is caught; any other exception leaves runCorpus.
    try {
        runner.run();
    } catch (const SkinKit::CorpusRunError& error) {
        printError(QStringLiteral("skintool: ") + error.description());
        return 1;
    }
    return 0;
}

} // namespace Skintool
