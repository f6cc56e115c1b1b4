// JNI method signatures: "(ILjava/lang/String;)J" and the like.
#pragma once

#include <string>
#include <vector>

namespace kxhost {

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

}  // namespace kxhost
