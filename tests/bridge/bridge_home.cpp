// The test home of the bridge suites on POSIX: the option list and the
// JDK and JRE locations in the home's own system.reg.
#include <memory>

#include "tests/bridge/bridge_test_support.h"
#include "tests/support/test_support.h"

namespace kx_bridge_test {

const std::string& PrepareHome(bool check_jni) {
  static std::unique_ptr<kx_test::TempDir> home;
  if (home) return home->path();
  home = std::make_unique<kx_test::TempDir>();
  const std::string config = *home / "config";
  kx_test::MakeDirs(config);
  kx_test::MakeDirs(*home / "data");
  std::string reg =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Vorlane\\Corvenna\\17.0\\Java\\KXRTConfig\\KXJVMconfig]\r\n";
  reg += check_jni ? "\"Count\"=\"2\"\r\n\"0\"=\"-Xmx128m\"\r\n\"1\"=\"-Xcheck:jni\"\r\n"
                   // The whole heap committed and touched at start, so that the
                   // process's resident size measures the module, not the JVM
                   // filling its young generation.
                   : "\"Count\"=\"3\"\r\n\"0\"=\"-Xmx128m\"\r\n\"1\"=\"-Xms128m\"\r\n"
                     "\"2\"=\"-XX:+AlwaysPreTouch\"\r\n";
  reg += "\r\n[HKEY_LOCAL_MACHINE\\Software\\Vorlane\\Corvenna\\17.0\\Java]\r\n";
  reg += "\"JDKLocation\"=\"" + kx_test::ToUtf8(kJdkLocation) + "\"\r\n";
  reg += "\"JREBinLocation\"=\"" + kx_test::ToUtf8(kJreBinLocation) + "\"\r\n";
  kx_test::WriteFile(config + "/system.reg", reg);
  kx_test::SetEnv("KX170_CONFIG_DIR", config.c_str());
  kx_test::SetEnv("XDG_DATA_HOME", (*home / "data").c_str());
  kx_test::SetEnv("JAVA_HOME", kx_test::RequiredEnv("KX_TEST_JAVA_HOME").c_str());
  kx_test::SetEnv("CLASSPATH", nullptr);
  return home->path();
}

std::string LogFile() { return PrepareHome() + "/data/vm.out"; }

}  // namespace kx_bridge_test
