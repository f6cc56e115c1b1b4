// "-jar FILE": the jar is the class path, and its manifest's Main-Class is
// the class to run, read through the JVM's own java.util.jar.JarFile.
#pragma once

#include <string>

#include "kxjvm170/ikx_javavm.h"

namespace kxhost {

// A file that can be opened for reading.
bool IsReadableFile(const std::string& path);

// The Main-Class attribute of the jar's manifest. False with *error when the
// jar cannot be read or names no main class.
bool ReadMainClass(IKX_JavaVM* vm, const std::string& jar, std::string* main_class,
                   std::string* error);

}  // namespace kxhost
