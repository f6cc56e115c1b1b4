// CKX_JNIVMManager: static fields, string and byte arrays. They share the
// frame of the call family: an earlier record is discarded at the start, and
// every record they leave carries -1001.
#include <cstring>

#include "bridge/jni_owners.h"
#include "bridge/jni_vm_manager.h"
#include "bridge/member_cache.h"
#include "bridge/thread_env_cache.h"

namespace {

// Reads static fields, creates Java arrays, stores array elements and copies bytes between a host
// buffer and a Java byte array. Work starts with BeginJavaCall and normally ends in
// FinishJavaCall, which reports a pending Java exception; NewStringArray leaves out that last
// step. Reading and writing bytes share CopyBytes and differ only in the direction of the copy and
// in whether the elements are committed or aborted.
constexpr char16_t kByteCountOutOfRange[] =
    u"KXJava Byte count is negative or exceeds the array length";

}  // namespace

// The signature is not checked for null because the callers pass literals. Each literal must agree
// with the getter beside it: "S" goes with GetStaticShortField and a jshort.
template <typename Out, typename Result, Result (JNIEnv::*Get)(jclass, jfieldID)>
HRESULT CKX_JNIVMManager::GetStaticField(Out* out, jclass cls, const char* name,
                                         const char* signature) {
  KX_ThreadEnvCache& slot = ThisThreadEnvCache();
  JNIEnv* env = BeginJavaCall(slot);
  if (env == nullptr || out == nullptr || cls == nullptr || name == nullptr) {
    return FailInternal();
  }
  jfieldID field = CachedStaticFieldId(slot, env, cls, name, signature);
  if (field != nullptr) *out = static_cast<Out>((env->*Get)(cls, field));
  return FinishJavaCall(env);
}

HRESULT CKX_JNIVMManager::GetStaticIntField(int32_t* out, jclass cls, const char* name) {
  return GetStaticField<int32_t, jint, &JNIEnv::GetStaticIntField>(out, cls, name, "I");
}

HRESULT CKX_JNIVMManager::GetStaticShortField(int16_t* out, jclass cls, const char* name) {
  return GetStaticField<int16_t, jshort, &JNIEnv::GetStaticShortField>(out, cls, name, "S");
}

HRESULT CKX_JNIVMManager::NewStringArray(jobjectArray* out, int32_t length) {
  JNIEnv* env = BeginJavaCall();
  if (env == nullptr || out == nullptr) return FailInternal();
  kx_jni::LocalRef<jclass> string_class(env);
  if (FAILED(FindClass(string_class.Put(), "java/lang/String"))) return E_FAIL;
  // NewObjectArray puts this one string in each slot: for length 3, all three slots refer to the
  // same object instead of null.
  kx_jni::LocalRef<jstring> empty(env);
  if (FAILED(NewString(empty.Put(), u""))) return E_FAIL;
  // Java exceptions are left to the caller here: a negative length gives a
  // null array with the JVM's exception pending.
  *out = env->NewObjectArray(length, string_class.get(), empty.get());
  return S_OK;
}

HRESULT CKX_JNIVMManager::SetObjectArrayElement(jobjectArray array, int32_t index, jobject value) {
  JNIEnv* env = BeginJavaCall();
  if (env == nullptr || array == nullptr) return FailInternal();
  // An index out of range or a value of the wrong type raises a Java exception, which
  // FinishJavaCall turns into the last error.
  env->SetObjectArrayElement(array, index, value);
  return FinishJavaCall(env);
}

HRESULT CKX_JNIVMManager::NewByteArray(jbyteArray* out, int32_t length) {
  JNIEnv* env = BeginJavaCall();
  if (env == nullptr || out == nullptr) return FailInternal();
  *out = env->NewByteArray(length);
  return FinishJavaCall(env);
}

HRESULT CKX_JNIVMManager::CopyBytes(jobject array, int32_t count, void* bytes, bool to_java) {
  JNIEnv* env = BeginJavaCall();
  // A null buffer is accepted when count is 0, since nothing is then copied.
  if (env == nullptr || array == nullptr || (bytes == nullptr && count != 0)) {
    return FailInternal();
  }
  jobject handle = nullptr;
  CastRef(&handle, array);
  auto java_bytes = static_cast<jbyteArray>(handle);
  // For an array of 8 bytes, 8 passes while 9 and -1 fail. A negative count must stop here,
  // because the size_t casts below would turn it into a huge length.
  if (count < 0 || count > env->GetArrayLength(java_bytes)) {
    SetLastError(kByteCountOutOfRange, KX_ERROR_CODE_JAVA);
    return E_FAIL;
  }
  kx_jni::ByteArrayElements elements(env, java_bytes);
  // Getting the elements can fail with an exception pending, which is reported here; the next
  // check catches a null pointer without one. Both must precede memcpy.
  if (FAILED(FinishJavaCall(env))) return E_FAIL;
  if (!elements) return FailInternal();
  if (count > 0) {
    if (to_java) {
      std::memcpy(elements.get(), bytes, static_cast<size_t>(count));
    } else {
      std::memcpy(bytes, elements.get(), static_cast<size_t>(count));
    }
  }
  // Only a write is copied back into the array.
  if (to_java) {
    // The JVM may have handed out a copy of the array, so the bytes written above are sure to
    // reach it only through this step.
    elements.Commit();
  } else {
    elements.Abort();
  }
  return FinishJavaCall(env);
}

// The second parameter has no effect: copying starts at the first byte of the array.
HRESULT CKX_JNIVMManager::ReadByteArray(jobject array, int32_t /*unused*/, int32_t count,
                                        void* destination) {
  return CopyBytes(array, count, destination, false);
}

HRESULT CKX_JNIVMManager::WriteByteArray(jobject array, int32_t /*unused*/, const void* source,
                                         int32_t count) {
  // The source is only read: to_java copies from it.
  return CopyBytes(array, count, const_cast<void*>(source), true);
}
