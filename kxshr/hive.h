// The registry as the library holds it: keys, each with its values in the
// order of their first definition. A hive is built once (from a .reg file or
// a default table, through RegHiveBuilder) and never changed afterwards, so
// any number of key objects may read it at the same time.
//
// Its memory is linear in the text it was built from, whatever the shape of
// that text: only the keys that were named (by a [section] or a table
// record) are kept, with their folded full paths, in one sorted array; a key
// above them exists because a path below it does and has no values. Names,
// data and paths are in one block of text; records hold 32-bit offsets.
// Lookups are binary searches; a key's string values are enumerated by index
// in constant time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kx_shr {

// Keys nest at most this deep below a root, as in the Windows registry; the
// readers refuse deeper keys.
constexpr size_t kMaxKeyDepth = 512;

// A key of a hive: a position in its sorted keys and how much of that key's
// path names this one (all of it, or the part above a "\").
struct RegKeyRef {
  uint32_t index = 0;
  uint32_t path_length = 0;
};

struct RegValueView {
  std::u16string_view name;  // "" for the default value
  bool is_string = false;    // other types are present but not answered
  std::u16string_view data;  // empty for the other types
};

class RegHive {
 public:
  // An empty hive: a root key without values.
  RegHive();

  RegKeyRef Root() const { return RegKeyRef{}; }
  // Follows a "\"-separated path from a key; empty pieces (leading, trailing
  // or doubled separators) are skipped, so "" is the key itself. Names match
  // without regard to case. False when there is no such key.
  bool FindPath(RegKeyRef from, std::u16string_view path, RegKeyRef* out) const;
  // The value of that name (any case). The views live as long as the hive.
  bool FindValue(RegKeyRef key, std::u16string_view name, RegValueView* out) const;
  // The index-th string value in order of definition; false past the last.
  bool StringValueAt(RegKeyRef key, size_t index, RegValueView* out) const;

 private:
  friend class RegHiveBuilder;

  struct Key {
    uint32_t path;  // folded, pieces joined by "\", in text_
    uint32_t path_length;
    uint32_t first_value;  // into values_ and by_name_
    uint32_t value_count;
    uint32_t first_string;  // into strings_
    uint32_t string_count;
  };
  struct Value {
    uint32_t text;         // the name, then the data, in text_
    uint32_t name_length;  // as it was last defined
    uint32_t data_length;  // with kStringFlag for a string value
  };
  static constexpr uint32_t kStringFlag = 0x80000000u;

  std::u16string_view PathOf(const Key& key) const;
  std::u16string_view NameOf(const Value& value) const;
  RegValueView ViewOf(const Value& value) const;
  // The key's own record, when the reference names all of its path.
  const Key* Named(RegKeyRef key) const;

  std::u16string text_;
  std::vector<Key> keys_;          // by path, "\" ordered before every other unit
  std::vector<Value> values_;      // per key, in order of first definition
  std::vector<uint32_t> by_name_;  // per key, the value positions by folded name
  std::vector<uint32_t> strings_;  // per key, the positions of the string values
};

// Collects keys and values, then makes the hive. Throws std::bad_alloc or
// std::length_error (the text does not fit 32-bit offsets) when it cannot.
class RegHiveBuilder {
 public:
  RegHiveBuilder();

  // Makes the key of that "\"-separated path below the root (empty pieces
  // skipped) the one that SetValue fills; "" is the root. The caller keeps
  // to kMaxKeyDepth.
  void SelectKey(std::u16string_view path);
  // A redefinition (a name of any case) replaces the name, type and data and
  // keeps the first position. Data of other types than strings is not kept.
  void SetValue(std::u16string_view name, bool is_string, std::u16string_view data);

  // The hive. Called once: the builder is spent afterwards.
  std::shared_ptr<const RegHive> Finish();

 private:
  struct Key {
    uint32_t path;
    uint32_t path_length;
  };
  struct Value {
    uint32_t key;
    uint32_t text;
    uint32_t name_length;
    uint32_t data_length;  // with RegHive::kStringFlag
  };

  uint32_t Append(std::u16string_view text);
  uint32_t FindOrAddKey(std::u16string_view folded_path);
  // Open addressing: slots hold index + 1, 0 for a free slot.
  static void Grow(std::vector<uint32_t>* slots);
  size_t KeySlot(std::u16string_view folded_path, uint64_t hash) const;
  size_t ValueSlot(uint32_t key, std::u16string_view name, uint64_t hash) const;
  void RehashKeys();
  void RehashValues();
  uint64_t ValueHash(uint32_t key, std::u16string_view name) const;

  std::u16string text_;
  size_t unused_text_ = 0;  // text of values that were defined again
  std::vector<Key> keys_;   // keys_[0] is the root
  std::vector<Value> values_;
  std::vector<uint32_t> key_slots_;
  std::vector<uint32_t> value_slots_;
  uint32_t current_ = 0;
  std::u16string scratch_;
};

// Calls visit(piece) for every non-empty piece of a "\"-separated path;
// stops early when visit returns false. Returns false when it stopped.
template <typename Visit>
bool ForEachPathPiece(std::u16string_view path, Visit visit) {
  while (!path.empty()) {
    size_t end = path.find(u'\\');
    std::u16string_view piece = path.substr(0, end);
    if (!piece.empty() && !visit(piece)) return false;
    if (end == std::u16string_view::npos) break;
    path.remove_prefix(end + 1);
  }
  return true;
}

}  // namespace kx_shr
