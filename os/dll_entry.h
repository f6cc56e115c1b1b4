// Process and thread notifications for a library, as Windows gives DllMain.
//
// A library that links kx_os_dll_entry defines DllMain below. On POSIX:
// - DLL_PROCESS_ATTACH runs when the library is loaded, after the static
//   initialisation of the library's own objects of default priority that are
//   linked before kx_os_dll_entry; objects that must exist before it are
//   given an init_priority.
// - DLL_PROCESS_DETACH runs when the library is unloaded or the process exits,
//   before the static destruction of those objects. Other threads may still
//   be running then (unlike Windows, where they have been stopped).
// - DLL_THREAD_DETACH runs on a thread that ends, if that thread called
//   OsArmThreadDetach at least once since it started. DLL_THREAD_ATTACH is
//   never sent (the module does nothing on it).
#pragma once

#include "os/types.h"

BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

// Asks for DLL_THREAD_DETACH on the calling thread when it ends. Cheap to call
// again; safe to call from any thread.
void OsArmThreadDetach();

// POSIX: child runs in the child process of every later fork (on its one
// thread, before fork returns there), for as long as the library is loaded.
// Windows has no fork: child never runs.
void OsWatchForkChild(void (*child)());
