// Critical sections and the calling thread's id (kernel32 subset).
//
// A critical section is recursive, as on Windows. GetCurrentThreadId is the
// kernel thread id on POSIX: unique among live threads of the system.
#pragma once

#include "os/types.h"

#ifndef _WIN32
#include <pthread.h>

struct CRITICAL_SECTION {
  pthread_mutex_t mutex;
};

void InitializeCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
// TRUE when the section was free (or held by the calling thread) and is now
// entered; FALSE at once when another thread holds it.
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
DWORD GetCurrentThreadId();
#endif

// Holds a critical section for the scope of one object: the one lock guard
// of the module.
class ScopedLock {
 public:
  explicit ScopedLock(CRITICAL_SECTION* section) : section_(section) {
    EnterCriticalSection(section_);
  }
  ~ScopedLock() { LeaveCriticalSection(section_); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  CRITICAL_SECTION* section_;
};
