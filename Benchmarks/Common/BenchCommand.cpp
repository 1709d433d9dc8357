/*
 * Registers each BenchCommand in a process-wide list as it is built, and looks one up by argv[1].
 */
#include "BenchCommand.h"

#include <cstring>
#include <vector>

namespace {

// Filled by static objects before main, read only after.
std::vector<const BenchCommand*>& commands()
{
    // Built at first use, so static commands in any translation unit can register before main.
    static std::vector<const BenchCommand*> registered;
    return registered;
}

} // namespace

BenchCommand::BenchCommand(const char* flag, Job run) : flag_(flag), run_(run)
{
    commands().push_back(this);
}

const BenchCommand* BenchCommand::named(int argc, char** argv)
{
    if (argc != 3)
        return nullptr;
    for (const BenchCommand* command : commands()) {
        if (std::strcmp(argv[1], command->flag_) == 0)
            return command;
    }
    return nullptr;
}
