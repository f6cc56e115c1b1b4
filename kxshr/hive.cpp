#include "kxshr/hive.h"

#include "kxshr/config_text/name_case.h"

namespace kx_shr {

using kx_config::FoldedName;

RegNode* RegNode::ChildForWrite(std::u16string_view name) {
  std::unique_ptr<RegNode>& child = children_[FoldedName(name)];
  if (!child) child = std::make_unique<RegNode>();
  return child.get();
}

const RegNode* RegNode::FindChild(std::u16string_view name) const {
  auto found = children_.find(FoldedName(name));
  return found == children_.end() ? nullptr : found->second.get();
}

const RegNode* RegNode::FindPath(std::u16string_view path) const {
  const RegNode* node = this;
  ForEachPathPiece(path, [&node](std::u16string_view piece) {
    node = node->FindChild(piece);
    return node != nullptr;
  });
  return node;
}

void RegNode::SetValue(RegValue value) {
  auto inserted = valueIndex_.emplace(FoldedName(value.name), values_.size());
  if (inserted.second) {
    values_.push_back(std::move(value));
  } else {
    values_[inserted.first->second] = std::move(value);
  }
}

const RegValue* RegNode::FindValue(std::u16string_view name) const {
  auto found = valueIndex_.find(FoldedName(name));
  return found == valueIndex_.end() ? nullptr : &values_[found->second];
}

const RegValue* RegNode::StringValueAt(size_t index) const {
  for (const RegValue& value : values_) {
    if (!value.isString) continue;
    if (index == 0) return &value;
    --index;
  }
  return nullptr;
}

}  // namespace kx_shr
