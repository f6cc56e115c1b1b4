// What run and call share around the Java call: the start request made from
// the launcher options, the version output, the class from -jar.
#pragma once

#include <cstddef>
#include <string>

#include "tools/kxhost/command_line.h"
#include "tools/kxhost/session.h"

namespace kxhost {

// The host's class path is the jar of -jar, else the one of -cp.
StartRequest StartRequestFor(const CommandLine& line);

// The size the last option of the command line with this prefix ("-Xss",
// "-Xmx", "-Xms") gives, in the launcher's syntax; 0 when there is none.
std::size_t LastSizeOption(const CommandLine& line, const char* prefix);

// The stack of the thread that runs the JVM and main, as the java launcher
// sizes it: the last -Xss of the command line, else the JVM's default.
std::size_t MainThreadStack(const CommandLine& line);

// Checks made before the JVM starts: the jar of -jar must be readable.
// kExitOk, or the status of the message printed.
int CheckBeforeStart(const CommandLine& line);

// Prints the versions when the command line asks for them. True when the
// command ends there (-version, --version); *status is then its status.
bool ShowVersionIfAsked(const Session& session, const CommandLine& line, int* status);

// The class to use: the Main-Class of the -jar file, else the first argument.
// *rest is the index of the first argument after the class.
bool ClassToUse(const Session& session, const CommandLine& line, std::string* class_name,
                size_t* rest, std::string* error);

}  // namespace kxhost
