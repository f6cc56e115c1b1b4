// Suites that look inside the bridge link the module's parts directly.
#include "tests/bridge/bridge_test_support.h"

namespace kx_bridge_test {

CreateJavaVMFn ModuleCreator() { return &KX_CreateJavaVM; }

}  // namespace kx_bridge_test
