// What kxhost adds to the JVM's options so that a program runs as under
// java: the built-in defaults of the module (the interpreter only, a heap
// of 128 MB) suit the product's small calls, not a launcher. The additions
// come after the configured options, and only when the configuration gives
// no option list of its own (the built-in defaults are in force); with
// --product-defaults there are none.
#pragma once

#include <string>
#include <vector>

#include "tools/kxhost/command_line.h"

namespace kxhost {

struct HostKind;

// True when the configuration gives the host its own JVM option list (the
// KXJVMconfig key of its branch), or when the host is a product tool, which
// has no built-in defaults.
bool ConfigurationGivesOptions(const HostKind& host);

// What run, call and info add for this command line: JavaLauncherOptions()
// when the built-in defaults are in force and --product-defaults is not
// given, else nothing.
std::vector<std::string> LauncherAdditions(const CommandLine& line);

// The JIT (-Xmixed) and the largest heap java would choose itself: a
// quarter of the memory the machine (or the container) gives. A mode or a
// heap that JAVA_TOOL_OPTIONS chooses is taken instead, as java would.
std::vector<std::string> JavaLauncherOptions();

}  // namespace kxhost
