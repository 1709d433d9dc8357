// "skintool corpus": runs the corpus runner with the live hooks over a folder. Progress lines go
// to standard error. Exit status 0 when the run completes, 1 when it cannot start; the
// watchdog ends the process itself with 124 or 125.
#pragma once

namespace SkinKit {
struct CorpusOptions;
}

namespace Skintool {

int runCorpus(const SkinKit::CorpusOptions& options);

} // namespace Skintool
