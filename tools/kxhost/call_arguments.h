// The arguments of "kxhost call", read from their text as the signature says.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

#include "tools/kxhost/jni_signature.h"

namespace kxhost {

struct CallArgument {
  JniType type;
  jvalue value{};       // primitives; value.l once a String has been made
  std::u16string text;  // the text of a String argument
};

// False with a one-line *error when the count differs from the signature's,
// a type is not supported as an argument, or a text does not fit its type.
bool ParseCallArguments(const MethodSignature& signature, const std::vector<std::string>& texts,
                        std::vector<CallArgument>* out, std::string* error);

}  // namespace kxhost
