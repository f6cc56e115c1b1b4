// kxhost's --json output as nlohmann-json reads it, so that the checks do
// not share the writer's assumptions.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace kxhost_test {

using Json = nlohmann::json;

// False with *error when text is not one JSON value (RFC 8259, strictly).
bool ParseJson(const std::string& text, Json* out, std::string* error);

}  // namespace kxhost_test
