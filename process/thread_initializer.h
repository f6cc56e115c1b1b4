// What the module registry knows of one thread's attachment to the JVM: the
// thread it serves and its environment. The registry owns every initializer
// handed to it and destroys it through this base (the JVM-specific class of
// bootstrap/ detaches the thread in its destructor).
#pragma once

#include <jni.h>

#include "os/types.h"

class CKX_JavaInitializer {
 public:
  virtual ~CKX_JavaInitializer() = default;
  virtual JNIEnv* GetAttachedEnv() = 0;

  DWORD ThreadId = 0;  // the thread served; 0 until Initialize
};
