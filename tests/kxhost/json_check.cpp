#include "tests/kxhost/json_check.h"

namespace kxhost_test {

bool ParseJson(const std::string& text, Json* out, std::string* error) {
  try {
    *out = Json::parse(text);
    return true;
  } catch (const Json::parse_error& e) {
    *error = e.what();
    return false;
  }
}

}  // namespace kxhost_test
