// CKX_ModuleRegistry (see process/module_registry.h).
//
// The registry lock guards the three lists and is held only for list work:
// never while a library loads and never while an initializer detaches its
// thread from the JVM. Thread detach runs under the system's loader lock, and
// once the JVM has exited its DetachCurrentThread never returns, so neither
// may make another thread wait for the registry lock. Library loads are
// serialised by a lock of their own, taken before the registry lock.
#include "process/module_registry.h"

#include <cstring>
#include <new>

#include "os/dll_entry.h"
#include "os/library.h"
#include "os/sync.h"
#include "os/wide.h"
#include "process/pointer_list.h"
#include "process/thread_initializer.h"

namespace {

struct LibraryEntry {
  char* Name;      // private copy, length + 1 bytes
  HMODULE Handle;  // null when the name did not load
};

struct ThreadClassPath {
  DWORD ThreadId;
  char16_t* ClassPath;  // private copy, (length + 1) * 2 bytes
};

char* CopyName(const char* name) {
  size_t size = std::strlen(name) + 1;
  char* copy = new (std::nothrow) char[size];
  if (copy != nullptr) std::memcpy(copy, name, size);
  return copy;
}

char16_t* CopyText(const char16_t* text) {
  size_t size = wcslen(text) + 1;
  char16_t* copy = new (std::nothrow) char16_t[size];
  if (copy != nullptr) std::memcpy(copy, text, size * sizeof(char16_t));
  return copy;
}

void FreeLibraryEntry(LibraryEntry* entry) {
  delete[] entry->Name;
  delete entry;
}

void FreeClassPath(ThreadClassPath* record) {
  delete[] record->ClassPath;
  delete record;
}

// The thread's first initializer, taken off the list (under the lock), or null.
CKX_JavaInitializer* UnlinkFirstInitializer(PointerList* list, DWORD thread_id) {
  PointerNode* node = FindFirstNode(list, [thread_id](void* item) {
    return static_cast<CKX_JavaInitializer*>(item)->ThreadId == thread_id;
  });
  return node ? static_cast<CKX_JavaInitializer*>(UnlinkNode(list, node)) : nullptr;
}

// A thread that leaves a record asks to hear of its end.
void ArmIfCallingThread(DWORD thread_id) {
  if (thread_id == GetCurrentThreadId()) OsArmThreadDetach();
}

}  // namespace

struct CKX_ModuleRegistry::Impl {
  CRITICAL_SECTION Lock;      // guards the three lists
  CRITICAL_SECTION LoadLock;  // one library load at a time; taken before Lock
  // Null once the registry is being destroyed.
  PointerList* Initializers = nullptr;  // CKX_JavaInitializer*, owned
  PointerList* Libraries = nullptr;     // LibraryEntry*
  PointerList* ClassPaths = nullptr;    // ThreadClassPath*

  bool FindLibrary(const char* name, HMODULE* handle);
  HMODULE LoadAndCache(const char* name);
};

bool CKX_ModuleRegistry::Impl::FindLibrary(const char* name, HMODULE* handle) {
  ScopedLock guard(&Lock);
  if (Libraries == nullptr) {
    *handle = nullptr;
    return true;
  }
  PointerNode* node = FindFirstNode(Libraries, [name](void* item) {
    return std::strcmp(static_cast<LibraryEntry*>(item)->Name, name) == 0;
  });
  if (node == nullptr) return false;
  *handle = static_cast<LibraryEntry*>(node->Item)->Handle;
  return true;
}

// Called with LoadLock held and the registry lock free. The entry is made
// before the load, so that a name is never loaded without being cached.
HMODULE CKX_ModuleRegistry::Impl::LoadAndCache(const char* name) {
  LibraryEntry* entry = new (std::nothrow) LibraryEntry{CopyName(name), nullptr};
  if (entry == nullptr || entry->Name == nullptr) {
    if (entry != nullptr) FreeLibraryEntry(entry);
    return nullptr;
  }
  entry->Handle = LoadLibraryA(name);
  HMODULE handle = entry->Handle;
  bool cached;
  {
    ScopedLock guard(&Lock);
    cached = Libraries != nullptr && AppendItem(Libraries, entry);
  }
  // Without a cache entry the library simply stays loaded.
  if (!cached) FreeLibraryEntry(entry);
  return handle;
}

HMODULE CKX_ModuleRegistry::LoadCachedLibrary(const char* name) {
  if (name == nullptr) return nullptr;
  HMODULE handle = nullptr;
  if (impl_->FindLibrary(name, &handle)) return handle;
  ScopedLock load(&impl_->LoadLock);
  // Another thread may have loaded the name while this one waited.
  if (!impl_->FindLibrary(name, &handle)) handle = impl_->LoadAndCache(name);
  return handle;
}

JNIEnv* CKX_ModuleRegistry::FindThreadInitializer(DWORD thread_id) {
  ScopedLock guard(&impl_->Lock);
  if (impl_->Initializers == nullptr) return nullptr;
  PointerNode* node = FindFirstNode(impl_->Initializers, [thread_id](void* item) {
    return static_cast<CKX_JavaInitializer*>(item)->ThreadId == thread_id;
  });
  return node ? static_cast<CKX_JavaInitializer*>(node->Item)->GetAttachedEnv() : nullptr;
}

bool CKX_ModuleRegistry::AddThreadInitializer(CKX_JavaInitializer* initializer) {
  if (initializer == nullptr) return false;
  ArmIfCallingThread(initializer->ThreadId);
  ScopedLock guard(&impl_->Lock);
  return impl_->Initializers != nullptr && AppendItem(impl_->Initializers, initializer);
}

