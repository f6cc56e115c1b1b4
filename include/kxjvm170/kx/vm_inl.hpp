// The bodies of kx::Vm: starting or joining the JVM through the module, and
// finding classes (included at the end of kx/calls_inl.hpp).
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kx {

inline Vm Vm::create(const std::string& class_path) { return create(class_path, std::string()); }

inline Vm Vm::create(const std::string& class_path, const std::string& module_path) {
  return create(detail::load_module(module_path), class_path);
}

namespace detail {

inline std::u16string class_path_units(const std::string& class_path) {
  std::u16string units(class_path.size() + 1, u'\0');
  std::size_t count = 0;
  if (!utf8_to_utf16(class_path, units.data(), &count) || units.find(u'\0') < count) {
    throw_error("the class path is not valid UTF-8 text", kInvalidArgument);
  }
  units.resize(count);
  return units;
}

// KX_CreateJavaVM, its failure thrown with what may have caused it.
inline IKX_JavaVM* create_bridge(CreateFunction create_function, const char16_t* class_path,
                                 HRESULT* result) {
  if (create_function == nullptr) throw_error("no KX_CreateJavaVM", kInvalidArgument);
  IKX_JavaVM* bridge = nullptr;
  *result = create_function(&bridge, class_path);
  if (failed(*result) || bridge == nullptr) {
    if (bridge != nullptr) bridge->Release();
    throw_error("KX_CreateJavaVM failed with " + hresult_text(*result) + ": " + runtime_hint(),
                failed(*result) ? *result : kFail);
  }
  return bridge;
}

// Whether the JVM of the thread's context took the options (their marker
// property is set).
inline bool options_reached(const Vm& vm) {
  return vm.find_class("java/lang/System")
             .call_static<std::optional<std::string>>("getProperty", kOptionsMarker)
             .has_value();
}

// The entries of class_path that the running JVM's own class path lacks,
// separated as given.
inline std::string entries_missing(const Vm& vm, const std::string& class_path) {
#if defined(_WIN32)
  constexpr char kSeparator = ';';
#else
  constexpr char kSeparator = ':';
#endif
  const std::string running = kSeparator +
                              vm.find_class("java/lang/System")
                                  .call_static<std::optional<std::string>>("getProperty",
                                                                           "java.class.path")
                                  .value_or(std::string()) +
                              kSeparator;
  std::string missing;
  std::size_t start = 0;
  while (start <= class_path.size()) {
    std::size_t end = class_path.find(kSeparator, start);
    if (end == std::string::npos) end = class_path.size();
    const std::string entry = class_path.substr(start, end - start);
    if (!entry.empty() && running.find(kSeparator + entry + kSeparator) == std::string::npos) {
      if (!missing.empty()) missing += kSeparator;
      missing += entry;
    }
    start = end + 1;
  }
  return missing;
}

}  // namespace detail

inline Vm Vm::create(CreateFunction create_function, const std::string& class_path) {
  const std::u16string units = detail::class_path_units(class_path);
  HRESULT result = 0;
  IKX_JavaVM* bridge =
      detail::create_bridge(create_function, class_path.empty() ? nullptr : units.c_str(), &result);
  detail::thread_context(create_function, bridge);
  Vm vm(create_function);
  if (result == KX_CLASS_PATH_NOT_USED) {
    const std::string missing = detail::entries_missing(vm, class_path);
    if (!missing.empty()) {
      throw VmRunningError("kx: a JVM already runs in this process and its class path lacks " +
                           missing + " (kx::Vm::create() without a class path joins it)");
    }
  }
  return vm;
}

inline Vm Vm::create(const VmOptions& options) {
  return create(detail::load_module(options.module()), options);
}

inline Vm Vm::create(CreateFunction create_function, const VmOptions& options) {
  const std::u16string units = detail::class_path_units(options.class_path());
  const std::vector<std::string> list = detail::jvm_option_list(options);
  HRESULT result = 0;
  IKX_JavaVM* bridge = nullptr;
  {
    // One start at a time through the variable.
    static std::mutex starting;
    std::lock_guard<std::mutex> guard(starting);
    detail::OptionsVariable variable(list);
    // Never null: the module then says (8) when the JVM was there before.
    bridge = detail::create_bridge(create_function, units.c_str(), &result);
  }
  std::int32_t created_here = 0;
  const bool created = result == 0 && bridge->IsJVMCreatedHere(&created_here) >= 0 &&
                       created_here != 0;
  detail::thread_context(create_function, bridge);
  Vm vm(create_function);
  if (!created && (!list.empty() || !options.class_path().empty())) {
    throw VmRunningError(
        "kx: a JVM already runs in this process: the class path and JVM options given were not "
        "applied (kx::Vm::create() without them joins it)");
  }
  if (created && !list.empty() && !detail::options_reached(vm)) {
    detail::throw_error(
        "the JVM did not read the options given in _JAVA_OPTIONS: it runs without them "
        "(kx::Vm::create() without options joins it)",
        detail::kFail);
  }
  return vm;
}

inline Class Vm::find_class(std::string_view name) const {
  detail::Context* context = detail::thread_context(create_);
  std::string jni_name(name);
  if (jni_name.find('\0') != std::string::npos) {
    detail::throw_error("a class name with U+0000 in it", detail::kInvalidArgument);
  }
  for (char& c : jni_name) {
    if (c == '.') c = '/';
  }
  jclass cls = nullptr;
  const HRESULT result = context->bridge->FindClass(&cls, jni_name.c_str());
  if (detail::failed(result) || cls == nullptr) {
    if (cls != nullptr) context->env->DeleteLocalRef(cls);
    detail::throw_class_not_found(context->bridge,
                                  detail::failed(result) ? result : detail::kFail);
  }
  return detail::Access::class_(context, cls);
}

}  // namespace kx
