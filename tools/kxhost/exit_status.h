// Exit statuses and the one-line messages of the host tool.
#pragma once

#include <string>

namespace kxhost {

constexpr int kExitOk = 0;
// The module, the JVM, a class, a method or the Java code failed.
constexpr int kExitFailure = 1;
// The command line was wrong: an option, an argument, a signature.
constexpr int kExitUsage = 2;

// Prints "kxhost: " + message as one line on standard error; returns status.
int Report(int status, const std::string& message);

}  // namespace kxhost
