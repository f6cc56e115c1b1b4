// One thread's attachment to the JVM: joins a running JVM or creates it, and
// detaches the thread again when destroyed.
//
// Allocated with new (std::nothrow) (the module's heap is the shared
// library's), owned by the module registry once attached.
#pragma once

#include <jni.h>

#include "os/types.h"
#include "process/error_info.h"
#include "process/thread_initializer.h"

class CKX_JNIInitializer : public CKX_JavaInitializer {
 public:
  CKX_JNIInitializer() = default;
  // Runs Terminate on the destroying thread.
  ~CKX_JNIInitializer() override;
  JNIEnv* GetAttachedEnv() override;
  void ForgetAttachment() override;
  // Attaches the calling thread (thread_id is its id), creating the JVM when
  // none runs. S_OK, E_FAIL with a new record in *error (code 0), or
  // E_INVALIDARG when error is null.
  virtual HRESULT Initialize(DWORD thread_id, KX_ErrorInfo** error);
  // Detaches the calling thread if this object attached it and it is the
  // thread served (unless SuppressJvmDetach or a Java host says otherwise, the
  // JVM is exiting or was destroyed, or process detach has begun); clears both
  // pointers. Makes no JVM call on any other thread, and none from process
  // detach on, so process detach may drop every initializer.
  virtual void Terminate();

 private:
  HRESULT Join(JavaVM* vm, KX_ErrorInfo** error);
  HRESULT Create(KX_ErrorInfo** error);
  void Fail(const char16_t* text, KX_ErrorInfo** error);
  bool ShouldDetach() const;

  JNIEnv* Env = nullptr;
  JavaVM* Vm = nullptr;
  // False when the thread was attached already before Initialize (then some
  // other party owns that attachment and Terminate leaves it alone).
  bool AttachedHere = false;
};
