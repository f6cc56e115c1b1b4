// The --help texts of the host tool.
#pragma once

#include <string>

#include "tools/kxhost/launcher_options.h"

namespace kxhost {

// The help of one command, or the general help for kNone and kHelp.
std::string HelpText(Command command);

}  // namespace kxhost
