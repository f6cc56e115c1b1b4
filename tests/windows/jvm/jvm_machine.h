// The machine a real-JVM case starts from, and where the test runtime is:
// no product or JavaSoft keys in the registry, no CLASSPATH, PATH the
// system's folder only, JAVA_HOME the test runtime (KX_TEST_JAVA_HOME, a
// Java home with bin\server\jvm.dll).
#pragma once

#include <string>

namespace kx_win_jvm {

constexpr char kSystemPath[] = "C:\\windows\\system32";

std::string JavaHome();
std::string RuntimeLibrary();  // JavaHome()\bin\server\jvm.dll

void ResetMachine();

// The JVM log's default place: vm.out in the local application data folder.
std::string DefaultLogFile();

}  // namespace kx_win_jvm
