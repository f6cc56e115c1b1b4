#include "tools/kxhost/jni_signature.h"

#include <cstring>

namespace kxhost {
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

}  // namespace kxhost
