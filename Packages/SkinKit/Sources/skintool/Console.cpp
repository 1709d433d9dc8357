/*
 * Writes one UTF-8 line to standard output or standard error and flushes after each, so lines on
 * the two streams appear in the order written; usageError prints a message and the usage text,
 * then returns 2.
 */
#include "Console.h"

#include <cstdio>

namespace Skintool {

namespace {

void print(std::FILE* stream, const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void printOut(const QString& line)
{
    print(stdout, line);
}

void printError(const QString& line)
{
    print(stderr, line);
}

int usageError(const QString& message, const QString& usage)
{
    printError(message);
    printError(usage);
    return 2;
}

} // namespace Skintool
