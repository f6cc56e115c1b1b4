#include "kxshr/hive.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "config_text/name_case.h"

namespace kx_shr {
namespace {

using kx_config_text::FoldCase;
using kx_config_text::SameName;
using View = std::u16string_view;

// Offsets and lengths are 32-bit, with the top bit of a data length free.
constexpr size_t kMaxText = 0x7FFFFFFFu;
constexpr size_t kMaxRecords = 0xFFFFFFFEu;
constexpr size_t kFirstSlots = 16;

// Path order: "\" before every other unit, so that the keys below a key
// follow it directly.
uint32_t PathRank(char16_t unit) { return unit == u'\\' ? 0 : static_cast<uint32_t>(unit) + 1; }

bool PathLess(View a, View b) {
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    if (a[i] != b[i]) return PathRank(a[i]) < PathRank(b[i]);
  }
  return a.size() < b.size();
}

bool FoldedLess(View a, View b) {
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    char16_t x = FoldCase(a[i]);
    char16_t y = FoldCase(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// FNV-1a over the folded units.
uint64_t FoldedHash(View text, uint64_t seed) {
  uint64_t hash = 14695981039346656037ull ^ seed;
  for (char16_t unit : text) {
    hash ^= FoldCase(unit);
    hash *= 1099511628211ull;
  }
  return hash;
}

void CheckRecords(size_t count) {
  if (count >= kMaxRecords) throw std::length_error("registry hive has too many records");
}

template <typename T>
void Release(std::vector<T>* vector) {
  std::vector<T>().swap(*vector);
}

}  // namespace

RegHive::RegHive() : keys_{Key{0, 0, 0, 0, 0, 0}} {}

std::u16string_view RegHive::PathOf(const Key& key) const {
  return View(text_).substr(key.path, key.path_length);
}

std::u16string_view RegHive::NameOf(const Value& value) const {
  return View(text_).substr(value.text, value.name_length);
}

RegValueView RegHive::ViewOf(const Value& value) const {
  RegValueView view;
  view.name = NameOf(value);
  view.is_string = (value.data_length & kStringFlag) != 0;
  view.data = View(text_).substr(value.text + value.name_length, value.data_length & ~kStringFlag);
  return view;
}

const RegHive::Key* RegHive::Named(RegKeyRef key) const {
  const Key& record = keys_[key.index];
  return record.path_length == key.path_length ? &record : nullptr;
}

bool RegHive::FindPath(RegKeyRef from, std::u16string_view path, RegKeyRef* out) const {
  std::u16string target(PathOf(keys_[from.index]).substr(0, from.path_length));
  ForEachPathPiece(path, [&target](View piece) {
    if (!target.empty()) target.push_back(u'\\');
    for (char16_t unit : piece) target.push_back(FoldCase(unit));
    return true;
  });
  if (target.size() == from.path_length) {
    *out = from;
    return true;
  }
  auto found =
      std::lower_bound(keys_.begin(), keys_.end(), View(target),
                       [this](const Key& key, View t) { return PathLess(PathOf(key), t); });
  if (found == keys_.end()) return false;
  View path_found = PathOf(*found);
  if (path_found.substr(0, target.size()) != target) return false;
  // A longer path that begins with the target names a key below it.
  if (path_found.size() > target.size() && path_found[target.size()] != u'\\') return false;
  out->index = static_cast<uint32_t>(found - keys_.begin());
  out->path_length = static_cast<uint32_t>(target.size());
  return true;
}

bool RegHive::FindValue(RegKeyRef key, std::u16string_view name, RegValueView* out) const {
  const Key* record = Named(key);
  if (record == nullptr) return false;
  auto first = by_name_.begin() + record->first_value;
  auto last = first + record->value_count;
  auto found = std::lower_bound(first, last, name, [this](uint32_t position, View n) {
    return FoldedLess(NameOf(values_[position]), n);
  });
  if (found == last || !SameName(NameOf(values_[*found]), name)) return false;
  *out = ViewOf(values_[*found]);
  return true;
}

bool RegHive::StringValueAt(RegKeyRef key, size_t index, RegValueView* out) const {
  const Key* record = Named(key);
  if (record == nullptr || index >= record->string_count) return false;
  *out = ViewOf(values_[strings_[record->first_string + index]]);
  return true;
}

RegHiveBuilder::RegHiveBuilder()
    : keys_{Key{0, 0}}, key_slots_(kFirstSlots), value_slots_(kFirstSlots) {
  key_slots_[KeySlot(View(), FoldedHash(View(), 0))] = 1;
}

uint32_t RegHiveBuilder::Append(std::u16string_view text) {
  if (text.size() > kMaxText - text_.size()) {
    throw std::length_error("registry hive text does not fit its offsets");
  }
  auto offset = static_cast<uint32_t>(text_.size());
  text_.append(text);
  return offset;
}

size_t RegHiveBuilder::KeySlot(std::u16string_view folded_path, uint64_t hash) const {
  size_t mask = key_slots_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    uint32_t entry = key_slots_[slot];
    if (entry == 0) return slot;
    const Key& key = keys_[entry - 1];
    if (View(text_).substr(key.path, key.path_length) == folded_path) return slot;
  }
}

uint64_t RegHiveBuilder::ValueHash(uint32_t key, std::u16string_view name) const {
  return FoldedHash(name, key * 0x9E3779B97F4A7C15ull);
}

size_t RegHiveBuilder::ValueSlot(uint32_t key, std::u16string_view name, uint64_t hash) const {
  size_t mask = value_slots_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    uint32_t entry = value_slots_[slot];
    if (entry == 0) return slot;
    const Value& value = values_[entry - 1];
    if (value.key == key && SameName(View(text_).substr(value.text, value.name_length), name)) {
      return slot;
    }
  }
}

