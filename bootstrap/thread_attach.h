// A host thread's first use of the JVM: its attachment, and the registry
// record that detaches it again when the thread ends.
#pragma once

#include <jni.h>

#include "os/types.h"
#include "process/error_info.h"

// Attaches the calling thread (thread_id is its id) to the JVM that runs in
// the process (creating it when none runs, as CKX_JNIInitializer does) and
// hands the attachment to the module registry. Never hands out the
// environment of a detached thread. Results:
// - E_OUTOFMEMORY: no initializer could be made; nothing changed.
// - A failure of CKX_JNIInitializer::Initialize, with its record in *error.
// - S_OK with *env null: the thread has no environment, and it is left as it
//   was (a thread attached here whose record the registry could not keep is
//   detached again). From process detach on, and once the JVM has exited, no
//   thread is attached any more.
// - S_OK with *env set and *registered true: the registry holds the thread's
//   record; env is valid until the thread ends.
// - S_OK with *env set and *registered false: the thread was attached already
//   (by its host, or by this module before process detach) and the registry
//   keeps no record of it; env is valid while that attachment lasts, and
//   nothing here will detach it.
HRESULT AttachThreadEnv(DWORD thread_id, JNIEnv** env, bool* registered, KX_ErrorInfo** error);
