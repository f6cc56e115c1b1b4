// CKX_JNIVMManager: strings. Wide text is UTF-16, the unit of Java's char,
// so it crosses unconverted.
#include "bridge/jni_owners.h"
#include "bridge/jni_vm_manager.h"
#include "os/wide.h"

// Moves text between the host's UTF-16 buffers and Java strings on the calling thread's
// environment. Going out, a string is either cut to fit the host's own buffer or turned into a new
// IKX_String through a terminated temporary copy. The pointer casts below rely on both character
// types having one size.
static_assert(sizeof(jchar) == sizeof(char16_t), "jchar and char16_t are one UTF-16 unit");

namespace {

const jchar* AsJchars(const char16_t* text) { return reinterpret_cast<const jchar*>(text); }
const char16_t* AsWide(const jchar* text) { return reinterpret_cast<const char16_t*>(text); }

}  // namespace

HRESULT CKX_JNIVMManager::NewString(jstring* out, const char16_t* text) {
  if (out == nullptr || text == nullptr) return E_INVALIDARG;
  JNIEnv* env = GetThreadEnv();
  if (env == nullptr) return E_FAIL;
  *out = env->NewString(AsJchars(text), static_cast<jsize>(wcslen(text)));
  return S_OK;
}

HRESULT CKX_JNIVMManager::GetStringLength(int32_t* out, jstring text) {
  if (out == nullptr) return E_INVALIDARG;
  JNIEnv* env = GetThreadEnv();
  if (env == nullptr || text == nullptr) return E_FAIL;
  *out = env->GetStringLength(text);
  return S_OK;
}

HRESULT CKX_JNIVMManager::CopyStringChars(char16_t* buffer, int32_t* capacity, jstring text) {
  // A buffer without room for the terminator cannot be given even an empty text.
  if (buffer == nullptr || capacity == nullptr || *capacity < 1) return E_INVALIDARG;
  // From here on, every failure leaves the host an empty, terminated text.
  buffer[0] = 0;
  JNIEnv* env = GetThreadEnv();
  if (env == nullptr) return E_FAIL;
  int32_t length = 0;
  // This also turns away a null text, before its characters are asked for.
  if (FAILED(GetStringLength(&length, text))) return E_FAIL;
  kx_jni::StringChars chars(env, text);
  if (!chars) return E_FAIL;

  const char16_t* wide = AsWide(chars.get());
  // One unit is kept for the terminator: length 10 with capacity 4 gives count 3, and buffer[3]
  // takes the 0.
  const int32_t count = length < *capacity - 1 ? length : *capacity - 1;
  int32_t i = 0;
  for (; i < count && wide[i] != 0; ++i) buffer[i] = wide[i];
  // After an embedded U+0000 the rest is zeroed, so no old buffer contents remain within count.
  for (; i < count; ++i) buffer[i] = 0;
  buffer[count] = 0;
  return S_OK;
}

HRESULT CKX_JNIVMManager::GetString(IKX_String** out, jstring text) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  JNIEnv* env = GetThreadEnv();
  if (env == nullptr || text == nullptr) return E_FAIL;
  const jsize length = env->GetStringLength(text);
  kx_jni::StringChars chars(env, text);
  if (!chars) return E_FAIL;

  // The characters are not terminated; CreateString takes them up to the
  // first U+0000.
  HRESULT result = E_FAIL;
  // Widening before the + 1 keeps the largest jsize from overflowing; length 5 asks for 12 bytes.
  auto* copy = static_cast<char16_t*>(SharedAlloc((static_cast<size_t>(length) + 1) * 2));
  if (copy != nullptr) {
    const char16_t* wide = AsWide(chars.get());
    for (jsize i = 0; i < length; ++i) copy[i] = wide[i];
    copy[length] = 0;
    result = CreateString(copy, out);
    SharedFree(copy);
  }
  return result;
}
