/*
 * Turns the words of a call into JNI values, guided by the parsed signature. ParseCallArguments
 * checks the count, then takes the arguments in order: it refuses unsupported object types, lets
 * ParseValue convert the text by type letter, and names the first argument that does not fit.
 * Numbers pass through ParseInteger or ParseFloating, which demand that the whole word is used. A
 * String is kept as UTF-16 text, so no running JVM is needed here.
 */
#include "tools/kxhost/call_arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "tools/kxhost/text.h"

namespace kxhost {
namespace {

// Blanks are refused up front because strtoll would skip leading ones. *out is written on success
// only.
bool ParseInteger(const std::string& text, long long minimum, long long maximum, long long* out) {
  if (text.empty() || text.find_first_of(" \t\n") != std::string::npos) return false;
  // strtoll sets errno on failure but does not clear it, so an old ERANGE would be taken for a new
  // one.
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 10);
  // ERANGE matters for a long: 9223372036854775808 is clamped to 9223372036854775807, which would
  // pass the range test. The end check refuses "12x" and words without digits.
  if (errno == ERANGE || *end != '\0' || value < minimum || value > maximum) return false;
  *out = value;
  return true;
}

bool ParseFloating(const std::string& text, double* out) {
  if (text.empty() || text.find_first_of(" \t\n") != std::string::npos) return false;
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // A value too small for a double also sets ERANGE but is kept, as the test below asks for
  // infinity too.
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
      // A char is one UTF-16 unit, so empty text and a character outside the basic plane, which
      // takes a surrogate pair, are refused.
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
      // The bound is the largest finite float. 1e39 is refused, while a written "inf" or "nan"
      // passes to the cast.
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
    // This has to come before ParseValue, whose default branch would accept the text as a String.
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

}  // namespace kxhost
