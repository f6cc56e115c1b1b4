// kxhost call: one static method with arguments read per its signature.
#include <cstdio>

#include "tools/kxhost/bridge_refs.h"
#include "tools/kxhost/call_arguments.h"
#include "tools/kxhost/commands.h"
#include "tools/kxhost/exit_status.h"
#include "tools/kxhost/java_helpers.h"
#include "tools/kxhost/launch.h"
#include "tools/kxhost/session.h"
#include "tools/kxhost/static_call.h"

namespace kxhost {
namespace {

int Call(IKX_JavaVM* vm, const std::string& class_name, StaticCall call,
         std::vector<CallArgument> arguments) {
  std::string error;
  LocalRef<jclass> cls(vm);
  if (!FindJavaClass(vm, class_name, &cls, &error)) return Report(kExitFailure, error);
  JNIEnv* env = ThreadEnv(vm, &error);
  if (env == nullptr) return Report(kExitFailure, error);
  call.cls = cls.get();
  if (!FindStaticMethod(vm, env, call.cls, call.name, call.signature_text, &call.method, &error)) {
    return Report(kExitFailure, "class " + class_name + ": " + error);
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
  // After -jar FILE the class is the jar's Main-Class and not on the line.
  size_t first = line.jar_file.empty() ? 1 : 0;
  bool version_only = line.java_version == VersionRequest::kPrintAndEnd && line.arguments.empty();
  StaticCall call;
  std::vector<CallArgument> arguments;
  if (!version_only) {
    if (first == 1 && line.arguments[0].empty()) return Report(kExitUsage, "call: CLASS is empty");
    call.name = line.arguments[first];
    call.signature_text = line.arguments[first + 1];
    if (call.name.empty()) return Report(kExitUsage, "call: METHOD is empty");
    std::string error;
    if (!ParseMethodSignature(call.signature_text, &call.signature, &error)) {
      return Report(kExitUsage, "call: " + error);
    }
    std::vector<std::string> texts(line.arguments.begin() + static_cast<long>(first) + 2,
                                   line.arguments.end());
    if (!ParseCallArguments(call.signature, texts, &arguments, &error)) {
      return Report(kExitUsage, "call: " + error);
    }
  }
  int status = CheckBeforeStart(line);
  if (status != kExitOk) return status;
  std::unique_ptr<Session> session = Session::Start(line.global, StartRequestFor(line));
  if (!session->started()) return session->ReportFailure();
  if (!ShowVersionIfAsked(*session, line, &status)) {
    std::string class_name;
    size_t rest = 0;
    std::string error;
    status = ClassToUse(*session, line, &class_name, &rest, &error)
                 ? Call(session->vm(), class_name, std::move(call), std::move(arguments))
                 : Report(kExitFailure, error);
  }
  return session->Finish(status);
}

}  // namespace kxhost
