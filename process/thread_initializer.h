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
  // The JVM detached the thread by other means (its host did): the
  // attachment is gone, and nothing is to be detached at the thread's end.
  virtual void ForgetAttachment() = 0;

  DWORD ThreadId = 0;  // the thread served; 0 until Initialize
};
