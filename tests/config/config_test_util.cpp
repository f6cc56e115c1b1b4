/*
 * Builds the surroundings of a configuration test: registry and settings files in a temporary
 * directory, a probe program posing as a given host, and the paths to expect from it. A ConfigDir
 * comes first, because it points the environment at its directory; the write methods then fill
 * that directory, and RunProbe starts a probe that inherits the variables. These belong to the
 * whole process, so the ConfigDir made last decides what is read.
 */
#include "tests/config/config_test_util.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

namespace config_test {

namespace {

// Puts a backslash before each backslash and quote, so C:\a is written as C:\\a. RegText applies
// it to names and values but not to key paths, whose backslashes stand single in a .reg file.
std::string Escape(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '\\' || c == '"') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::string RegText(const std::vector<RegKey>& keys) {
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
  for (const RegKey& key : keys) {
    text += "[" + key.path + "]\r\n";
    for (const auto& value : key.values) {
      text += "\"" + Escape(value.first) + "\"=\"" + Escape(value.second) + "\"\r\n";
    }
    text += "\r\n";
  }
  return text;
}

ConfigDir::ConfigDir() {
  kx_test::SetEnv("KX170_CONFIG_DIR", dir_.path().c_str());
  kx_test::MakeDirs(dir_ / "data");
  kx_test::SetEnv("XDG_DATA_HOME", (dir_ / "data").c_str());
}

void ConfigDir::WriteRegistry(const std::vector<RegKey>& keys) {
  std::vector<RegKey> machine;
  std::vector<RegKey> user;
  for (const RegKey& key : keys) {
    (StartsWith(key.path, "HKEY_CURRENT_USER") ? user : machine).push_back(key);
  }
  // Both files are written on every call, even with no keys, so a call replaces the whole registry
  // instead of adding to it.
  kx_test::WriteFile(dir_ / "system.reg", RegText(machine));
  kx_test::WriteFile(dir_ / "user.reg", RegText(user));
}

void ConfigDir::WriteSettings(const std::string& ini_text) {
  kx_test::WriteFile(dir_ / "kx170.ini", ini_text);
}

std::string CopyProbe(const std::string& directory, const std::string& name) {
  std::string probe = kx_test::RequiredEnv("KX_TEST_OUT_DIR") + "/config_probe";
  std::string copy = directory + "/" + name;
  kx_test::MakeDirs(directory);
  kx_test::WriteFile(copy, kx_test::ReadFile(probe));
  chmod(copy.c_str(), 0755);
  return copy;
}

std::string RunProbe(const std::string& directory, const std::string& name,
                     const std::vector<std::string>& args, int* status) {
  return kx_test::RunWithOutput(CopyProbe(directory, name), args, status);
}

std::string TextOf(IKX_String* string, bool release) {
  // TakeText gives up one reference, so an extra one is taken first when the caller wants to keep
  // its own.
  if (string != nullptr && !release) string->AddRef();
  return kx_test::TakeText(string);
}

void Touch(const std::string& path) { kx_test::WriteFile(path, ""); }

std::string DefaultSystemList(const std::string& directory) {
  static const char* const kItems[] = {"/fop-0.20.5/build/fop.jar",
                                       "/fop-0.20.5/lib/batik.jar",
                                       "/fop-0.20.5/lib/xalan-2.4.1.jar",
                                       "/fop-0.20.5/lib/xercesImpl-2.2.1.jar",
                                       "/fop-0.20.5/lib/xml-apis.jar",
                                       "/fop-0.20.5/lib/avalon-framework-cvs-20020806.jar",
                                       "/fop-0.20.5/lib/logkit-1.0.jar",
                                       "/fop-0.20.5/lib/jimi-1.0.jar",
                                       "/kxejbclient170.jar",
                                       "/kxjdbc12170.jar"};
  std::string list;
  for (const char* item : kItems) {
    if (!list.empty()) list += ":";
    list += directory + item;
  }
  return list;
}

std::string PathOfLength(const std::string& base, size_t length) {
  std::string path = base;
  while (path.size() < length) {
    // From a base of 10 characters to a length of 213, left is 202, 101 and 10, giving segments of
    // 100, 90 and 10. Taking 100 at the second step would leave room for a bare slash only.
    size_t left = length - path.size() - 1;  // after the next "/"
    // Leave at least two characters for the last segment.
    size_t segment = left > 100 ? (left - 100 < 2 ? 90 : 100) : left;
    path += "/" + std::string(segment, 'p');
  }
  return path;
}

std::string ExecutableDirectory() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return std::string();
  // readlink writes no terminator, so the returned length bounds the text. The last slash is cut
  // off below because the items of DefaultSystemList bring their own.
  std::string file(path, static_cast<size_t>(length));
  return file.substr(0, file.rfind('/'));
}

}  // namespace config_test
