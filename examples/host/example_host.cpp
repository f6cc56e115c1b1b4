// A minimal host: load the module, start Java, call a static Java method
// through the bridge and print its result.
#include <dlfcn.h>
#include <kxjvm170/ikx_javavm.h>

#include <cstdio>
#include <string>

// Works per UTF-16 unit, so a character outside ASCII becomes one '?' and a surrogate pair two.
// Null text or a failed GetText gives an empty string.
static std::string Narrow(IKX_String* text) {  // ASCII is enough for this example
  const char16_t* units = nullptr;
  std::string out;
  if (text != nullptr && text->GetText(&units) >= 0) {
    for (; *units != 0; ++units) out += *units < 0x80 ? static_cast<char>(*units) : '?';
  }
  return out;
}

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : KXJVM170_MODULE_PATH;
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  // decltype takes the function's type from the header without linking to it. A failed load and a
  // missing symbol both leave create null, so one branch reports either.
  auto create = module != nullptr
                    ? reinterpret_cast<decltype(&KX_CreateJavaVM)>(dlsym(module, "KX_CreateJavaVM"))
                    : nullptr;
  if (create == nullptr) {
    std::fprintf(stderr, "cannot use the module %s: %s\n", path, dlerror());
    return 1;
  }
  IKX_JavaVM* vm = nullptr;
  if (create(&vm, nullptr) < 0) {
    std::fprintf(stderr, "KX_CreateJavaVM failed: no Java runtime found?\n");
    return 1;
  }
  jclass system = nullptr;
  jstring key = nullptr;
  jobject value = nullptr;
  IKX_String* text = nullptr;
  int status = 1;
  // Each call uses what the ones before it made, so the first failure skips the rest and status
  // stays 1.
  if (vm->FindClass(&system, "java/lang/System") >= 0 &&
      vm->NewString(&key, u"java.version") >= 0 &&
      vm->CallStaticObjectMethod(&value, system, "getProperty",
                                 "(Ljava/lang/String;)Ljava/lang/String;", key) >= 0 &&
      vm->GetString(&text, static_cast<jstring>(value)) >= 0) {
    std::printf("java.version = %s\n", Narrow(text).c_str());
    status = 0;
  } else if (vm->GetLastErrorText(&text) >= 0) {
    std::fprintf(stderr, "Java failed: %s\n", Narrow(text).c_str());
  }
  // Holds the property's value or the error text, depending on the branch taken above.
  if (text != nullptr) text->Release();
  // References from steps that were not reached are still null. The others are deleted through vm,
  // so this comes before its Release.
  for (jobject ref : {static_cast<jobject>(system), static_cast<jobject>(key), value}) {
    if (ref != nullptr) vm->DeleteLocalRef(ref);
  }
  vm->Release();
  return status;
}