void RegHiveBuilder::Grow(std::vector<uint32_t>* slots) {
  size_t size = slots->size() * 2;
  Release(slots);
  slots->resize(size);
}

void RegHiveBuilder::RehashKeys() {
  Grow(&key_slots_);
  for (size_t i = 0; i < keys_.size(); ++i) {
    View path = View(text_).substr(keys_[i].path, keys_[i].path_length);
    key_slots_[KeySlot(path, FoldedHash(path, 0))] = static_cast<uint32_t>(i + 1);
  }
}

void RegHiveBuilder::RehashValues() {
  Grow(&value_slots_);
  for (size_t i = 0; i < values_.size(); ++i) {
    const Value& value = values_[i];
    View name = View(text_).substr(value.text, value.name_length);
    value_slots_[ValueSlot(value.key, name, ValueHash(value.key, name))] =
        static_cast<uint32_t>(i + 1);
  }
}

uint32_t RegHiveBuilder::FindOrAddKey(std::u16string_view folded_path) {
  uint64_t hash = FoldedHash(folded_path, 0);
  size_t slot = KeySlot(folded_path, hash);
  if (key_slots_[slot] != 0) return key_slots_[slot] - 1;
  CheckRecords(keys_.size());
  auto index = static_cast<uint32_t>(keys_.size());
  keys_.push_back(Key{Append(folded_path), static_cast<uint32_t>(folded_path.size())});
  key_slots_[slot] = index + 1;
  if (keys_.size() * 2 > key_slots_.size()) RehashKeys();
  return index;
}

void RegHiveBuilder::SelectKey(std::u16string_view path) {
  scratch_.clear();
  ForEachPathPiece(path, [this](View piece) {
    if (!scratch_.empty()) scratch_.push_back(u'\\');
    for (char16_t unit : piece) scratch_.push_back(FoldCase(unit));
    return true;
  });
  current_ = FindOrAddKey(scratch_);
}

