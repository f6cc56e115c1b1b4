#include "tools/kxhost/static_call.h"

#include <cstdio>

#include "tools/kxhost/bridge_refs.h"
#include "tools/kxhost/java_helpers.h"
#include "tools/kxhost/text.h"

namespace kxhost {
namespace {

constexpr HRESULT kInvalidArgument = static_cast<HRESULT>(0x80070057u);

// A finished call: the result in its JNI form; for objects an owned reference.
struct RawResult {
  jvalue value{};
  jobject object = nullptr;
};

jint PromotedInt(const CallArgument& argument) {
  switch (argument.type.kind) {
    case 'Z':
      return argument.value.z;
    case 'B':
      return argument.value.b;
    case 'C':
      return argument.value.c;
    case 'S':
      return argument.value.s;
    default:
      return argument.value.i;
  }
}

// Extends the variadic argument pack by one argument of its promoted C type
// per step (int, jlong, double or jobject), as a C caller would pass it.
template <typename Fn, typename... Done>
HRESULT Dispatch(Fn& fn, const std::vector<CallArgument>& args, size_t index, Done... done) {
  if (index == args.size()) return fn(done...);
  if constexpr (sizeof...(Done) < kMaxVariadicArguments) {
    const CallArgument& argument = args[index];
    switch (argument.type.kind) {
      case 'J':
        return Dispatch(fn, args, index + 1, done..., argument.value.j);
      case 'F':
        return Dispatch(fn, args, index + 1, done..., static_cast<double>(argument.value.f));
      case 'D':
        return Dispatch(fn, args, index + 1, done..., argument.value.d);
      case 'L':
        return Dispatch(fn, args, index + 1, done..., argument.value.l);
      default:
        return Dispatch(fn, args, index + 1, done..., PromotedInt(argument));
    }
  }
  return kInvalidArgument;  // longer lists take the JNIEnv route
}

bool CallThroughBridge(IKX_JavaVM* vm, const StaticCall& call,
                       const std::vector<CallArgument>& args, RawResult* out, std::string* error) {
  const char* name = call.name.c_str();
  const char* signature = call.signature_text.c_str();
  auto invoke = [&](auto... values) -> HRESULT {
    switch (call.signature.result.kind) {
      case 'V':
        return vm->CallStaticVoidMethod(call.cls, name, signature, values...);
      case 'Z': {
        int32_t flag = 0;
        HRESULT result = vm->CallStaticBooleanMethod(&flag, call.cls, name, signature, values...);
        out->value.z = flag != 0 ? JNI_TRUE : JNI_FALSE;
        return result;
      }
      default:
        return vm->CallStaticObjectMethod(&out->object, call.cls, name, signature, values...);
    }
  };
  if (Dispatch(invoke, args, 0) >= 0) return true;
  if (out->object != nullptr) vm->DeleteLocalRef(out->object);
  out->object = nullptr;
  *error = LastErrorText(vm);
  return false;
}

void CallThroughEnv(JNIEnv* env, const StaticCall& call, const jvalue* args, RawResult* out) {
  jclass cls = call.cls;
  jmethodID id = call.method;
  jvalue& v = out->value;
  switch (call.signature.result.kind) {
    case 'V':
      env->CallStaticVoidMethodA(cls, id, args);
      break;
    case 'Z':
      v.z = env->CallStaticBooleanMethodA(cls, id, args);
      break;
    case 'B':
      v.b = env->CallStaticByteMethodA(cls, id, args);
      break;
    case 'C':
      v.c = env->CallStaticCharMethodA(cls, id, args);
      break;
    case 'S':
      v.s = env->CallStaticShortMethodA(cls, id, args);
      break;
    case 'I':
      v.i = env->CallStaticIntMethodA(cls, id, args);
      break;
    case 'J':
      v.j = env->CallStaticLongMethodA(cls, id, args);
      break;
    case 'F':
      v.f = env->CallStaticFloatMethodA(cls, id, args);
      break;
    case 'D':
      v.d = env->CallStaticDoubleMethodA(cls, id, args);
      break;
    default:
      out->object = env->CallStaticObjectMethodA(cls, id, args);
      break;
  }
}

// Double.toString's text, through String.valueOf(double) on the bridge.
std::string FloatingText(IKX_JavaVM* vm, double value, bool is_float) {
  LocalRef<jclass> string_class(vm);
  LocalRef<jobject> text(vm);
  std::string out;
  if (vm->FindClass(string_class.Out(), "java/lang/String") >= 0 &&
      vm->CallStaticObjectMethod(text.Out(), string_class.get(), "valueOf",
                                 is_float ? "(F)Ljava/lang/String;" : "(D)Ljava/lang/String;",
                                 value) >= 0 &&
      text && JavaStringText(vm, static_cast<jstring>(text.get()), &out)) {
    return out;
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, is_float ? "%.9g" : "%.17g", value);
  return buffer;
}

bool FormatResult(IKX_JavaVM* vm, char kind, const RawResult& raw, std::string* text,
                  std::string* error) {
  const jvalue& v = raw.value;
  switch (kind) {
    case 'V':
      *text = std::string();
      return true;
    case 'Z':
      *text = v.z ? "true" : "false";
      return true;
    case 'B':
      *text = std::to_string(v.b);
      return true;
    case 'C':
      *text = Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(v.c)));
      return true;
    case 'S':
      *text = std::to_string(v.s);
      return true;
    case 'I':
      *text = std::to_string(v.i);
      return true;
    case 'J':
      *text = std::to_string(v.j);
      return true;
    case 'F':
      *text = FloatingText(vm, v.f, true);
      return true;
    case 'D':
      *text = FloatingText(vm, v.d, false);
      return true;
    default:
      return JavaObjectText(vm, raw.object, text, error);
  }
}

