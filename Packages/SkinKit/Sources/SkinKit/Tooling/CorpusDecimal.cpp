// Formatting and reading of decimals in the "C" locale, whatever the process locale is.
#include "SkinKit/Tooling/CorpusDecimal.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace SkinKit {

namespace {

locale_t cLocale()
{
    // Built once; newlocale is thread-safe and the object is never freed.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

} // namespace

QString CorpusDecimal::fixed1(double value)
{
    std::array<char, 400> buffer {};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, 1);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

QString CorpusDecimal::shortest(double value)
{
    std::array<char, 64> buffer {};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

QString CorpusDecimal::shortestWithFraction(double value)
{
    QString text = shortest(value);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))
        && !text.contains(QLatin1String("inf")) && !text.contains(QLatin1String("nan")))
        text += QLatin1String(".0");
    return text;
}

std::optional<double> CorpusDecimal::parse(const QString& word)
{
    if (word.isEmpty() || word.front().isSpace())
        return std::nullopt;
    const QByteArray bytes = word.toUtf8();
    if (bytes.contains('\0'))
        return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale());
    if (end != bytes.constData() + bytes.size() || end == bytes.constData())
        return std::nullopt;
    return value;
}

double CorpusDecimal::parseChecked(const char* text)
{
    // Overflow gives ±HUGE_VAL and underflow 0, as strtod defines; errno is not consulted.
    return strtod_l(text, nullptr, cLocale());
}

} // namespace SkinKit
