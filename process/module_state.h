// The module's process-wide state: locks, flags, the JNI entry points and the
// module registry. The bottom of the module: it knows nothing of the
// configuration, the bootstrap or the bridge.
//
// Start-up order: the locks are made during static initialisation (with an
// init_priority, so before anything else of the module); DllMain's process
// attach then makes the registry. Flags only
// go from 0 to 1 (LoggingEnabled and LogStarted aside). Flags that are read
// without a lock are atomics: written with release, read with acquire.
#pragma once

#include <jni.h>

#include <atomic>
#include <cstdint>

#include "os/sync.h"
#include "os/types.h"

class CKX_ModuleRegistry;

using KX_GetCreatedJavaVMsFn = jint(JNICALL*)(JavaVM** vms, jsize capacity, jsize* count);
using KX_GetDefaultJavaVMInitArgsFn = jint(JNICALL*)(void* args);
using KX_CreateJavaVMFn = jint(JNICALL*)(JavaVM** vm, void** env, void* args);

extern CRITICAL_SECTION* BootstrapLock;  // never deleted
extern CRITICAL_SECTION* ConfigLock;     // never deleted
extern HINSTANCE ModuleInstance;
// Null before process attach and after it failed; not cleared at detach.
extern CKX_ModuleRegistry* ModuleRegistry;

extern std::atomic<int32_t> BootstrapCount;
extern std::atomic<int32_t> JvmLibraryReady;
extern std::atomic<int32_t> JvmCreatedHere;
extern std::atomic<int32_t> JvmJoined;
// Set when DllMain's process detach begins; never cleared. Host code may still
// run afterwards (on POSIX a host's global destructors and its earlier exit
// handlers, and its other threads), so from then on the module attaches no
// thread to the JVM, detaches none, and starts no JVM.
extern std::atomic<int32_t> ProcessDetached;

// The three JNI invocation entry points found in the Java runtime library
// (null until found). Written under BootstrapLock before BootstrapCount.
extern std::atomic<KX_GetCreatedJavaVMsFn> JniGetCreatedJavaVMs;
extern std::atomic<KX_GetDefaultJavaVMInitArgsFn> JniGetDefaultJavaVMInitArgs;
extern std::atomic<KX_CreateJavaVMFn> JniCreateJavaVM;

// 1 in the child of a fork of this process: the JVM's own threads are not
// there, so nothing may call into the JVM (it would wait for them for good).
extern std::atomic<int32_t> InForkedChild;  // initially 0

extern std::atomic<int32_t> LoggingEnabled;  // initially 1
extern std::atomic<uint8_t> LogStarted;      // initially 0
// 1 once the log could not be opened or written: the JVM's output goes to
// standard error from then on. A new log name clears it.
extern std::atomic<uint8_t> LogFailed;       // initially 0
// 1 while the JVM's console output goes to the console (console mode, read
// when the JVM starts; see bootstrap/output_hooks.h).
extern std::atomic<uint8_t> ConsoleOutput;  // initially 0
