// Versions: kxhost's own ("kxhost --version"), and the Java runtime's as
// the java launcher prints it (java.lang.VersionProps, called through JNI).
#pragma once

#include <string>

#include "kxjvm170/ikx_javavm.h"

namespace kxhost {

// "kxhost 17.0.0"
std::string KxhostVersionLine();

// The runtime's lines as java prints them, on standard output or error.
// False with *error when the runtime's text could not be had.
bool PrintJavaVersion(IKX_JavaVM* vm, bool to_stdout, std::string* error);

}  // namespace kxhost
