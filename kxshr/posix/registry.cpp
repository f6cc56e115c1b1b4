// The two hives of the registry on Linux, each a .reg file read again when
// it changes (see file_cache.h), and OpenRegistryKey over them.
#include <memory>

#include "common/no_destructor.h"
#include "config_text/config_paths.h"
#include "kxshr/file_cache.h"
#include "kxshr/reg_parser.h"
#include "kxshr/registry_key.h"
#include "kxshr/results.h"
#include "kxshr/string_object.h"

namespace kx_shr {
namespace {

using HiveCache = CachedFile<RegHive>;

std::shared_ptr<const RegHive> LoadHive(const std::string& path, const char16_t* root_name) {
  kx_config_text::ConfigDiagnostics diagnostics(path);
  RegHiveBuilder builder;
  {
    std::string bytes = kx_config_text::ReadConfigBytes(path, diagnostics);
    kx_config_text::ConfigLineReader lines(bytes, diagnostics);
    ParseRegLines(&lines, root_name, diagnostics, &builder);
  }  // the file's bytes are let go before the hive is made
  return builder.Finish();
}

std::shared_ptr<const RegHive> LoadMachineHive(const std::string& path) {
  return LoadHive(path, u"HKEY_LOCAL_MACHINE");
}

std::shared_ptr<const RegHive> LoadUserHive(const std::string& path) {
  return LoadHive(path, u"HKEY_CURRENT_USER");
}

HiveCache& MachineHives() {
  static kx_common::NoDestructor<HiveCache> cache(&LoadMachineHive);
  return *cache.get();
}

HiveCache& UserHives() {
  static kx_common::NoDestructor<HiveCache> cache(&LoadUserHive);
  return *cache.get();
}

// The roots come as 32-bit handle values, possibly sign-extended to 64 bits.
HiveCache* CacheForRoot(uintptr_t root) {
  auto low = static_cast<uint32_t>(root);
  uint64_t high = static_cast<uint64_t>(root) >> 32;
  if (high != 0 && high != 0xFFFFFFFFu) return nullptr;
  if (low == KX_HKEY_LOCAL_MACHINE) return &MachineHives();
  if (low == KX_HKEY_CURRENT_USER) return &UserHives();
  return nullptr;
}

std::string FileForRoot(uintptr_t root) {
  return static_cast<uint32_t>(root) == KX_HKEY_LOCAL_MACHINE ? kx_config_text::SystemRegistryFile()
                                                              : kx_config_text::UserRegistryFile();
}

}  // namespace

}  // namespace kx_shr

extern "C" KXSHR_API HRESULT OpenRegistryKey(uintptr_t root, IKX_String* path, uint32_t /*access*/,
                                             IKX_RegKey** out) {
  using namespace kx_shr;
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  HiveCache* cache = CacheForRoot(root);
  if (cache == nullptr || path == nullptr) return E_INVALIDARG;
  return Guarded([&] {
    std::shared_ptr<const RegHive> hive = cache->Get(FileForRoot(root));
    RegKeyRef key;
    if (!hive->FindPath(hive->Root(), TextOf(path), &key)) return kNotFound;
    return NewRegistryKey(std::move(hive), key, out);
  });
}
