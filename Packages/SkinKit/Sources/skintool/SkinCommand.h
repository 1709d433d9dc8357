// The single-skin form: opens a skin archive, or every archive a corpus scan finds in a folder
// (in listing order), with the default archive limits.
//
// For each skin it prints "<path>: ok" or "<path>: partial (N warnings)" on standard output
// (--verbose adds each warning and each fallback, indented by two spaces), or "<path>: " and the
// skin engine's error on standard error. With --png it renders the main window and writes the
// PNG: to the named file for a file input, or below the named folder at the skin's relative
// path with ".png" for its extension. With --compare the reference is the same relative ".png"
// path below the reference folder (for a file input, its file name with ".png"); the six counts
// of ImageDiff::compare at tolerance 2 are printed, and a skin passes when no pixel outside
// ignored rectangles is beyond tolerance. Exit status 1 when any skin failed to open, write or
// compare, else 0.
#pragma once

namespace SkinKit {
struct SkintoolOptions;
}

namespace Skintool {

int runSkin(const SkinKit::SkintoolOptions& options);

} // namespace Skintool
