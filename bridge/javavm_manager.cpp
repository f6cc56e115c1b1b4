// CKX_JavaVMManager: COM base methods, the two lifetime methods and the last
// error record.
#include "bridge/javavm_manager.h"

#include <cstring>

namespace {

// Implements the COM base, lifetime and last-error half of the bridge object. Two separate
// counters can end its life, the atomic reference count in Release and the plain usage count in
// ReleaseInstance; both paths go through the virtual Destroy, so a derived class's override does
// the teardown. The object owns at most one error record, and storing a new one frees the old one
// first.
bool SameId(const KX_IID& a, const KX_IID& b) { return std::memcmp(&a, &b, sizeof(KX_IID)) == 0; }

}  // namespace

static_assert(sizeof(KX_IID) == 16, "an interface id is 16 bytes");

CKX_JavaVMManager::~CKX_JavaVMManager() { DiscardLastError(); }

HRESULT CKX_JavaVMManager::QueryInterface(const KX_IID& iid, void** out) {
  if (out == nullptr) return E_INVALIDARG;
  if (SameId(iid, KX_IID_IUnknown) || SameId(iid, IID_IKX_JavaVM)) {
    *out = static_cast<IKX_JavaVM*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

KX_ULONG CKX_JavaVMManager::AddRef() {
  return static_cast<KX_ULONG>(ReferenceCount.fetch_add(1, std::memory_order_relaxed) + 1);
}

KX_ULONG CKX_JavaVMManager::Release() {
  // The value this decrement produced decides, so two threads releasing the
  // last two references cannot both delete the object.
  const int32_t count = ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count == 0) {
    // The object is gone after this call, so the return below uses a literal and no member.
    Destroy(KX_DESTROY_FREE);
    return 0;
  }
  return static_cast<KX_ULONG>(count);
}

HRESULT CKX_JavaVMManager::AcquireInstance(IKX_JavaVM** out) {
  if (out == nullptr) return E_INVALIDARG;
  ++UsageCount;
  *out = this;
  return S_OK;
}

HRESULT CKX_JavaVMManager::ReleaseInstance(IKX_JavaVM** variable) {
  if (variable == nullptr) return E_INVALIDARG;
  if (--UsageCount <= 0) Destroy(KX_DESTROY_FREE);
  *variable = nullptr;
  return S_OK;
}

void CKX_JavaVMManager::Destroy(uint32_t flags) {
  // Without KX_DESTROY_FREE the destructor still runs, but the block stays allocated and is left
  // to the caller.
  this->CKX_JavaVMManager::~CKX_JavaVMManager();
  if (flags & KX_DESTROY_FREE) SharedFree(this);
}

HRESULT CKX_JavaVMManager::GetLastErrorText(IKX_String** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (LastError == nullptr) return E_FAIL;
  return CreateString(LastError->Text, out);
}

HRESULT CKX_JavaVMManager::GetLastErrorCode(int32_t* out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = 0;
  if (LastError == nullptr) return E_FAIL;
  *out = LastError->Code;
  return S_OK;
}

void CKX_JavaVMManager::DiscardLastError() {
  if (LastError != nullptr) {
    SharedFree(LastError);
    LastError = nullptr;
  }
}

void CKX_JavaVMManager::SetLastError(const char16_t* text, int32_t code) {
  // The held record is freed before text is read, so text must not point into that record.
  DiscardLastError();
  LastError = MakeErrorInfo(text, code);
}
