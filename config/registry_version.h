// One version of the registry for the length of a JVM start.
//
// On Linux each hive is a file that may be replaced at any moment, and every
// key opened from the root reads the file's latest version: a start that
// reads its option list and then its properties could get them from two
// versions. While a RegistryVersionScope lives on a thread, the
// configuration code of that thread opens every key below one root key per
// hive (and access), opened on first use and held to the scope's end, so
// that each hive is read once and the start sees one version of it; a
// change shows from the next start on. Scopes nest (the outermost one
// holds). On Windows the held root is a handle to the live registry, which
// changes nothing there.
#pragma once

namespace kx_cfg {

class RegistryVersionScope {
 public:
  RegistryVersionScope();
  ~RegistryVersionScope();
  RegistryVersionScope(const RegistryVersionScope&) = delete;
  RegistryVersionScope& operator=(const RegistryVersionScope&) = delete;
};

}  // namespace kx_cfg
