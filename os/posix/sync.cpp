// Critical sections and thread ids (see os/sync.h).
#include "os/sync.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// The kernel's id of the calling thread, asked once per thread (it is a
// system call; a thread asks for it on its first bridge call and again when
// it ends). A forked child's one thread asks again: it has an id of its own.
thread_local DWORD t_thread_id = 0;

void ForgetThreadId() { t_thread_id = 0; }

struct ForkWatch {
  ForkWatch() { pthread_atfork(nullptr, nullptr, &ForgetThreadId); }
} g_fork_watch;

}  // namespace

void InitializeCriticalSection(CRITICAL_SECTION* section) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  if (pthread_mutex_init(&section->mutex, &attributes) != 0) std::abort();
  pthread_mutexattr_destroy(&attributes);
}

void EnterCriticalSection(CRITICAL_SECTION* section) {
  if (pthread_mutex_lock(&section->mutex) != 0) std::abort();
}

void LeaveCriticalSection(CRITICAL_SECTION* section) { pthread_mutex_unlock(&section->mutex); }

BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) {
  return pthread_mutex_trylock(&section->mutex) == 0 ? TRUE : FALSE;
}

void DeleteCriticalSection(CRITICAL_SECTION* section) { pthread_mutex_destroy(&section->mutex); }

DWORD GetCurrentThreadId() {
  DWORD id = t_thread_id;
  if (id == 0) t_thread_id = id = static_cast<DWORD>(syscall(SYS_gettid));
  return id;
}
