// PointerList: the registry's doubly linked list of item pointers.
//
// The header and every node are separate blocks of the module's heap. Items
// are only ever appended; lookups walk from the oldest node, so the first
// match is the oldest. The list does not own its items. Not thread-safe: the
// registry lock guards every list.
#pragma once

struct PointerNode {
  PointerNode* Next;
  PointerNode* Previous;
  void* Item;
};

struct PointerList {
  PointerNode* First;
  PointerNode* Last;
};

// A new empty list, or null when memory is short.
PointerList* NewPointerList();
// Frees the header; the list must be empty.
void FreePointerList(PointerList* list);
// False (and nothing changed) when the node cannot be allocated.
bool AppendItem(PointerList* list, void* item);
// Takes the node out of the list and frees it; returns its item.
void* UnlinkNode(PointerList* list, PointerNode* node);

// The first node whose item satisfies the predicate, or null.
template <typename Predicate>
PointerNode* FindFirstNode(const PointerList* list, Predicate matches) {
  for (PointerNode* node = list->First; node != nullptr; node = node->Next) {
    if (matches(node->Item)) return node;
  }
  return nullptr;
}
