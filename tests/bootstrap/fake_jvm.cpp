// The fake Java runtime library (see fake_jvm.h).
#include "tests/bootstrap/fake_jvm.h"

#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {
KxFakeJvmStats g_stats;

__attribute__((constructor)) void LeaveMark() {
  const char* mark = std::getenv("KX_FAKE_JVM_MARK");
  if (mark == nullptr || mark[0] == 0) return;
  if (FILE* file = std::fopen(mark, "a")) {
    std::fputs("the fake runtime was loaded\n", file);
    std::fclose(file);
  }
}
}  // namespace

extern "C" __attribute__((visibility("default"))) KxFakeJvmStats* KxFakeJvmGetStats() {
  return &g_stats;
}

#ifdef KX_FAKE_JVM_ENTRY_POINTS
namespace {

bool g_created = false;
bool g_destroyed = false;
// Static TLS where the platform has it: this library is loaded at run time,
// and GCC 12's LeakSanitizer can crash at exit scanning a dynamic TLS block
// (depending on where the heap put it).
#if defined(__ELF__)
__attribute__((tls_model("initial-exec")))
#endif
thread_local bool t_attached = false;
JNINativeInterface_ g_envTable;
JNIEnv_ g_env;

bool Mode(const char* name) {
  const char* mode = std::getenv("KX_FAKE_JVM");
  return std::strcmp(mode ? mode : "ok", name) == 0;
}

// As a real JVM: once destroyed it is gone, and a detach after that would
// act on freed state, which the fake makes fatal.
jint JNICALL DestroyJavaVM(JavaVM*) {
  ++g_stats.destroy_calls;
  g_created = false;
  g_destroyed = true;
  t_attached = false;
  return JNI_OK;
}

jint JNICALL AttachCurrentThread(JavaVM*, void** env, void*) {
  ++g_stats.attach_calls;
  if (Mode("attach-fails")) return JNI_ERR;
  t_attached = true;
  *env = &g_env;
  return JNI_OK;
}

jint JNICALL DetachCurrentThread(JavaVM*) {
  if (g_destroyed) {
    std::fputs("fake JVM: DetachCurrentThread after DestroyJavaVM\n", stderr);
    std::abort();
  }
  ++g_stats.detach_calls;
  t_attached = false;
  return JNI_OK;
}

// JNI environments only, as a JVM without a JVMTI of its own answers.
jint JNICALL GetEnv(JavaVM*, void** env, jint version) {
  if ((version & 0x30000000) != 0) return JNI_EVERSION;
  if (!t_attached) return JNI_EDETACHED;
  *env = &g_env;
  return JNI_OK;
}

JNIInvokeInterface_ g_vmTable = {nullptr,
                                 nullptr,
                                 nullptr,
                                 DestroyJavaVM,
                                 AttachCurrentThread,
                                 DetachCurrentThread,
                                 GetEnv,
                                 AttachCurrentThread};
JavaVM_ g_vm{&g_vmTable};

void RecordOptions(const JavaVMInitArgs* args) {
  g_stats.option_count = args->nOptions;
  g_stats.version = args->version;
  g_stats.ignore_unrecognized = args->ignoreUnrecognized;
  g_stats.hooks_with_extra_info = g_stats.other_extra_info = 0;
  g_stats.class_path_option[0] = 0;
  g_stats.abort_last = args->nOptions > 0 &&
                       std::strcmp(args->options[args->nOptions - 1].optionString, "abort") == 0;
  for (jint i = 0; i < args->nOptions; ++i) {
    const JavaVMOption& option = args->options[i];
    bool hook = std::strcmp(option.optionString, "vfprintf") == 0 ||
                std::strcmp(option.optionString, "exit") == 0 ||
                std::strcmp(option.optionString, "abort") == 0;
    if (option.extraInfo != nullptr)
      ++(hook ? g_stats.hooks_with_extra_info : g_stats.other_extra_info);
    if (std::strncmp(option.optionString, "-Djava.class.path=", 18) == 0) {
      std::strncpy(g_stats.class_path_option, option.optionString,
                   sizeof(g_stats.class_path_option) - 1);
    }
  }
}

// What a refusing JVM does: it says why through the host's output hook.
void Report(const JavaVMInitArgs* args, FILE* stream, const char* format, ...) {
  using Hook = jint(JNICALL*)(FILE*, const char*, va_list);
  for (jint i = 0; i < args->nOptions; ++i) {
    const JavaVMOption& option = args->options[i];
    if (std::strcmp(option.optionString, "vfprintf") != 0 || option.extraInfo == nullptr) continue;
    va_list list;
    va_start(list, format);
    reinterpret_cast<Hook>(option.extraInfo)(stream, format, list);
    va_end(list);
  }
}

// HotSpot's end of a start it refuses: the abort hook, then _exit.
[[noreturn]] void Abort(const JavaVMInitArgs* args) {
  Report(args, stdout, "%s", kFakeJvmAbortOut);
  Report(args, stderr, "%s", kFakeJvmAbortErr);
  if (g_stats.abort_last && args->options[args->nOptions - 1].extraInfo != nullptr) {
    reinterpret_cast<void(JNICALL*)()>(args->options[args->nOptions - 1].extraInfo)();
  }
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) jint JNICALL JNI_GetCreatedJavaVMs(JavaVM** vms, jsize,
                                                                          jsize* count) {
  bool running =
      g_created || (!g_destroyed && Mode("running")) || Mode("attach-fails") || Mode("null-vm");
  *count = running ? 1 : 0;
  if (running) vms[0] = Mode("null-vm") ? nullptr : &g_vm;
  return JNI_OK;
}

#ifndef KX_FAKE_JVM_NO_DEFAULT_ARGS
__attribute__((visibility("default"))) jint JNICALL JNI_GetDefaultJavaVMInitArgs(void*) {
  return JNI_ERR;  // never called by the module
}
#endif

__attribute__((visibility("default"))) jint JNICALL JNI_CreateJavaVM(JavaVM** vm, void** env,
                                                                     void* args) {
  ++g_stats.create_calls;
  RecordOptions(static_cast<JavaVMInitArgs*>(args));
  if (Mode("throw")) throw std::runtime_error("fake JVM refuses to start");
  if (Mode("refuse")) {
    Report(static_cast<JavaVMInitArgs*>(args), stderr, "fake JVM: %s\n", "refused");
    return JNI_EINVAL;
  }
  if (Mode("refuse-silently")) return JNI_EINVAL;
  if (Mode("abort")) Abort(static_cast<JavaVMInitArgs*>(args));
  g_created = true;
  t_attached = true;
  *vm = &g_vm;
  *env = &g_env;
  return JNI_OK;
}

}  // extern "C"

namespace {
jint JNICALL GetJavaVM(JNIEnv*, JavaVM** vm) {
  *vm = &g_vm;
  return JNI_OK;
}

jboolean JNICALL ExceptionCheck(JNIEnv*) { return JNI_FALSE; }

// The environment has only what the bridge's GetJNIEnv and a host asking
// for its JavaVM call.
struct EnvInit {
  EnvInit() {
    g_envTable.GetJavaVM = GetJavaVM;
    g_envTable.ExceptionCheck = ExceptionCheck;
    g_env.functions = &g_envTable;
  }
} g_envInit;
}  // namespace
#endif  // KX_FAKE_JVM_ENTRY_POINTS
