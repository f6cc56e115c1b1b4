// The .reg reader on arbitrary bytes: decoding (UTF-8, UTF-16LE with a
// byte-order mark), parsing, the hive made of what was read, and the key
// objects of the library over it. Beyond what the sanitizers catch, the hive
// must answer consistently for every key path the file's sections name:
//   - the path in the other case, with stray separators, names the same key;
//   - the key is reached piece by piece, through every key above it;
//   - nothing is found below a key that is missing;
//   - every string value enumerated by index is found by its name, in
//     either case, with the same data, and no name is enumerated twice;
//   - the IKX_RegKey of the key answers the same, and releasing every object
//     gives back every block.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "config_text/config_file.h"
#include "config_text/name_case.h"
#include "fuzz/fuzz_support.h"
#include "kxshr/hive.h"
#include "kxshr/reg_parser.h"
#include "kxshr/registry_key.h"
#include "kxshr/string_object.h"
#include "platform/kxshr.h"

namespace {

using kx_fuzz::SwapCase;
using kx_shr::RegHive;
using kx_shr::RegKeyRef;
using kx_shr::RegValueView;

constexpr size_t kMaxPaths = 64;
constexpr size_t kMaxValues = 256;

bool Same(RegKeyRef a, RegKeyRef b) { return a.index == b.index && a.path_length == b.path_length; }

// The key paths below the root that the file's [sections] name, and the
// paths above them; at most kMaxPaths.
std::vector<std::u16string> SectionPaths(const std::string& bytes) {
  kx_config_text::ConfigDiagnostics diagnostics("fuzz.reg");
  kx_config_text::ConfigLineReader lines(bytes, diagnostics);
  kx_config_text::ConfigLine line{0, {}, nullptr};
  std::vector<std::u16string> paths;
  while (paths.size() < kMaxPaths && lines.Next(&line)) {
    std::u16string_view text = kx_fuzz::Trim(line.text);
    size_t close = text.rfind(u']');
    if (text.empty() || text[0] != u'[' || close == std::u16string_view::npos) continue;
    std::u16string_view path = text.substr(1, close - 1);
    size_t root = path.find(u'\\');
    if (root == std::u16string_view::npos) continue;
    path.remove_prefix(root + 1);
    paths.emplace_back(path);
    size_t cut = path.rfind(u'\\');
    if (cut != std::u16string_view::npos && paths.size() < kMaxPaths) {
      paths.emplace_back(path.substr(0, cut));
    }
  }
  return paths;
}

void CheckValues(const RegHive& hive, RegKeyRef key) {
  std::set<std::u16string> names;
  RegValueView value;
  for (size_t i = 0; i < kMaxValues && hive.StringValueAt(key, i, &value); ++i) {
    KX_FUZZ_CHECK(value.is_string);
    KX_FUZZ_CHECK(names.insert(kx_config_text::FoldedName(value.name)).second);
    for (const std::u16string& name : {std::u16string(value.name), SwapCase(value.name)}) {
      RegValueView found;
      KX_FUZZ_CHECK(hive.FindValue(key, name, &found));
      KX_FUZZ_CHECK(found.is_string && found.data == value.data && found.name == value.name);
    }
  }
}

// The key object answers as the hive does.
void CheckKeyObject(std::shared_ptr<const RegHive> hive, RegKeyRef key) {
  IKX_RegKey* object = nullptr;
  if (kx_shr::NewRegistryKey(hive, key, &object) != S_OK) return;
  for (int32_t i = 0; i < static_cast<int32_t>(kMaxValues); ++i) {
    IKX_String* name = nullptr;
    IKX_String* data = nullptr;
    RegValueView expected;
    bool present = hive->StringValueAt(key, static_cast<size_t>(i), &expected);
    KX_FUZZ_CHECK((object->EnumValue(i, &name, &data) == S_OK) == present);
    if (!present) {
      KX_FUZZ_CHECK(name == nullptr && data == nullptr);
      break;
    }
    KX_FUZZ_CHECK(kx_shr::TextOf(name) == expected.name && kx_shr::TextOf(data) == expected.data);
    IKX_String* queried = nullptr;
    KX_FUZZ_CHECK(object->QueryStringValue(name, &queried) == S_OK);
    KX_FUZZ_CHECK(kx_shr::TextOf(queried) == expected.data);
    queried->Release();
    name->Release();
    data->Release();
  }
  IKX_String* empty = nullptr;
  IKX_RegKey* same = nullptr;
  if (kx_shr::NewString(u"\\", &empty) == S_OK) {
    KX_FUZZ_CHECK(object->OpenSubKey(empty, KEY_READ, &same) == S_OK);
    same->Release();
    empty->Release();
  }
  object->Release();
}

void CheckPath(const std::shared_ptr<const RegHive>& hive, const std::u16string& path) {
  RegKeyRef key;
  RegKeyRef other;
  bool found = hive->FindPath(hive->Root(), path, &key);
  std::u16string variant = u"\\" + SwapCase(path) + u"\\\\";
  KX_FUZZ_CHECK(hive->FindPath(hive->Root(), variant, &other) == found);
  if (!found) {
    KX_FUZZ_CHECK(!hive->FindPath(hive->Root(), path + u"\\x", &other));
    return;
  }
  KX_FUZZ_CHECK(Same(key, other));
  RegKeyRef step = hive->Root();
  kx_shr::ForEachPathPiece(path, [&](std::u16string_view piece) {
    KX_FUZZ_CHECK(hive->FindPath(step, piece, &step));
    return true;
  });
  KX_FUZZ_CHECK(Same(step, key));
  KX_FUZZ_CHECK(hive->FindPath(key, u"", &other) && Same(other, key));
  CheckValues(*hive, key);
  CheckKeyObject(hive, key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kx_config_text::kMaxConfigFileSize) return 0;
  const int64_t live_blocks = SharedDiagnostic(KX_DIAG_LIVE_BLOCKS, 0);
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::shared_ptr<const RegHive> hive;
  {
    kx_config_text::ConfigDiagnostics diagnostics("fuzz.reg");
    kx_shr::RegHiveBuilder builder;
    kx_config_text::ConfigLineReader lines(bytes, diagnostics);
    kx_shr::ParseRegLines(&lines, u"HKEY_LOCAL_MACHINE", diagnostics, &builder);
    hive = builder.Finish();
  }
  CheckPath(hive, u"");
  for (const std::u16string& path : SectionPaths(bytes)) CheckPath(hive, path);
  KX_FUZZ_CHECK(SharedDiagnostic(KX_DIAG_LIVE_BLOCKS, 0) == live_blocks);
  return 0;
}