void RegHiveBuilder::SetValue(std::u16string_view name, bool is_string, std::u16string_view data) {
  if (!is_string) data = View();
  uint64_t hash = ValueHash(current_, name);
  size_t slot = ValueSlot(current_, name, hash);
  uint32_t text = Append(name);
  Append(data);
  Value value{current_, text, static_cast<uint32_t>(name.size()),
              static_cast<uint32_t>(data.size()) | (is_string ? RegHive::kStringFlag : 0)};
  if (value_slots_[slot] != 0) {
    Value& old = values_[value_slots_[slot] - 1];
    unused_text_ += old.name_length + (old.data_length & ~RegHive::kStringFlag);
    old = value;
    return;
  }
  CheckRecords(values_.size());
  values_.push_back(value);
  value_slots_[slot] = static_cast<uint32_t>(values_.size());
  if (values_.size() * 2 > value_slots_.size()) RehashValues();
}

std::shared_ptr<const RegHive> RegHiveBuilder::Finish() {
  Release(&key_slots_);
  Release(&value_slots_);
  auto hive = std::make_shared<RegHive>();
  const size_t key_count = keys_.size();
  std::vector<uint32_t> order(key_count);
  std::iota(order.begin(), order.end(), 0u);
  auto path_of = [this](uint32_t key) {
    return View(text_).substr(keys_[key].path, keys_[key].path_length);
  };
  std::sort(order.begin(), order.end(),
            [&path_of](uint32_t a, uint32_t b) { return PathLess(path_of(a), path_of(b)); });
  std::vector<uint32_t> rank(key_count);
  for (size_t i = 0; i < key_count; ++i) rank[order[i]] = static_cast<uint32_t>(i);

  // Values grouped by key in sorted order, each group in order of definition.
  hive->keys_.assign(key_count, RegHive::Key{0, 0, 0, 0, 0, 0});
  for (const Value& value : values_) ++hive->keys_[rank[value.key]].value_count;
  uint32_t next = 0;
  for (size_t i = 0; i < key_count; ++i) {
    RegHive::Key& key = hive->keys_[i];
    key.path = keys_[order[i]].path;
    key.path_length = keys_[order[i]].path_length;
    key.first_value = next;
    next += key.value_count;
    key.value_count = 0;
  }
  Release(&order);
  hive->values_.resize(values_.size());
  for (const Value& value : values_) {
    RegHive::Key& key = hive->keys_[rank[value.key]];
    hive->values_[key.first_value + key.value_count++] =
        RegHive::Value{value.text, value.name_length, value.data_length};
  }
  Release(&rank);
  Release(&values_);
  Release(&keys_);

  // Text of values defined again is dropped when it is most of the text.
  if (unused_text_ > text_.size() / 2) {
    std::u16string compact;
    compact.reserve(text_.size() - unused_text_);
    for (RegHive::Key& key : hive->keys_) {
      auto path = static_cast<uint32_t>(compact.size());
      compact.append(text_, key.path, key.path_length);
      key.path = path;
    }
    for (RegHive::Value& value : hive->values_) {
      auto text = static_cast<uint32_t>(compact.size());
      compact.append(text_, value.text,
                     value.name_length + (value.data_length & ~RegHive::kStringFlag));
      value.text = text;
    }
    text_.swap(compact);
  } else {
    text_.shrink_to_fit();
  }
  hive->text_.swap(text_);

  const RegHive& built = *hive;
  hive->by_name_.resize(hive->values_.size());
  for (RegHive::Key& key : hive->keys_) {
    auto first = hive->by_name_.begin() + key.first_value;
    auto last = first + key.value_count;
    std::iota(first, last, key.first_value);
    std::sort(first, last, [&built](uint32_t a, uint32_t b) {
      return FoldedLess(built.NameOf(built.values_[a]), built.NameOf(built.values_[b]));
    });
    key.first_string = static_cast<uint32_t>(hive->strings_.size());
    for (uint32_t i = key.first_value; i < key.first_value + key.value_count; ++i) {
      if ((hive->values_[i].data_length & RegHive::kStringFlag) != 0) hive->strings_.push_back(i);
    }
    key.string_count = static_cast<uint32_t>(hive->strings_.size()) - key.first_string;
  }
  hive->strings_.shrink_to_fit();
  return hive;
}

}  // namespace kx_shr
