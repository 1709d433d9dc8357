#pragma once

#include <QString>

namespace Support {

// The system's sentence for an errno value ("No such file or directory"), safe from any thread.
QString systemMessage(int error);

} // namespace Support
