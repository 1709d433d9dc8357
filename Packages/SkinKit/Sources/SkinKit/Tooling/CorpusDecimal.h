// Decimal text of the corpus tooling, independent of the C library's locale. QCoreApplication
// sets that locale from the environment, and under a German locale printf("%.1f") prints a
// comma; the run files, progress lines and reports must always carry a point. Formatting goes
// through std::to_chars and reading through strtod_l on a "C" locale object.
#pragma once

#include <QString>
#include <optional>

namespace SkinKit {

class CorpusDecimal {
public:
    // One digit after the point, rounded as printf("%.1f") rounds: 59.95 → "60.0".
    static QString fixed1(double value);

    // The shortest text that reads back to the same double ("5", "1.5", "1e+30").
    // Not meaningful for NaN or infinities.
    static QString shortest(double value);

    // The shortest text with ".0" appended when it has neither a point nor an exponent:
    // 10 → "10.0", 2.5 → "2.5".
    static QString shortestWithFraction(double value);

    // The whole word read as a number with a point as the decimal separator; spellings of
    // infinity and not-a-number are read as such. Leading white space, trailing characters or
    // an empty word give nothing.
    static std::optional<double> parse(const QString& word);

    // As parse, for the bytes of a JSON number that was already checked against its grammar.
    static double parseChecked(const char* text);
};

} // namespace SkinKit
