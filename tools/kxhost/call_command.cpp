// kxhost call: one static method with arguments read per its signature.
#include <cstdio>

#include "tools/kxhost/bridge_refs.h"
#include "tools/kxhost/call_arguments.h"
#include "tools/kxhost/commands.h"
#include "tools/kxhost/exit_status.h"
#include "tools/kxhost/java_helpers.h"
#include "tools/kxhost/session.h"
#include "tools/kxhost/static_call.h"

namespace kxhost {
namespace {

int Call(IKX_JavaVM* vm, const std::string& className, StaticCall call,
         std::vector<CallArgument> arguments) {
  std::string error;
  LocalRef<jclass> cls(vm);
  if (!FindJavaClass(vm, className, &cls, &error)) return Report(kExitFailure, error);
  JNIEnv* env = ThreadEnv(vm, &error);
  if (env == nullptr) return Report(kExitFailure, error);
  call.cls = cls.get();
  if (!FindStaticMethod(vm, env, call.cls, call.name, call.signatureText, &call.method, &error)) {
    return Report(kExitFailure, "class " + className + ": " + error);
  }
  std::string result;
  std::fflush(stdout);
  if (!CallStaticMethod(vm, env, call, std::move(arguments), &result, &error)) {
    return Report(kExitFailure, error);
  }
  if (call.signature.result.kind != 'V') std::printf("%s\n", result.c_str());
  return kExitOk;
}

}  // namespace

int CallCommand(const CommandLine& line) {
  const std::string& className = line.arguments[0];
  StaticCall call;
  call.name = line.arguments[1];
  call.signatureText = line.arguments[2];
  if (className.empty()) return Report(kExitUsage, "call: CLASS is empty");
  if (call.name.empty()) return Report(kExitUsage, "call: METHOD is empty");
  std::string error;
  if (!ParseMethodSignature(call.signatureText, &call.signature, &error)) {
    return Report(kExitUsage, "call: " + error);
  }
  std::vector<std::string> texts(line.arguments.begin() + 3, line.arguments.end());
  std::vector<CallArgument> arguments;
  if (!ParseCallArguments(call.signature, texts, &arguments, &error)) {
    return Report(kExitUsage, "call: " + error);
  }
  int status = kExitFailure;
  std::unique_ptr<Session> session =
      Session::Open(line.global, line.hasClassPath ? &line.classPath : nullptr, &status);
  if (!session) return status;
  return Call(session->vm(), className, std::move(call), std::move(arguments));
}

}  // namespace kxhost
