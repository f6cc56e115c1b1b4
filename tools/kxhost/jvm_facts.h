// What the running JVM itself says about how it was started: the options it
// was given, its mode (interpreter only or with the compilers) and its
// largest heap. Each is absent when the JVM could not tell.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kxjvm170/ikx_javavm.h"

namespace kxhost {

struct JvmFacts {
  // RuntimeMXBean.getInputArguments(): every option in the order the JVM
  // read them (the environment's options included).
  std::optional<std::vector<std::string>> input_arguments;
  std::optional<std::string> vm_info;  // java.vm.info: "interpreted mode, sharing", ...
  std::optional<int64_t> max_heap;     // Runtime.maxMemory(), bytes
};

JvmFacts ReadJvmFacts(IKX_JavaVM* vm);

}  // namespace kxhost
