// CKX_ModuleRegistry: per-thread JVM attachments, loaded libraries and
// per-thread class paths, from process attach to process detach.
//
// Every operation takes the registry lock. Lists are append-only; lookups walk
// from the oldest record and the first match wins; removal takes only the
// first match. Lock order: BootstrapLock before the registry lock, never after.
#pragma once

#include <jni.h>

#include "os/types.h"

class CKX_JavaInitializer;

class CKX_ModuleRegistry {
 public:
  // Loads each distinct name (compared byte for byte) at most once per
  // process; a name that failed stays failed. The handle stays loaded until
  // process detach.
  HMODULE LoadCachedLibrary(const char* name);
  // The environment of the first initializer of that thread, or null.
  JNIEnv* FindThreadInitializer(DWORD thread_id);
  // True when the registry took the initializer: it owns it from now on and
  // destroys it when the thread ends. False when it could not keep it (no
  // memory for the list node, or process detach has taken the lists): the
  // caller still owns it and decides what becomes of the thread.
  bool AddThreadInitializer(CKX_JavaInitializer* initializer);
  // Appends a record with a copy of the text; an older record of the thread
  // stays in front of it. False when no record was made (a null text, no
  // memory, or process detach has taken the lists).
  bool SetThreadClassPath(DWORD thread_id, const char16_t* class_path);
  // The registry's copy in the thread's first record, or null; valid until
  // that record is removed.
  const char16_t* GetThreadClassPath(DWORD thread_id);
  // Thread detach: drops the calling thread's first initializer and first
  // class-path record.
  void ReleaseCurrentThread();
  // The JVM detached the calling thread by other means: drops its first
  // initializer without a JVM call (ForgetAttachment), so that the thread
  // can be attached again.
  void ForgetCurrentThreadAttachment();

  // Made at process attach (null when memory is short).
  static CKX_ModuleRegistry* Create();
  // Process detach: releases every initializer, record, list and library.
  // The registry itself and its locks stay: on POSIX other threads still run
  // then and may still call in; they find empty lists.
  static void ReleaseContents(CKX_ModuleRegistry* registry);
  // ReleaseContents, then the registry itself (for a registry no other
  // thread can reach).
  static void Destroy(CKX_ModuleRegistry* registry);

 private:
  struct Impl;
  Impl* impl_;
};
