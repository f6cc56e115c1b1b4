// The registry as the library holds it: a tree of keys, each with its values
// in the order of their first definition. A hive is built once (from a .reg
// file or a default table) and never changed afterwards, so any number of
// key objects may read it at the same time.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kx_shr {

// Keys nest at most this deep below a root, as in the Windows registry; the
// readers refuse deeper keys (a hive is freed recursively).
constexpr size_t kMaxKeyDepth = 512;

struct RegValue {
  std::u16string name;    // "" for the default value
  bool isString = false;  // other types are present but not answered
  std::u16string data;
};

class RegNode {
 public:
  // The child of that name (any case), made when missing.
  RegNode* ChildForWrite(std::u16string_view name);
  const RegNode* FindChild(std::u16string_view name) const;
  // Follows a "\"-separated path; empty pieces (leading, trailing or doubled
  // separators) are skipped, so "" is this key itself.
  const RegNode* FindPath(std::u16string_view path) const;

  // A redefinition replaces the data and keeps the first position.
  void SetValue(RegValue value);
  const RegValue* FindValue(std::u16string_view name) const;
  // The index-th string value in order; null past the last.
  const RegValue* StringValueAt(size_t index) const;

 private:
  std::vector<RegValue> values_;
  std::map<std::u16string, size_t> valueIndex_;  // folded name -> position in values_
  std::map<std::u16string, std::unique_ptr<RegNode>> children_;  // by folded name
};

struct RegHive {
  RegNode root;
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
