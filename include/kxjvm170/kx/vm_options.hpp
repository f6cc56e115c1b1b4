// What kx::Vm::create starts the JVM with: the host's class path, JVM
// options and system properties, and the module to load.
//
//   kx::Vm vm = kx::Vm::create(
//       kx::VmOptions().class_path("app.jar").option("-Xmx1g").property("app.mode", "batch"));
//
// The module's KX_CreateJavaVM takes a class path only, so the options and
// properties reach the JVM through _JAVA_OPTIONS, which the JVM reads when
// it starts and applies after the options it is given (the configured
// ones): they win, as a java command line wins over its configuration. A
// _JAVA_OPTIONS of the process's own stays in front, and the variable is as
// it was once the call returns. The JVM notes the variable on standard
// error ("Picked up _JAVA_OPTIONS: ..."). A JVM that does not read the
// variable starts without them: kx::Vm::create then throws kx::Error.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#endif

#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kxjvm170/kx/errors.hpp"
#include "kxjvm170/kx/text.hpp"

namespace kx {

class VmOptions {
 public:
  // The host's own class path, put first in the JVM's (entries separated
  // by ':', ';' on Windows).
  VmOptions& class_path(std::string path) {
    class_path_ = std::move(path);
    return *this;
  }
  // One JVM option as java takes it: "-Xmx1g", "-XX:+UseG1GC", "-ea".
  VmOptions& option(std::string text) {
    options_.push_back(std::move(text));
    return *this;
  }
  // A system property, -Dname=value.
  VmOptions& property(const std::string& name, const std::string& value) {
    properties_.emplace_back(name, value);
    return *this;
  }
  // The module's path (see kxjvm170/kx/module.hpp for where it is looked
  // for when none is given).
  VmOptions& module(std::string path) {
    module_ = std::move(path);
    return *this;
  }

  const std::string& class_path() const { return class_path_; }
  const std::vector<std::string>& options() const { return options_; }
  const std::vector<std::pair<std::string, std::string>>& properties() const {
    return properties_;
  }
  const std::string& module() const { return module_; }

 private:
  std::string class_path_;
  std::vector<std::string> options_;
  std::vector<std::pair<std::string, std::string>> properties_;
  std::string module_;
};

// The JVM already ran (or was started by another call) when kx::Vm::create
// was given a class path, options or properties: they were not applied.
class VmRunningError : public Error {
 public:
  explicit VmRunningError(const std::string& what) : Error(what, static_cast<HRESULT>(0x80004005u)) {}
};

namespace detail {

constexpr char kOptionsVariable[] = "_JAVA_OPTIONS";
// Set with the options, so that the face sees whether the JVM read them.
constexpr char kOptionsMarker[] = "kxjvm170.face.options";

// The options and properties as the JVM takes them; throws for text it
// would read otherwise.
inline std::vector<std::string> jvm_option_list(const VmOptions& given) {
  std::vector<std::string> list;
  for (const std::string& option : given.options()) {
    if (option.empty() || option.find('\0') != std::string::npos) {
      throw_error("a JVM option that is empty or holds U+0000", kInvalidArgument);
    }
    list.push_back(option);
  }
  for (const auto& [name, value] : given.properties()) {
    if (name.empty() || name.find('=') != std::string::npos ||
        (name + value).find('\0') != std::string::npos) {
      throw_error("the system property name \"" + name + "\" is empty or holds '=' or U+0000",
                  kInvalidArgument);
    }
    list.push_back("-D" + name + "=" + value);
  }
  if (!list.empty()) list.push_back(std::string("-D") + kOptionsMarker + "=1");
  return list;
}

// One option as the JVM splits _JAVA_OPTIONS: words apart at white space;
// a part in double or single quotes may hold white space and the other
// quote. There is no escape character.
inline std::string quote_option(const std::string& option) {
  bool plain = true;
  for (char c : option) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '"' ||
        c == '\'') {
      plain = false;
    }
  }
  if (plain) return option;
  std::string out;
  for (std::size_t start = 0; start < option.size();) {
    const std::size_t quote = option.find('"', start);
    if (quote == start) {
      out += "'\"'";
      ++start;
      continue;
    }
    const std::size_t end = quote == std::string::npos ? option.size() : quote;
    out += '"' + option.substr(start, end - start) + '"';
    start = end;
  }
  return out;
}

inline std::optional<std::string> get_variable(const char* name) {
#if defined(_WIN32)
  const std::wstring wide(name, name + std::char_traits<char>::length(name));
  const wchar_t* value = _wgetenv(wide.c_str());
  if (value == nullptr) return std::nullopt;
  return utf16_to_utf8(reinterpret_cast<const char16_t*>(value), std::wcslen(value));
#else
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
#endif
}

inline bool set_variable(const char* name, const std::optional<std::string>& value) {
#if defined(_WIN32)
  // _wputenv_s keeps the C runtime's copy and the process's block alike; it
  // takes an empty value as a removal, which the system's call then undoes.
  const std::wstring wide(name, name + std::char_traits<char>::length(name));
  std::u16string units(value ? value->size() + 1 : 1, u'\0');
  std::size_t count = 0;
  if (value && !utf8_to_utf16(*value, units.data(), &count)) return false;
  const std::wstring wide_value(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(count));
  if (_wputenv_s(wide.c_str(), wide_value.c_str()) != 0) return false;
  if (value && value->empty()) return SetEnvironmentVariableW(wide.c_str(), L"") != 0;
  return true;
#else
  return value ? setenv(name, value->c_str(), 1) == 0 : unsetenv(name) == 0;
#endif
}

// _JAVA_OPTIONS with the options after the process's own, for one
// KX_CreateJavaVM; as it was again when it goes.
class OptionsVariable {
 public:
  explicit OptionsVariable(const std::vector<std::string>& options) {
    if (options.empty()) return;
    before_ = get_variable(kOptionsVariable);
    std::string value = before_ && !before_->empty() ? *before_ : std::string();
    for (const std::string& option : options) {
      if (!value.empty()) value += ' ';
      value += quote_option(option);
    }
    if (!set_variable(kOptionsVariable, value)) {
      throw_error("the JVM options could not be put into _JAVA_OPTIONS", kFail);
    }
    active_ = true;
  }
  OptionsVariable(const OptionsVariable&) = delete;
  OptionsVariable& operator=(const OptionsVariable&) = delete;
  ~OptionsVariable() {
    if (active_) set_variable(kOptionsVariable, before_);
  }

 private:
  bool active_ = false;
  std::optional<std::string> before_;
};

}  // namespace detail
}  // namespace kx
