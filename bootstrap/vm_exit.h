// How the module learns that the JVM or the process is going down.
//
// Once the JVM has exited (System.exit, Runtime.halt), its DetachCurrentThread
// never returns, so nothing may detach a thread from then on. At process
// detach the static destruction that follows removes the configuration
// object, so the JVM's output hook must stop touching it first.
#pragma once

#include <jni.h>

// Set by the JVM's exit hook; never cleared.
void MarkJvmExiting();
bool JvmExiting();

// True while vm is still one of the process's JVMs. A host may destroy the
// JVM (DestroyJavaVM) and then exit: the JVM reports none from then on, and a
// thread's detach must not act on a JVM whose state is gone.
bool JvmStillRuns(JavaVM* vm);

// Called at process detach: waits for a message being written and drops every
// later one. Never undone.
void StopJvmOutputHooks();