bool CKX_ModuleRegistry::SetThreadClassPath(DWORD thread_id, const char16_t* class_path) {
  if (class_path == nullptr) return false;
  ThreadClassPath* record = new (std::nothrow) ThreadClassPath{thread_id, CopyText(class_path)};
  if (record == nullptr || record->ClassPath == nullptr) {
    if (record != nullptr) FreeClassPath(record);
    return false;
  }
  ArmIfCallingThread(thread_id);
  bool added;
  {
    ScopedLock guard(&impl_->Lock);
    added = impl_->ClassPaths != nullptr && AppendItem(impl_->ClassPaths, record);
  }
  if (!added) FreeClassPath(record);
  return added;
}

const char16_t* CKX_ModuleRegistry::GetThreadClassPath(DWORD thread_id) {
  ScopedLock guard(&impl_->Lock);
  if (impl_->ClassPaths == nullptr) return nullptr;
  PointerNode* node = FindFirstNode(impl_->ClassPaths, [thread_id](void* item) {
    return static_cast<ThreadClassPath*>(item)->ThreadId == thread_id;
  });
  return node ? static_cast<ThreadClassPath*>(node->Item)->ClassPath : nullptr;
}

void CKX_ModuleRegistry::ReleaseCurrentThread() {
  DWORD thread_id = GetCurrentThreadId();
  CKX_JavaInitializer* initializer = nullptr;
  ThreadClassPath* record = nullptr;
  {
    ScopedLock guard(&impl_->Lock);
    if (impl_->Initializers == nullptr) return;
    initializer = UnlinkFirstInitializer(impl_->Initializers, thread_id);
    PointerNode* node = FindFirstNode(impl_->ClassPaths, [thread_id](void* item) {
      return static_cast<ThreadClassPath*>(item)->ThreadId == thread_id;
    });
    if (node) record = static_cast<ThreadClassPath*>(UnlinkNode(impl_->ClassPaths, node));
  }
  // Unlinked, both are this thread's alone: the detach from the JVM runs
  // without the registry lock.
  delete initializer;
  if (record != nullptr) FreeClassPath(record);
}

void CKX_ModuleRegistry::ForgetCurrentThreadAttachment() {
  DWORD thread_id = GetCurrentThreadId();
  CKX_JavaInitializer* initializer = nullptr;
  {
    ScopedLock guard(&impl_->Lock);
    if (impl_->Initializers == nullptr) return;
    initializer = UnlinkFirstInitializer(impl_->Initializers, thread_id);
  }
  if (initializer == nullptr) return;
  initializer->ForgetAttachment();
  delete initializer;
}

CKX_ModuleRegistry* CKX_ModuleRegistry::Create() {
  CKX_ModuleRegistry* registry = new (std::nothrow) CKX_ModuleRegistry();
  Impl* impl = new (std::nothrow) Impl();
  PointerList* initializers = NewPointerList();
  PointerList* libraries = NewPointerList();
  PointerList* class_paths = NewPointerList();
  if (!registry || !impl || !initializers || !libraries || !class_paths) {
    FreePointerList(class_paths);
    FreePointerList(libraries);
    FreePointerList(initializers);
    delete impl;
    delete registry;
    return nullptr;
  }
  InitializeCriticalSection(&impl->Lock);
  InitializeCriticalSection(&impl->LoadLock);
  impl->Initializers = initializers;
  impl->Libraries = libraries;
  impl->ClassPaths = class_paths;
  registry->impl_ = impl;
  return registry;
}

namespace {

// Each initializer's destructor runs Terminate on the destroying thread.
void ReleaseInitializers(PointerList* list) {
  while (list->First != nullptr)
    delete static_cast<CKX_JavaInitializer*>(UnlinkNode(list, list->First));
  FreePointerList(list);
}

void ReleaseLibraries(PointerList* list) {
  while (list->First != nullptr) {
    LibraryEntry* entry = static_cast<LibraryEntry*>(UnlinkNode(list, list->First));
    if (entry->Handle != nullptr) FreeLibrary(entry->Handle);
    FreeLibraryEntry(entry);
  }
  FreePointerList(list);
}

void ReleaseClassPaths(PointerList* list) {
  while (list->First != nullptr)
    FreeClassPath(static_cast<ThreadClassPath*>(UnlinkNode(list, list->First)));
  FreePointerList(list);
}

}  // namespace

void CKX_ModuleRegistry::ReleaseContents(CKX_ModuleRegistry* registry) {
  if (registry == nullptr) return;
  Impl* impl = registry->impl_;
  PointerList* initializers;
  PointerList* libraries;
  PointerList* class_paths;
  // Other threads may still run here (on POSIX they are not stopped before
  // process detach): the lists are taken out under the locks, so that a late
  // registry call finds them gone rather than half released.
  {
    ScopedLock load(&impl->LoadLock);
    ScopedLock guard(&impl->Lock);
    initializers = impl->Initializers;
    libraries = impl->Libraries;
    class_paths = impl->ClassPaths;
    impl->Initializers = impl->Libraries = impl->ClassPaths = nullptr;
  }
  ReleaseInitializers(initializers);
  ReleaseLibraries(libraries);
  ReleaseClassPaths(class_paths);
}

void CKX_ModuleRegistry::Destroy(CKX_ModuleRegistry* registry) {
  if (registry == nullptr) return;
  ReleaseContents(registry);
  Impl* impl = registry->impl_;
  DeleteCriticalSection(&impl->LoadLock);
  DeleteCriticalSection(&impl->Lock);
  delete impl;
  delete registry;
}
