// Host suites reach the module as a host does: by its file, through dlopen.
#include <dlfcn.h>

#include "tests/bridge/bridge_test_support.h"
#include "tests/support/test_support.h"

namespace kx_bridge_test {

CreateJavaVMFn ModuleCreator() {
  static void* module = nullptr;
  if (module == nullptr) {
    const std::string path = kx_test::RequiredEnv("KX_TEST_OUT_DIR") + "/libkxjvm170.so";
    module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) ADD_FAILURE() << dlerror();
    if (module == nullptr) return nullptr;
  }
  return reinterpret_cast<CreateJavaVMFn>(dlsym(module, "KX_CreateJavaVM"));
}

}  // namespace kx_bridge_test
