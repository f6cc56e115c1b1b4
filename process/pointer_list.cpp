// PointerList (see process/pointer_list.h).
#include "process/pointer_list.h"

#include <new>

PointerList* NewPointerList() { return new (std::nothrow) PointerList{nullptr, nullptr}; }

void FreePointerList(PointerList* list) { delete list; }

bool AppendItem(PointerList* list, void* item) {
  // The node already points back at the old tail; the list itself changes only after the
  // allocation has succeeded.
  PointerNode* node = new (std::nothrow) PointerNode{nullptr, list->Last, item};
  if (node == nullptr) return false;
  if (list->Last != nullptr) {
    list->Last->Next = node;
  } else {
    list->First = node;
  }
  list->Last = node;
  return true;
}

void* UnlinkNode(PointerList* list, PointerNode* node) {
  // A missing neighbour marks an end of the list, so First or Last moves instead; removing a sole
  // node nulls both.
  if (node->Previous != nullptr) {
    node->Previous->Next = node->Next;
  } else {
    list->First = node->Next;
  }
  if (node->Next != nullptr) {
    node->Next->Previous = node->Previous;
  } else {
    list->Last = node->Previous;
  }
  // Saved first because the delete frees the node, though not the item.
  void* item = node->Item;
  delete node;
  return item;
}
