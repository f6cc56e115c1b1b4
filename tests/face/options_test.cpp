// kx::Vm::create with kx::VmOptions: options and properties reach the JVM
// this call starts (after the configured ones, so they win), texts arrive
// exactly, _JAVA_OPTIONS is as it was afterwards, and a JVM that already
// runs is said so. Each test starts its process's JVM itself.
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/face/face_test_support.h"
#include "tests/support/test_support.h"

namespace kx_face_test {
namespace {

std::optional<std::string> Property(const kx::Vm& vm, const char* name) {
  return vm.find_class("java/lang/System")
      .call_static<std::optional<std::string>>("getProperty", name);
}

std::optional<std::string> OptionsVariable() {
  const char* value = std::getenv("_JAVA_OPTIONS");
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareHome();
    kx_test::SetEnv("_JAVA_OPTIONS", nullptr);
  }
};

// The home's configuration gives -Xmx128m; the option given here wins.
TEST_F(OptionsTest, OptionsAndPropertiesReachTheJvmItStarts) {
  kx::Vm vm =
      kx::Vm::create(kx::VmOptions().class_path("").option("-Xmx700m").property("kx.p", "v"));
  const std::int64_t max_memory =
      vm.find_class("java/lang/Runtime")
          .call_static<kx::Object>("getRuntime", kx::sig("()Ljava/lang/Runtime;"))
          .call<std::int64_t>("maxMemory");
  EXPECT_GT(max_memory, 600LL * 1024 * 1024);
  EXPECT_EQ(Property(vm, "kx.p"), "v");
  EXPECT_EQ(OptionsVariable(), std::nullopt) << "the variable is as it was";
  // The pinned calls of arrays run on this JVM too.
  EXPECT_EQ(vm.find_class("java/lang/Math").call_static<int>("max", 3, 7), 7);
}

TEST_F(OptionsTest, TextsArriveExactlyAndTheProcesssOwnVariableStaysInFront) {
  kx_test::SetEnv("_JAVA_OPTIONS", "-Dkx.own=mine -Dkx.both=own");
  const std::string awkward = "a b\t\"c\" 'd' \"'\" =x";
  kx::Vm vm = kx::Vm::create(kx::VmOptions()
                                 .class_path(FixtureJar())
                                 .property("kx.q", awkward)
                                 .property("kx.empty", "")
                                 .property("kx.both", "given")
                                 .property("kx.text", "\xC3\xA9t\xC3\xA9"));
  EXPECT_EQ(Property(vm, "kx.q"), awkward);
  EXPECT_EQ(Property(vm, "kx.empty"), "");
  EXPECT_EQ(Property(vm, "kx.own"), "mine");
  EXPECT_EQ(Property(vm, "kx.both"), "given") << "the given one comes later and wins";
  EXPECT_EQ(Property(vm, "kx.text"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(OptionsVariable(), "-Dkx.own=mine -Dkx.both=own");
  EXPECT_EQ(vm.find_class("kxface.Probe").call_static<int>("sI", 4), 4) << "the class path";
}

// Once the JVM runs, what a later call gives cannot be applied: it says so,
// and a create without them joins the JVM.
TEST_F(OptionsTest, AJvmThatRunsAlreadyIsSaidSo) {
  kx::Vm first = kx::Vm::create(kx::VmOptions().class_path(FixtureJar()));
  for (const kx::VmOptions& later :
       {kx::VmOptions().option("-Xmx700m"), kx::VmOptions().property("kx.p", "v"),
        kx::VmOptions().class_path("/another/path")}) {
    const std::string what =
        KX_EXPECT_ERROR(kx::Vm::create(later), kx::VmRunningError, kFail, 0);
    EXPECT_NE(what.find("a JVM already runs in this process"), std::string::npos) << what;
  }
  EXPECT_EQ(Property(first, "kx.p"), std::nullopt);
  EXPECT_EQ(kx::Vm::create(kx::VmOptions()).find_class("kxface.Probe").call_static<int>("sI", 5),
            5);
  EXPECT_EQ(kx::Vm::create().find_class("java/lang/Math").call_static<int>("max", 3, 7), 7);
}

TEST_F(OptionsTest, OptionsTheJvmWouldMisreadAreRefused) {
  for (const kx::VmOptions& bad :
       {kx::VmOptions().option(""), kx::VmOptions().option(std::string("-Xa\0b", 5)),
        kx::VmOptions().property("", "v"), kx::VmOptions().property("a=b", "v"),
        kx::VmOptions().property("a", std::string("v\0w", 3)),
        kx::VmOptions().class_path("/a\xFF")}) {
    KX_EXPECT_ERROR(kx::Vm::create(bad), kx::Error, kInvalidArgument, 0);
  }
  EXPECT_EQ(OptionsVariable(), std::nullopt);
  // Nothing was started: options still reach the JVM.
  kx::Vm vm = kx::Vm::create(kx::VmOptions().property("kx.p", "after"));
  EXPECT_EQ(Property(vm, "kx.p"), "after");
}

}  // namespace
}  // namespace kx_face_test
