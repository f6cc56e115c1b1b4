// CKX_JNIVMManager: the Java-side class path and version, and the class
// loader that FindClass falls back to in a joined JVM.
#include "bridge/jni_vm_manager.h"
#include "config/jvm_config_info.h"
#include "config/profile.h"
#include "os/wide.h"
#include "process/module_state.h"

namespace {

constexpr char kSystemClass[] = "java/lang/System";
constexpr char kGetPropertySignature[] = "(Ljava/lang/String;)Ljava/lang/String;";

// Deletes the watched local references of the calling thread when it goes;
// each variable is read then, so references stored after Watch count too.
class LocalRefGuard {
 public:
  explicit LocalRefGuard(JNIEnv* env) : env_(env) {}
  LocalRefGuard(const LocalRefGuard&) = delete;
  LocalRefGuard& operator=(const LocalRefGuard&) = delete;
  ~LocalRefGuard() {
    for (int i = 0; i < count_; ++i) {
      if (*refs_[i] != nullptr) env_->DeleteLocalRef(*refs_[i]);
    }
  }
  jobject& Watch(jobject& ref) {
    refs_[count_++] = &ref;
    return ref;
  }

 private:
  JNIEnv* env_;
  jobject* refs_[6] = {};
  int count_ = 0;
};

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
  jclass system = nullptr;
  if (FAILED(FindClass(&system, kSystemClass))) return E_FAIL;
  JNIEnv* env = GetThreadEnv();
  if (env == nullptr) return E_FAIL;
  jobject systemRef = system;
  jobject name = nullptr;
  jobject value = nullptr;
  LocalRefGuard guard(env);
  guard.Watch(systemRef);
  guard.Watch(name);
  guard.Watch(value);
  jstring nameString = nullptr;
  if (FAILED(NewString(&nameString, key))) return E_FAIL;
  name = nameString;
  if (FAILED(CallStaticObjectMethod(&value, system, "getProperty", kGetPropertySignature,
                                    nameString))) {
    return E_FAIL;
  }
  if (value == nullptr) return E_FAIL;
  return GetString(out, static_cast<jstring>(value));
}

HRESULT CKX_JNIVMManager::BuildClassLoader(JNIEnv* env) {
  if (ClassLoader != nullptr) return S_OK;
  jobject loaderClass = nullptr;
  jobject urlClass = nullptr;
  jobject fileClass = nullptr;
  jobject urls = nullptr;
  jobject loader = nullptr;
  LocalRefGuard guard(env);
  guard.Watch(loaderClass) = env->FindClass("java/net/URLClassLoader");
  if (loaderClass == nullptr) return E_FAIL;
  guard.Watch(urlClass) = env->FindClass("java/net/URL");
  if (urlClass == nullptr) return E_FAIL;
  guard.Watch(fileClass) = env->FindClass("java/io/File");
  if (fileClass == nullptr) return E_FAIL;
  guard.Watch(urls);
  guard.Watch(loader);

  IKX_String* classPath = nullptr;
  HRESULT result = GetClassPath(&classPath);
  if (FAILED(result)) return result;

  int32_t length = 0;
  const char16_t* text = nullptr;
  char16_t* buffer = nullptr;
  if (SUCCEEDED(classPath->GetLength(&length)) && length > 1 &&
      SUCCEEDED(classPath->GetText(&text)) && text != nullptr) {
    buffer = static_cast<char16_t*>(SharedAlloc((static_cast<size_t>(length) + 1) * 2));
  }
  if (buffer != nullptr) {
    const size_t capacity = static_cast<size_t>(length) + 1;
    wcscpy_s(buffer, capacity, text);
    const int count = CountEntries(buffer);
    if (count > 0) {
      // The tokenizer wrote into the buffer.
      wcscpy_s(buffer, capacity, text);
      urls = env->NewObjectArray(count, static_cast<jclass>(urlClass), nullptr);
      if (env->ExceptionCheck()) urls = nullptr;
    }
    if (urls != nullptr) {
      FillUrls(env, static_cast<jobjectArray>(urls), static_cast<jclass>(fileClass), buffer);
      NewObject(&loader, static_cast<jclass>(loaderClass), "([Ljava/net/URL;)", urls);
      if (loader != nullptr && !env->ExceptionCheck()) NewGlobalRef(&ClassLoader, loader);
    }
    SharedFree(buffer);
  }
  if (ClassLoader != nullptr) result = S_OK;
  classPath->Release();
  return result;
}

void CKX_JNIVMManager::FillUrls(JNIEnv* env, jobjectArray urls, jclass fileClass,
                                char16_t* entries) {
  char16_t* context = nullptr;
  jsize index = 0;
  for (char16_t* entry = wcstok(entries, kx_profile::kListSeparator, &context); entry != nullptr;
       entry = wcstok(nullptr, kx_profile::kListSeparator, &context), ++index) {
    jstring path = nullptr;
    if (FAILED(NewString(&path, entry)) || path == nullptr) continue;
    jobject file = nullptr;
    NewObject(&file, fileClass, "(Ljava/lang/String;)", path);
    // A constructor's exception is left pending, but looked at.
    if (env->ExceptionCheck()) file = nullptr;
    if (file != nullptr) {
      jobject url = nullptr;
      CallObjectMethod(&url, fileClass, file, "toURL", "()Ljava/net/URL;");
      if (url != nullptr) {
        env->SetObjectArrayElement(urls, index, url);
        DeleteLocalRef(url);
      }
      DeleteLocalRef(file);
    }
    DeleteLocalRef(path);
  }
}
