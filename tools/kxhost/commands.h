// The subcommands; each returns the process's exit status.
#pragma once

#include "tools/kxhost/launcher_options.h"

namespace kxhost {

int RunCommand(const CommandLine& line);
int CallCommand(const CommandLine& line);
int InfoCommand(const CommandLine& line);

}  // namespace kxhost
