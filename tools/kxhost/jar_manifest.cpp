#include "tools/kxhost/jar_manifest.h"

#include "tools/kxhost/bridge_refs.h"
#include "tools/kxhost/java_helpers.h"
#include "tools/kxhost/system.h"
#include "tools/kxhost/text.h"

namespace kxhost {
namespace {

// One instance call that returns an object; false with *error on an
// exception (which is cleared).
bool CallObject(IKX_JavaVM* vm, JNIEnv* env, jobject target, const char* name,
                const char* signature, jvalue* args, LocalRef<jobject>* out, std::string* error) {
  LocalRef<jclass> cls(vm, env->GetObjectClass(target));
  jmethodID method = env->GetMethodID(cls.get(), name, signature);
  if (method != nullptr) *out->Out() = env->CallObjectMethodA(target, method, args);
  std::string thrown = TakeJavaException(vm, env, false);
  // A null result without an exception is a success, and the caller has to test for it;
  // getManifest() returns null for a jar that has no manifest.
  if (method != nullptr && thrown.empty()) return true;
  *error = thrown.empty() ? std::string("no method ") + name : thrown;
  return false;
}

bool OpenJar(IKX_JavaVM* vm, JNIEnv* env, const std::string& jar, LocalRef<jobject>* out,
             std::string* error) {
  LocalRef<jclass> cls(vm);
  if (!FindJavaClass(vm, "java.util.jar.JarFile", &cls, error)) return false;
  LocalRef<jstring> name(vm);
  if (vm->NewString(name.Out(), Utf8ToUtf16(jar).c_str()) < 0 || !name) {
    *error = LastErrorText(vm);
    return false;
  }
  jmethodID open = env->GetMethodID(cls.get(), "<init>", "(Ljava/lang/String;)V");
  if (open != nullptr) *out->Out() = env->NewObject(cls.get(), open, name.get());
  // Serves both calls above: a failed constructor lookup and a constructor that threw each leave
  // an exception pending.
  std::string thrown = TakeJavaException(vm, env, false);
  if (*out && thrown.empty()) return true;
  *error = thrown.empty() ? "cannot open it" : thrown;
  return false;
}

void CloseJar(IKX_JavaVM* vm, JNIEnv* env, jobject file) {
  LocalRef<jclass> cls(vm, env->GetObjectClass(file));
  jmethodID close = env->GetMethodID(cls.get(), "close", "()V");
  if (close != nullptr) env->CallVoidMethod(file, close);
  // An exception from close() is cleared and dropped, so it does not affect a result already read.
  TakeJavaException(vm, env, false);
}

}  // namespace

bool IsReadableFile(const std::string& path) { return sys::IsReadableFile(path); }

bool ReadMainClass(IKX_JavaVM* vm, const std::string& jar, std::string* main_class,
                   std::string* error) {
  JNIEnv* env = ThreadEnv(vm, error);
  if (env == nullptr) return false;
  LocalRef<jobject> file(vm);
  LocalRef<jobject> manifest(vm);
  LocalRef<jobject> attributes(vm);
  LocalRef<jobject> value(vm);
  LocalRef<jstring> key(vm);
  std::string why;
  bool read = OpenJar(vm, env, jar, &file, &why) &&
              CallObject(vm, env, file.get(), "getManifest", "()Ljava/util/jar/Manifest;", nullptr,
                         &manifest, &why);
  // With no manifest, read stays true and value stays null, so the outcome is the "no Main-Class"
  // error and not "cannot read".
  if (read && manifest) {
    read = CallObject(vm, env, manifest.get(), "getMainAttributes", "()Ljava/util/jar/Attributes;",
                      nullptr, &attributes, &why) &&
           vm->NewString(key.Out(), u"Main-Class") >= 0 && key;
    jvalue args[1];
    args[0].l = key.get();
    read = read && CallObject(vm, env, attributes.get(), "getValue",
                              "(Ljava/lang/String;)Ljava/lang/String;", args, &value, &why);
  }
  // Comes before the error returns so that an opened jar is closed on those paths too.
  if (file) CloseJar(vm, env, file.get());
  if (!read) {
    *error = "cannot read the jar file " + jar + ": " + why;
    return false;
  }
  if (!value || !JavaStringText(vm, static_cast<jstring>(value.get()), main_class) ||
      main_class->empty()) {
    *error = "no Main-Class in the manifest of " + jar;
    return false;
  }
  return true;
}

}  // namespace kxhost
