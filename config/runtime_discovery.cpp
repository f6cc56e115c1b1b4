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

// The first candidate base + suffix that holds the runtime library. A
// candidate that cannot be looked at (no memory for its text) ends the search
// and sets *incomplete: a later one would not be the first.
template <size_t N>
bool FindCandidate(const CKX_StringRef& base, const char16_t* const (&suffixes)[N],
                   CKX_StringRef* directory, bool* incomplete) {
  for (const char16_t* suffix : suffixes) {
    TextBuilder probe(base);
    probe.Add(suffix);
    CKX_StringRef candidate(probe.Result());
    probe.Add(kx_profile::kPathSeparator).Add(kx_profile::kJvmProbeFile);
    if (probe.Failed()) {
      *incomplete = true;
      return false;
    }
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
  CKX_StringRef version_name;
  if (!kx_cfg::OpenRootKey(KX_HKEY_LOCAL_MACHINE, kx_profile::kJavaSoftKey, KEY_READ, root.Out()) ||
      kx_cfg::QueryValue(root.Get(), u"CurrentVersion", &version_name) != 0 ||
      FAILED(kx_cfg::OpenSubKeyPath(root.Get(), version_name.Text(), version.Out()))) {
    return false;
  }
  return SUCCEEDED(kx_cfg::QueryValue(version.Get(), u"JavaHome", home));
}

bool EndsWith(const char16_t* text, size_t length, const char16_t* tail) {
  size_t tail_length = wcslen(tail);
  return length >= tail_length && wcscmp(text + length - tail_length, tail) == 0;
}

// The Java home of the launcher file at path: the file resolved through its
// links, its name and launcher folder cut off, and the runtime folder too
// when the runtime lies inside a JDK (whose candidates reach into it).
bool LauncherJavaHome(const CKX_StringRef& path, CKX_StringRef* home, bool* incomplete) {
  char16_t resolved[kPathCapacity] = {};
  DWORD length = OsResolvePath(path.Text(), resolved, kPathCapacity);
  if (length == 0 || length >= kPathCapacity) return false;
  size_t end = length;
  while (end > 0 && resolved[end - 1] != kx_profile::kPathSeparator[0]) --end;
  if (end == 0) return false;
  resolved[--end] = 0;
  if (!EndsWith(resolved, end, kx_profile::kJavaLauncherDir)) return false;
  end -= wcslen(kx_profile::kJavaLauncherDir);
  resolved[end] = 0;
  if (EndsWith(resolved, end, kx_profile::kJdkRuntimeDir)) {
    resolved[end - wcslen(kx_profile::kJdkRuntimeDir)] = 0;
  }
  if (resolved[0] == 0) return false;
  home->AssignCopy(resolved);
  if (home->Text() == nullptr) *incomplete = true;
  return home->Text() != nullptr;
}

// The first launcher file in the absolute directories of PATH. Relative and
// empty entries (the current directory) are passed over, as the library
// search passes them over, and so is an entry too long to be a path.
bool FindLauncherOnPath(const OldPath& path, CKX_StringRef* launcher, bool* incomplete) {
  if (path.state != EnvRead::kRead || path.value.Text() == nullptr) return false;
  const char16_t separator = kx_profile::kListSeparator[0];
  for (const char16_t* entry = path.value.Text(); *entry != 0;) {
    const char16_t* end = entry;
    while (*end != 0 && *end != separator) ++end;
    size_t length = static_cast<size_t>(end - entry);
    if (length > 0 && length < kPathCapacity && entry[0] == kx_profile::kPathSeparator[0]) {
      char16_t directory[kPathCapacity];
      for (size_t i = 0; i < length; ++i) directory[i] = entry[i];
      directory[length] = 0;
      TextBuilder file(directory);
      file.Add(kx_profile::kPathSeparator).Add(kx_profile::kJavaLauncherName);
      if (file.Failed()) *incomplete = true;
      if (!file.Failed() && GetFileAttributesW(file.Text()) == FILE_ATTRIBUTE_NORMAL) {
        launcher->AssignRef(file.Result());
        return true;
      }
    }
    entry = *end == 0 ? end : end + 1;
  }
  return false;
}

// The system's default runtime, where the JavaSoft key has no Java home to
// give: its fixed place, else the runtime of the launcher found on PATH.
bool FindSystemJavaHome(const OldPath& path, CKX_StringRef* home, bool* incomplete) {
  if (kx_profile::kSystemJavaHome == nullptr) return false;
  if (GetFileAttributesW(kx_profile::kSystemJavaHome) == FILE_ATTRIBUTE_DIRECTORY) {
    home->Assign(kx_profile::kSystemJavaHome);
    if (home->Text() == nullptr) *incomplete = true;
    return home->Text() != nullptr;
  }
  CKX_StringRef launcher;
  return FindLauncherOnPath(path, &launcher, incomplete) &&
         LauncherJavaHome(launcher, home, incomplete);
}

// Texts that are there but cannot be read or made (no memory) set
// *incomplete; a JAVA_HOME that cannot be read ends the search, since the
// other sources come after it.
bool FindJavaHome(const OldPath& path, CKX_StringRef* home, bool* incomplete) {
  EnvRead state = kx_cfg::ReadEnvironmentDirectory(u"JAVA_HOME", home->ReleaseForOutput());
  if (state == EnvRead::kRead) return true;
  if (state == EnvRead::kUnreadable) {
    *incomplete = true;
    return false;
  }
  return ReadRegistryJavaHome(home) || FindSystemJavaHome(path, home, incomplete);
}

}  // namespace

// A search that could not look everywhere (a text that could not be read or
// made for lack of memory) fails: the bootstrap then loads nothing and the
// next call searches again, where loading now would remember the runtime's
// name as not loadable for the rest of the process.
bool CKX_JVMConfigInfo::LocateJavaRuntime() {
  if (PathEdited.load() != 0) return true;
  if (DevelopmentHost != 0) return PrependProductJavaPath();

  OldPath old;
  ReadOldPath(&old);
  if (old.state == EnvRead::kUnreadable) return false;
  bool incomplete = false;
  CKX_StringRef directory;
  if (!JavaHomeDisabled()) {
    CKX_StringRef home;
    if (FindJavaHome(old, &home, &incomplete) &&
        FindCandidate(home, kx_profile::kJavaHomeCandidates, &directory, &incomplete)) {
      if (PrependDirectory(directory, old) != 0) {
        PathEdited.store(1);
        return true;
      }
      incomplete = true;
    }
    // What the Java home would have given comes before the module's folder.
    if (incomplete) return false;
  }

  char16_t module_directory[kPathCapacity] = {};
  if (!kx_cfg::ReadOwnModuleDirectory(module_directory)) return false;
  CKX_StringRef base(CKX_StringRef::CopyTag{}, module_directory);
  if (base.Get() == nullptr) return false;
  if (!FindCandidate(base, kx_profile::kModuleDirCandidates, &directory, &incomplete)) {
    if (incomplete) return false;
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
  CKX_StringRef jre_bin;
  if (!GetJDKLocation(jdk.ReleaseForOutput())) return false;
  if (!GetJREBinLocation(jre_bin.ReleaseForOutput())) return false;
  if (jdk.Length() <= 1 || jre_bin.Length() <= 1) return false;

  TextBuilder value(jdk);
  value.Add(kx_profile::kJdkBinDir).Add(kx_profile::kListSeparator).Add(jre_bin);
  if (old.state == EnvRead::kRead) value.Add(kx_profile::kListSeparator).Add(old.value);
  BOOL replaced = ReplacePath(value, old);
  if (replaced != 0) PathEdited.store(1);
  return replaced == 1;
}
