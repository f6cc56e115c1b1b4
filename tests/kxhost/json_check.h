// A strict little JSON reader for checking kxhost's --json output: it
// refuses anything RFC 8259 refuses and gives the tree for assertions.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kxhost_test {

struct Json {
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject };
  Type type = Type::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;  // UTF-8
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;

  // The member by that name; a null value when there is none.
  const Json& operator[](const std::string& name) const;
  const Json& operator[](size_t index) const;
  bool IsNull() const { return type == Type::kNull; }
};

// False with *error (naming the offset) when text is not one JSON value.
bool ParseJson(const std::string& text, Json* out, std::string* error);

}  // namespace kxhost_test
