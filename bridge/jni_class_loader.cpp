// CKX_JNIVMManager: the Java-side class path and version, and the class
// loader that FindClass falls back to in a joined JVM.
#include "bridge/jni_owners.h"
#include "bridge/jni_vm_manager.h"
#include "config/jvm_config_info.h"
#include "config/profile.h"
#include "os/wide.h"
#include "process/module_state.h"

namespace {

// Reports the class path and Java version, and builds the URLClassLoader used to find classes in a
// joined JVM. JvmCreatedHere picks the source: the JVM's own system property if it is set,
// otherwise the configuration for the class path and E_FAIL for the version. BuildClassLoader goes
// through the path twice, once to count entries and once in FillUrls to make a URL from each, then
// keeps the loader as a global reference so that later calls return at once.
constexpr char kSystemClass[] = "java/lang/System";
constexpr char kGetPropertySignature[] = "(Ljava/lang/String;)Ljava/lang/String;";

// Cuts text up while counting, so the caller must restore it before the next pass. FillUrls splits
// with the same separator, which keeps its index below this count.
int CountEntries(char16_t* text) {
  char16_t* context = nullptr;
  int count = 0;
  for (char16_t* entry = wcstok(text, kx_profile::kListSeparator, &context); entry != nullptr;
       entry = wcstok(nullptr, kx_profile::kListSeparator, &context)) {
    ++count;
  }
  return count;
}

}  // namespace

HRESULT CKX_JNIVMManager::GetClassPath(IKX_String** out) {
  if (out == nullptr) return E_INVALIDARG;
  if (JvmCreatedHere.load(std::memory_order_acquire) == 0) {
    // A joined JVM has its own class path; report the configured one.
    return ConfigInfo().BuildClassPath(out) ? S_OK : E_FAIL;
  }
  return ReadSystemProperty(u"java.class.path", out);
}

HRESULT CKX_JNIVMManager::GetJavaVersion(IKX_String** out) {
  if (out == nullptr) return E_INVALIDARG;
  if (JvmCreatedHere.load(std::memory_order_acquire) == 0) return E_FAIL;
  return ReadSystemProperty(u"java.version", out);
}

HRESULT CKX_JNIVMManager::ReadSystemProperty(const char16_t* key, IKX_String** out) {
  jclass found = nullptr;
  if (FAILED(FindClass(&found, kSystemClass))) return E_FAIL;
  JNIEnv* env = GetThreadEnv();
  if (env == nullptr) return E_FAIL;
  kx_jni::LocalRef<jclass> system(env, found);
  kx_jni::LocalRef<jstring> name(env);
  if (FAILED(NewString(name.Put(), key))) return E_FAIL;
  kx_jni::LocalRef<jobject> value(env);
  if (FAILED(CallStaticObjectMethod(value.Put(), system.get(), "getProperty", kGetPropertySignature,
                                    name.get()))) {
    return E_FAIL;
  }
  // getProperty returns null for an unset key without throwing, so a successful call can still
  // bring no value.
  if (!value) return E_FAIL;
  return GetString(out, static_cast<jstring>(value.get()));
}

HRESULT CKX_JNIVMManager::BuildClassLoader(JNIEnv* env) {
  if (ClassLoader != nullptr) return S_OK;
  // This is the JNIEnv's FindClass, not the member of the same name: in a joined JVM without a
  // loader, the member falls back to this method and would re-enter it.
  kx_jni::LocalRef<jclass> loader_class(env, env->FindClass("java/net/URLClassLoader"));
  if (!loader_class) return E_FAIL;
  kx_jni::LocalRef<jclass> url_class(env, env->FindClass("java/net/URL"));
  if (!url_class) return E_FAIL;
  kx_jni::LocalRef<jclass> file_class(env, env->FindClass("java/io/File"));
  if (!file_class) return E_FAIL;

  IKX_String* class_path = nullptr;
  HRESULT result = GetClassPath(&class_path);
  if (FAILED(result)) return result;

  int32_t length = 0;
  const char16_t* text = nullptr;
  char16_t* buffer = nullptr;
  if (SUCCEEDED(class_path->GetLength(&length)) && length > 1 &&
      SUCCEEDED(class_path->GetText(&text)) && text != nullptr) {
    // Two bytes per char16_t plus the terminator: a path of 10 characters takes 22 bytes. The cast
    // comes first so that the sum is not done in int32_t.
    buffer = static_cast<char16_t*>(SharedAlloc((static_cast<size_t>(length) + 1) * 2));
  }
  if (buffer != nullptr) {
    const size_t capacity = static_cast<size_t>(length) + 1;
    wcscpy_s(buffer, capacity, text);
    const int count = CountEntries(buffer);
    kx_jni::LocalRef<jobjectArray> urls(env);
    if (count > 0) {
      // The tokenizer wrote into the buffer.
      wcscpy_s(buffer, capacity, text);
      urls.Reset(env->NewObjectArray(count, url_class.get(), nullptr));
      if (env->ExceptionCheck()) urls.Reset();
    }
    if (urls) {
      FillUrls(env, urls.get(), file_class.get(), buffer);
      kx_jni::LocalRef<jobject> loader(env);
      NewObject(loader.Put(), loader_class.get(), "([Ljava/net/URL;)", urls.get());
      // The local reference ends with this scope; the global one keeps the loader usable in later
      // calls and on other threads.
      if (loader && !env->ExceptionCheck()) NewGlobalRef(&ClassLoader, loader.get());
    }
    SharedFree(buffer);
  }
  // When no loader was made, result still holds GetClassPath's success, so S_OK does not prove
  // that ClassLoader is set. FindClass goes on regardless, and the call on the null loader reports
  // the failure.
  if (ClassLoader != nullptr) result = S_OK;
  class_path->Release();
  return result;
}

// The index also advances past an entry that fails, so the others keep their positions: if the
// second of three fails, slots 0 and 2 are filled and slot 1 stays null.
void CKX_JNIVMManager::FillUrls(JNIEnv* env, jobjectArray urls, jclass file_class,
                                char16_t* entries) {
  char16_t* context = nullptr;
  jsize index = 0;
  for (char16_t* entry = wcstok(entries, kx_profile::kListSeparator, &context); entry != nullptr;
       entry = wcstok(nullptr, kx_profile::kListSeparator, &context), ++index) {
    kx_jni::LocalRef<jstring> path(env);
    if (FAILED(NewString(path.Put(), entry)) || !path) continue;
    kx_jni::LocalRef<jobject> file(env);
    NewObject(file.Put(), file_class, "(Ljava/lang/String;)", path.get());
    // A constructor's exception is left pending, but looked at.
    if (env->ExceptionCheck()) file.Reset();
    if (!file) continue;
    kx_jni::LocalRef<jobject> url(env);
    CallObjectMethod(url.Put(), file_class, file.get(), "toURL", "()Ljava/net/URL;");
    if (url) env->SetObjectArrayElement(urls, index, url.get());
  }
}
