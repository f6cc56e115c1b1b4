// CKX_JavaVMManager: the abstract half of the bridge object. It owns the
// reference count, the usage count and the last error record, answers the
// COM base methods and hands the last error to the host.
//
// Slot 57 is the deleting destructor of the Windows layout: a virtual
// Destroy(flags) (bit 0: free the memory) stands in for it, so that slots 58
// to 60 keep their places whatever the compiler does with virtual
// destructors. The C++ destructors are non-virtual and protected.
#pragma once

#include <jni.h>

#include <atomic>
#include <cstdint>

#include "os/types.h"
#include "platform/kxshr.h"
#include "process/error_info.h"
// After os/types.h and platform/kxshr.h: the host header then takes their
// declarations of HRESULT and IKX_String.
#include "kxjvm170/ikx_javavm.h"

constexpr uint32_t KX_DESTROY_FREE = 1;  // Destroy flag: free the object's memory

class CKX_JavaVMManager : public IKX_JavaVM {
 public:
  CKX_JavaVMManager(const CKX_JavaVMManager&) = delete;
  CKX_JavaVMManager& operator=(const CKX_JavaVMManager&) = delete;

  HRESULT QueryInterface(const KX_IID& iid, void** out) override;  // 0
  KX_ULONG AddRef() override;                                      // 1
  KX_ULONG Release() override;                                     // 2
  HRESULT AcquireInstance(IKX_JavaVM** out) override;              // 3
  HRESULT ReleaseInstance(IKX_JavaVM** variable) override;         // 4
  HRESULT GetLastErrorText(IKX_String** out) override;             // 5
  HRESULT GetLastErrorCode(int32_t* out) override;                 // 6

  // 57: runs this class's destructor, then frees the block when flags has
  // KX_DESTROY_FREE. Every derived class overrides it with its own.
  virtual void Destroy(uint32_t flags);
  // 58: ExceptionClear on env; nothing for a null env.
  virtual void ClearException(JNIEnv* env) = 0;
  // 59: 1 with a new record in *out when a Java exception was pending (it is
  // then cleared) or env is null; 0 with null in *out otherwise.
  virtual int32_t CheckJavaException(KX_ErrorInfo** out, JNIEnv* env) = 0;

  // Read by tests.
  int32_t UsageCountForTest() const { return UsageCount; }
  int32_t ReferenceCountForTest() const { return ReferenceCount.load(); }
  const KX_ErrorInfo* LastErrorForTest() const { return LastError; }
  KX_ErrorInfo** LastErrorFieldForTest() { return &LastError; }

 protected:
  CKX_JavaVMManager() = default;
  // Frees the last error record.
  ~CKX_JavaVMManager();

  // Frees the held record, if any, and clears the field.
  void DiscardLastError();
  // Replaces the held record by a new one (null when memory is short).
  void SetLastError(const char16_t* text, int32_t code);
  // Stores record in *out; when out is this object's own field, the record
  // held there before is freed first.
  void PutRecord(KX_ErrorInfo** out, KX_ErrorInfo* record) {
    if (out == &LastError && LastError != nullptr) DiscardLastError();
    // Every successful call stores null here: writing only a change keeps
    // bridge objects of different threads from sharing a dirty cache line.
    if (*out != record) *out = record;
  }

  KX_ErrorInfo* LastError = nullptr;  // owned; SharedAlloc block
  int32_t UsageCount = 0;             // AcquireInstance / ReleaseInstance only
  std::atomic<int32_t> ReferenceCount{1};
};
