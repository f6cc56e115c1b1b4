// A registry key over a built-in table of default keys and values.
//
// The table is copied into a hive of its own, so the key answers exactly as
// a key of a .reg file does (names without regard to case, values in table
// order). The first record is the key handed out. A table with a broken
// structure is refused rather than half read.
#include <memory>
#include <vector>

#include "kxshr/hive.h"
#include "kxshr/registry_key.h"
#include "kxshr/results.h"

namespace kx_shr {
namespace {

// No real table comes near this; it keeps a table without an end record
// from being read without bound.
constexpr size_t kMaxRecords = 65536;

// Copies the table; false when its structure is broken: a first record that
// is not a key, a record outside the first key, an end without a key, a key
// left open at the end of the table, a missing name or value, an unknown kind,
// keys nested deeper than the registry allows.
bool CopyTable(const KX_RegDefaultEntry* table, RegHive* hive) {
  std::vector<RegNode*> open;
  for (size_t i = 0; i < kMaxRecords; ++i) {
    const KX_RegDefaultEntry record = table[i];
    if (record.kind == KX_REG_TABLE_END) return i > 0 && open.empty();
    if (open.empty() && i > 0) return false;  // only the end may follow the first key
    switch (record.kind) {
      case KX_REG_KEY_BEGIN:
        if (record.name == nullptr || open.size() > kMaxKeyDepth) return false;
        open.push_back(open.empty() ? &hive->root : open.back()->ChildForWrite(record.name));
        break;
      case KX_REG_VALUE:
        if (open.empty() || record.name == nullptr || record.value == nullptr) return false;
        open.back()->SetValue(RegValue{record.name, true, record.value});
        break;
      case KX_REG_KEY_END:
        if (open.empty()) return false;
        open.pop_back();
        break;
      default:
        return false;
    }
  }
  return false;
}

}  // namespace

}  // namespace kx_shr

extern "C" KXSHR_API HRESULT OpenDefaultRegistry(const KX_RegDefaultEntry* table,
                                                 IKX_RegKey** out) {
  using namespace kx_shr;
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (table == nullptr) return E_INVALIDARG;
  return Guarded([&] {
    auto hive = std::make_shared<RegHive>();
    if (!CopyTable(table, hive.get())) return E_INVALIDARG;
    const RegNode* root = &hive->root;
    return NewRegistryKey(std::move(hive), root, out);
  });
}
