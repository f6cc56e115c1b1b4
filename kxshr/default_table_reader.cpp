// A registry key over a built-in table of default keys and values.
//
// The table is copied into a hive of its own, so the key answers exactly as
// a key of a .reg file does (names without regard to case, values in table
// order). The first record is the key handed out. A table with a broken
// structure is refused rather than half read.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kxshr/hive.h"
#include "kxshr/registry_key.h"
#include "kxshr/results.h"

namespace kx_shr {
namespace {

// No real table comes near this; it keeps a table without an end record
// from being read without bound.
constexpr size_t kMaxRecords = 65536;

// The keys of the table that are open, as one path and where each key's
// part of it begins. A key whose name no path can reach (an empty name, or
// one with a "\\") is kept out, and so is everything below it.
class OpenKeys {
 public:
  explicit OpenKeys(RegHiveBuilder* hive) : hive_(hive) {}

  bool empty() const { return starts_.empty(); }
  size_t depth() const { return starts_.size(); }

  void Begin(std::u16string_view name) {
    bool root = starts_.empty();
    starts_.push_back(path_.size());
    if (root) return hive_->SelectKey(path_);
    if (hidden_ == 0 && (name.empty() || name.find(u'\\') != std::u16string_view::npos)) {
      hidden_ = starts_.size();
    }
    if (hidden_ != 0) return;
    if (starts_.size() > 2) path_.push_back(u'\\');
    path_.append(name);
    hive_->SelectKey(path_);
  }

  void End() {
    if (hidden_ == starts_.size()) hidden_ = 0;
    path_.resize(starts_.back());
    starts_.pop_back();
    if (!starts_.empty() && hidden_ == 0) hive_->SelectKey(path_);
  }

  void SetValue(std::u16string_view name, std::u16string_view value) {
    if (hidden_ == 0) hive_->SetValue(name, true, value);
  }

 private:
  RegHiveBuilder* hive_;
  std::u16string path_;
  std::vector<size_t> starts_;
  size_t hidden_ = 0;  // the depth of the outermost key kept out, or 0
};

// Copies the table; false when its structure is broken: a first record that
// is not a key, a record outside the first key, an end without a key, a key
// left open at the end of the table, a missing name or value, an unknown kind,
// keys nested deeper than the registry allows.
bool CopyTable(const KX_RegDefaultEntry* table, RegHiveBuilder* hive) {
  OpenKeys open(hive);
  for (size_t i = 0; i < kMaxRecords; ++i) {
    const KX_RegDefaultEntry record = table[i];
    if (record.kind == KX_REG_TABLE_END) return i > 0 && open.empty();
    if (open.empty() && i > 0) return false;  // only the end may follow the first key
    switch (record.kind) {
      case KX_REG_KEY_BEGIN:
        if (record.name == nullptr || open.depth() > kMaxKeyDepth) return false;
        open.Begin(record.name);
        break;
      case KX_REG_VALUE:
        if (open.empty() || record.name == nullptr || record.value == nullptr) return false;
        open.SetValue(record.name, record.value);
        break;
      case KX_REG_KEY_END:
        if (open.empty()) return false;
        open.End();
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
    RegHiveBuilder builder;
    if (!CopyTable(table, &builder)) return E_INVALIDARG;
    std::shared_ptr<const RegHive> hive = builder.Finish();
    RegKeyRef root = hive->Root();
    return NewRegistryKey(std::move(hive), root, out);
  });
}
