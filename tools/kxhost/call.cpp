// kxhost call: one static method with a JNI signature, its arguments read
// from their text as the signature says, its result printed.
#include <jni.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kxjvm170/ikx_javavm.h"
#include "tools/kxhost/commands.h"
#include "tools/kxhost/module.h"
#include "tools/kxhost/text.h"

namespace kxhost {

// JNI method signatures: "(ILjava/lang/String;)J" and the like.

struct JniType {
  // 'Z' 'B' 'C' 'S' 'I' 'J' 'F' 'D', 'V' (results only), or 'L' for every
  // reference type, arrays included.
  char kind = 'V';
  std::string descriptor;  // as written: "I", "Ljava/lang/String;", "[I"
};

struct MethodSignature {
  std::vector<JniType> arguments;
  JniType result;
};

// False with a one-line *error for text that is not a method signature.
bool ParseMethodSignature(const std::string& text, MethodSignature* out, std::string* error);

bool IsJavaString(const JniType& type);

// The arguments of "kxhost call", read from their text as the signature says.

struct CallArgument {
  JniType type;
  jvalue value{};       // primitives; value.l once a String has been made
  std::u16string text;  // the text of a String argument
};

// False with a one-line *error when the count differs from the signature's,
// a type is not supported as an argument, or a text does not fit its type.
bool ParseCallArguments(const MethodSignature& signature, const std::vector<std::string>& texts,
                        std::vector<CallArgument>* out, std::string* error);

// Calling a static Java method named on the command line.
//
// The bridge's static call slots cover void, boolean and object results
// (CallStaticVoidMethod, CallStaticBooleanMethod, CallStaticObjectMethod);
// those calls go through the bridge, their variadic arguments built with
// their exact promoted C types. The bridge's other typed slots call instance
// methods only, so for int, long, double, ... results (and for more
// arguments than the variadic forms are built for) the call is made on the
// thread's JNIEnv that the bridge hands out, with CallStatic<Type>MethodA.

// Argument lists up to this length go through the bridge's variadic slots.
constexpr size_t kMaxVariadicArguments = 4;

struct StaticCall {
  jclass cls = nullptr;
  jmethodID method = nullptr;  // looked up beforehand (FindStaticMethod)
  std::string name;
  std::string signature_text;  // as given, e.g. "(II)I"
  MethodSignature signature;   // its parsed form
};

// Makes the String arguments, calls, and formats the result as Java would
// print it (*result is empty for void). False with *error holding the Java
// exception's text (its stack trace already printed) or the bridge's error.
bool CallStaticMethod(IKX_JavaVM* vm, JNIEnv* env, const StaticCall& call,
                      std::vector<CallArgument> arguments, std::string* result, std::string* error);

namespace {

constexpr int kMaxArrayDimensions = 255;

class SignatureParser {
 public:
  explicit SignatureParser(const std::string& text) : text_(text) {}

  bool Parse(MethodSignature* out, std::string* error) {
    if (text_.empty() || text_[0] != '(') return Fail("it does not start with '('", error);
    pos_ = 1;
    while (pos_ < text_.size() && text_[pos_] != ')') {
      JniType type;
      if (!ParseFieldType(&type, error)) return false;
      out->arguments.push_back(type);
    }
    if (pos_ >= text_.size()) return Fail("')' is missing", error);
    ++pos_;
    if (pos_ < text_.size() && text_[pos_] == 'V') {
      out->result = JniType{'V', "V"};
      ++pos_;
    } else if (pos_ >= text_.size()) {
      return Fail("the result type is missing", error);
    } else if (!ParseFieldType(&out->result, error)) {
      return false;
    }
    if (pos_ != text_.size()) return Fail("unexpected text after the result type", error);
    return true;
  }

 private:
  bool Fail(const std::string& why, std::string* error) {
    *error = "cannot parse signature '" + text_ + "': " + why;
    return false;
  }

  bool ParseFieldType(JniType* out, std::string* error) {
    size_t start = pos_;
    int dimensions = 0;
    while (pos_ < text_.size() && text_[pos_] == '[') {
      if (++dimensions > kMaxArrayDimensions) return Fail("too many array dimensions", error);
      ++pos_;
    }
    if (pos_ >= text_.size()) return Fail("a type is missing at the end", error);
    char c = text_[pos_];
    if (c == 'L') {
      if (!ParseClassName(error)) return false;
    } else if (c != '\0' && std::strchr("ZBCSIJFD", c) != nullptr) {
      ++pos_;
    } else {
      return Fail(std::string("unknown type '") + c + "' at position " + std::to_string(pos_ + 1),
                  error);
    }
    out->descriptor = text_.substr(start, pos_ - start);
    out->kind = dimensions > 0 ? 'L' : c;
    return true;
  }

