// Lines on the program's standard output and error, as UTF-8.
#pragma once

#include <QString>

namespace Skintool {

void printOut(const QString& line);
void printError(const QString& line);

// A usage error: the message, then the form's usage line, on standard error. Exit status 2.
int usageError(const QString& message, const QString& usage);

} // namespace Skintool
