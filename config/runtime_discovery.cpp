// Java runtime discovery: finds a directory that holds the Java runtime
// library and puts it in front of PATH, so that loading the library by its
// bare name succeeds.
#include <cstddef>

#include "config/config_internal.h"
#include "config/jvm_config_info.h"
#include "config/profile.h"
#include "os/environment.h"
#include "os/file.h"
#include "os/wide.h"

namespace {

using kx_cfg::EnvRead;
using kx_cfg::kPathCapacity;
using kx_cfg::TextBuilder;

constexpr const char16_t* kPathVariable = u"PATH";

// The value of PATH before it is edited. When PATH is set but could not be
// read, it is never replaced: its old value would be lost.
struct OldPath {
  EnvRead state = EnvRead::kMissing;
  CKX_StringRef value;
};

void ReadOldPath(OldPath* path) {
  path->state = kx_cfg::ReadEnvironment(kPathVariable, path->value.ReleaseForOutput());
}

// Replaces PATH with the built text; 0 (as a failed SetEnvironmentVariableW)
// when the text is incomplete or the old value was unreadable.
BOOL ReplacePath(const TextBuilder& value, const OldPath& old) {
  if (old.state == EnvRead::kUnreadable || value.Failed() || value.Text() == nullptr) {
    return FALSE;
  }
  return SetEnvironmentVariableW(kPathVariable, value.Text());
}

// directory + ":" [+ old PATH] into PATH.
BOOL PrependDirectory(const CKX_StringRef& directory, const OldPath& old) {
  TextBuilder value(directory);
  value.Add(kx_profile::kListSeparator);
  if (old.state == EnvRead::kRead) value.Add(old.value);
  return ReplacePath(value, old);
}

// The first candidate base + suffix that holds the runtime library.
template <size_t N>
bool FindCandidate(const CKX_StringRef& base, const char16_t* const (&suffixes)[N],
                   CKX_StringRef* directory) {
  for (const char16_t* suffix : suffixes) {
    TextBuilder probe(base);
    probe.Add(suffix);
    CKX_StringRef candidate(probe.Result());
    probe.Add(kx_profile::kPathSeparator).Add(kx_profile::kJvmProbeFile);
    if (probe.Failed()) continue;
    if (GetFileAttributesW(probe.Text()) != INVALID_FILE_ATTRIBUTES) {
      directory->AssignRef(candidate);
      return true;
    }
  }
  return false;
}

// The product setting "KXJRENOTUSECURRENT" = 1 keeps the Java home out of
// the search.
bool JavaHomeDisabled() {
  char16_t setting[3] = {};  // two characters as the setting asks, and a guard
  int count = ReadProductSetting(u"KX", u"KXJRENOTUSECURRENT", u"0", setting, 2);
  return (count == 1 || count == 2) && _wtoi(setting) == 1;
}

// "JavaHome" of the current runtime in the Java runtime's own registry key.
bool ReadRegistryJavaHome(CKX_StringRef* home) {
  kx_cfg::ScopedKey root;
  kx_cfg::ScopedKey version;
  CKX_StringRef versionName;
  if (!kx_cfg::OpenRootKey(KX_HKEY_LOCAL_MACHINE, u"Software\\JavaSoft\\Java Runtime Environment",
                           KEY_READ, root.Out()) ||
      kx_cfg::QueryValue(root.Get(), u"CurrentVersion", &versionName) != 0 ||
      FAILED(kx_cfg::OpenSubKeyPath(root.Get(), versionName.Text(), version.Out()))) {
    return false;
  }
  return SUCCEEDED(kx_cfg::QueryValue(version.Get(), u"JavaHome", home));
}

bool FindJavaHome(CKX_StringRef* home) {
  if (kx_cfg::ReadEnvironmentDirectory(u"JAVA_HOME", home->ReleaseForOutput()) == EnvRead::kRead)
    return true;
  return ReadRegistryJavaHome(home);
}

}  // namespace

bool CKX_JVMConfigInfo::LocateJavaRuntime() {
  if (PathEdited.load() != 0) return true;
  if (DevelopmentHost != 0) return PrependProductJavaPath();

  OldPath old;
  ReadOldPath(&old);
  CKX_StringRef directory;
  if (!JavaHomeDisabled()) {
    CKX_StringRef home;
    if (FindJavaHome(&home) && FindCandidate(home, kx_profile::kJavaHomeCandidates, &directory) &&
        PrependDirectory(directory, old) != 0) {
      PathEdited.store(1);
      return true;
    }
  }

  char16_t moduleDirectory[kPathCapacity] = {};
  if (!kx_cfg::ReadOwnModuleDirectory(moduleDirectory)) return false;
  CKX_StringRef base(CKX_StringRef::CopyTag{}, moduleDirectory);
  if (!FindCandidate(base, kx_profile::kModuleDirCandidates, &directory)) {
    PrependProductJavaPath();
    return true;
  }
  BOOL replaced = PrependDirectory(directory, old);
  if (replaced != 0) PathEdited.store(1);
  return replaced == 1;
}

bool CKX_JVMConfigInfo::PrependProductJavaPath() {
  OldPath old;
  ReadOldPath(&old);
  CKX_StringRef jdk;
  CKX_StringRef jreBin;
  if (!GetJDKLocation(jdk.ReleaseForOutput())) return false;
  if (!GetJREBinLocation(jreBin.ReleaseForOutput())) return false;
  if (jdk.Length() <= 1 || jreBin.Length() <= 1) return false;

  TextBuilder value(jdk);
  value.Add(kx_profile::kJdkBinDir).Add(kx_profile::kListSeparator).Add(jreBin);
  if (old.state == EnvRead::kRead) value.Add(kx_profile::kListSeparator).Add(old.value);
  BOOL replaced = ReplacePath(value, old);
  if (replaced != 0) PathEdited.store(1);
  return replaced == 1;
}