bool MakeStrings(IKX_JavaVM* vm, std::vector<CallArgument>* args, std::string* error) {
  for (CallArgument& argument : *args) {
    if (argument.type.kind != 'L') continue;
    jstring text = nullptr;
    if (vm->NewString(&text, argument.text.c_str()) < 0 || text == nullptr) {
      *error = "the bridge could not make a Java string";
      return false;
    }
    argument.value.l = text;
  }
  return true;
}

void DeleteStrings(IKX_JavaVM* vm, const std::vector<CallArgument>& args) {
  for (const CallArgument& argument : args) {
    if (argument.type.kind == 'L' && argument.value.l != nullptr)
      vm->DeleteLocalRef(argument.value.l);
  }
}

bool UsesBridgeSlot(const StaticCall& call, size_t argument_count) {
  char kind = call.signature.result.kind;
  return (kind == 'V' || kind == 'Z' || kind == 'L') && argument_count <= kMaxVariadicArguments;
}

}  // namespace

bool CallStaticMethod(IKX_JavaVM* vm, JNIEnv* env, const StaticCall& call,
                      std::vector<CallArgument> arguments, std::string* result,
                      std::string* error) {
  if (!MakeStrings(vm, &arguments, error)) {
    DeleteStrings(vm, arguments);
    return false;
  }
  RawResult raw;
  bool called = true;
  if (UsesBridgeSlot(call, arguments.size())) {
    called = CallThroughBridge(vm, call, arguments, &raw, error);
  } else {
    std::vector<jvalue> values;
    for (const CallArgument& argument : arguments) values.push_back(argument.value);
    CallThroughEnv(env, call, values.data(), &raw);
    if (env->ExceptionCheck()) {
      *error = TakeJavaException(vm, env, true);
      if (raw.object != nullptr) env->DeleteLocalRef(raw.object);
      raw.object = nullptr;
      called = false;
    }
  }
  DeleteStrings(vm, arguments);
  bool formatted = called && FormatResult(vm, call.signature.result.kind, raw, result, error);
  if (raw.object != nullptr) vm->DeleteLocalRef(raw.object);
  return formatted;
}

}  // namespace kxhost
