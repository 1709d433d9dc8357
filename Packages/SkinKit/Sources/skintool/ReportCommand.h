// "skintool corpus-report": reads a run's records, writes the summary JSON and the markdown
// report. Exit status 0 when the gate passes, 3 when it fails (both files are written either
// way), 1 when an input cannot be read or a file cannot be written (then nothing is written).
//
// Inputs beyond the records: --env names a JSON object whose values are all texts (the
// summary's environment); --crashes names a folder whose regular, non-hidden files are counted
// as crash logs.
#pragma once

namespace SkinKit {
struct CorpusReportOptions;
}

namespace Skintool {

int runReport(const SkinKit::CorpusReportOptions& options);

} // namespace Skintool
