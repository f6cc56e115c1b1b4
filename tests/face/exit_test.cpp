// Handles that live until the process ends: a static kx::Vm and kx::Global,
// and a thread-local kx::Object of the main thread made before any bridge.
// The process must end cleanly (ctest sees its exit status).
#include <optional>

#include "tests/face/face_test_support.h"

namespace kx_face_test {
namespace {

std::optional<kx::Vm> static_vm;
kx::Global static_global;
kx::Global static_class;
thread_local kx::Object thread_object;

TEST(ExitTest, HandlesThatOutliveMain) {
  kx::Object& early = thread_object;  // constructed before the thread's first bridge
  static_vm = TheVm();
  kx::Class probe = static_vm->find_class("kxface.Probe");
  early = probe.construct(3);
  static_global = probe.construct(5).global();
  static_class = probe.global();
  EXPECT_EQ(static_global.get<int>("value"), 5);
  EXPECT_EQ(static_class.call_static<int>("sI", 1), 1);
  EXPECT_EQ(early.get<int>("value"), 3);
}

}  // namespace
}  // namespace kx_face_test
