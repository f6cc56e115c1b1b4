// CKX_JNIVMManager: making and destroying the bridge object.
#include "bridge/jni_vm_manager.h"

#include <cstddef>
#include <new>

#include "bridge/bridge_factory.h"

// Slots 57 to 60 come right after the host's 57 slots (0 to 56); the C view
// has exactly one member per host slot.
static_assert(sizeof(IKX_JavaVMVtbl) == 57 * sizeof(void*), "57 host slots");
static_assert(offsetof(IKX_JavaVMVtbl, GetJavaVersion) == 56 * sizeof(void*), "slot 56");
static_assert(offsetof(IKX_JavaVMVtbl, CallIntMethod) == 20 * sizeof(void*), "slot 20");
static_assert(offsetof(IKX_JavaVMVtbl, GetStaticIntField) == 41 * sizeof(void*), "slot 41");
static_assert(offsetof(IKX_StringVtbl, Concat) == 9 * sizeof(void*), "string slot 9");

IKX_JavaVM* NewBridgeObject() {
  void* block = SharedAlloc(sizeof(CKX_JNIVMManager));
  if (block == nullptr) return nullptr;
  return new (block) CKX_JNIVMManager();
}

CKX_JNIVMManager::~CKX_JNIVMManager() {
  // DeleteGlobalRef attaches this thread when it never used the bridge; with
  // no environment at all the reference is left alone.
  if (ClassLoader != nullptr) DeleteGlobalRef(ClassLoader);
}

void CKX_JNIVMManager::Destroy(uint32_t flags) {
  this->~CKX_JNIVMManager();
  if (flags & KX_DESTROY_FREE) SharedFree(this);
}