  // "Lpkg/Name;" with non-empty parts between the slashes.
  bool ParseClassName(std::string* error) {
    size_t end = text_.find(';', pos_);
    if (end == std::string::npos) return Fail("a class name does not end with ';'", error);
    std::string name = text_.substr(pos_ + 1, end - pos_ - 1);
    if (name.empty() || name.front() == '/' || name.back() == '/' ||
        name.find("//") != std::string::npos || name.find_first_of(".[()") != std::string::npos) {
      return Fail("'" + name + "' is not a class name (write it as java/lang/String)", error);
    }
    pos_ = end + 1;
    return true;
  }

  const std::string& text_;
  size_t pos_ = 0;
};

}  // namespace

bool ParseMethodSignature(const std::string& text, MethodSignature* out, std::string* error) {
  *out = MethodSignature();
  return SignatureParser(text).Parse(out, error);
}

bool IsJavaString(const JniType& type) { return type.descriptor == "Ljava/lang/String;"; }

namespace {

bool ParseInteger(const std::string& text, long long minimum, long long maximum, long long* out) {
  if (text.empty() || text.find_first_of(" \t\n") != std::string::npos) return false;
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno == ERANGE || *end != '\0' || value < minimum || value > maximum) return false;
  *out = value;
  return true;
}

bool ParseFloating(const std::string& text, double* out) {
  if (text.empty() || text.find_first_of(" \t\n") != std::string::npos) return false;
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (*end != '\0') return false;
  // Too large for a double; "inf" written out is accepted.
  if (errno == ERANGE && std::isinf(value)) return false;
  *out = value;
  return true;
}

const char* TypeName(char kind) {
  switch (kind) {
    case 'Z':
      return "a boolean (true or false)";
    case 'B':
      return "a byte (-128 to 127)";
    case 'C':
      return "a char (one character)";
    case 'S':
      return "a short (-32768 to 32767)";
    case 'I':
      return "an int (-2147483648 to 2147483647)";
    case 'J':
      return "a long (-2^63 to 2^63-1)";
    case 'F':
      return "a float";
    case 'D':
      return "a double";
    default:
      return "a String";
  }
}

bool ParseIntegral(char kind, const std::string& text, jvalue* value) {
  long long number = 0;
  switch (kind) {
    case 'B':
      if (!ParseInteger(text, -128, 127, &number)) return false;
      value->b = static_cast<jbyte>(number);
      return true;
    case 'S':
      if (!ParseInteger(text, -32768, 32767, &number)) return false;
      value->s = static_cast<jshort>(number);
      return true;
    case 'I':
      if (!ParseInteger(text, INT32_MIN, INT32_MAX, &number)) return false;
      value->i = static_cast<jint>(number);
      return true;
    default:
      if (!ParseInteger(text, INT64_MIN, INT64_MAX, &number)) return false;
      value->j = static_cast<jlong>(number);
      return true;
  }
}

// One argument's text into its value; false when it does not fit.
bool ParseValue(const std::string& text, CallArgument* argument) {
  jvalue& value = argument->value;
  double floating = 0;
  switch (argument->type.kind) {
    case 'Z':
      if (text != "true" && text != "false") return false;
      value.z = text == "true" ? JNI_TRUE : JNI_FALSE;
      return true;
    case 'C': {
      std::u16string wide = Utf8ToUtf16(text);
      if (wide.size() != 1) return false;
      value.c = static_cast<jchar>(wide[0]);
      return true;
    }
    case 'B':
    case 'S':
    case 'I':
    case 'J':
      return ParseIntegral(argument->type.kind, text, &value);
    case 'F':
      if (!ParseFloating(text, &floating)) return false;
      if (std::isfinite(floating) && std::fabs(floating) > 3.4028234663852886e38) return false;
      value.f = static_cast<jfloat>(floating);
      return true;
    case 'D':
      if (!ParseFloating(text, &floating)) return false;
      value.d = floating;
      return true;
    default:
      argument->text = Utf8ToUtf16(text);
      return true;
  }
}

}  // namespace

bool ParseCallArguments(const MethodSignature& signature, const std::vector<std::string>& texts,
                        std::vector<CallArgument>* out, std::string* error) {
  size_t expected = signature.arguments.size();
  if (texts.size() != expected) {
    *error = "the signature takes " + std::to_string(expected) + " argument" +
             (expected == 1 ? "" : "s") + ", " + std::to_string(texts.size()) + " given";
    return false;
  }
  out->clear();
  for (size_t i = 0; i < expected; ++i) {
    CallArgument argument;
    argument.type = signature.arguments[i];
    if (argument.type.kind == 'L' && !IsJavaString(argument.type)) {
      *error = "argument " + std::to_string(i + 1) + ": type " + argument.type.descriptor +
               " is not supported (only primitives and Ljava/lang/String;)";
      return false;
    }
    if (!ParseValue(texts[i], &argument)) {
      *error = "argument " + std::to_string(i + 1) + " '" + texts[i] + "' is not " +
               TypeName(argument.type.kind);
      return false;
    }
    out->push_back(std::move(argument));
  }
  return true;
}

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

// kxhost call: one static method with arguments read per its signature.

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
