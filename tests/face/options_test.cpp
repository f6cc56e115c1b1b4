// kx::Vm::create with kx::VmOptions: options and properties reach the JVM
// this call starts (after the configured ones, so they win), texts arrive
// exactly, _JAVA_OPTIONS is as it was afterwards, and a JVM that already
// runs, or one that did not read the options, is said so. Each test starts
// its process's JVM itself.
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

// The module's KX_CreateJavaVM, and _JAVA_OPTIONS as the JVM it started
// found the variable.
kx::Vm::CreateFunction g_module_create = nullptr;
std::optional<std::string> g_variable_at_start;

HRESULT NotingCreate(IKX_JavaVM** out, const char16_t* class_path) {
  g_variable_at_start = OptionsVariable();
  return g_module_create(out, class_path);
}

// The same for a JVM that does not read the variable: it is hidden from it.
HRESULT HidingCreate(IKX_JavaVM** out, const char16_t* class_path) {
  const std::optional<std::string> value = OptionsVariable();
  kx_test::SetEnv("_JAVA_OPTIONS", nullptr);
  const HRESULT result = g_module_create(out, class_path);
  kx_test::SetEnv("_JAVA_OPTIONS", value ? value->c_str() : nullptr);
  return result;
}

class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareHome();
    kx_test::SetEnv("_JAVA_OPTIONS", nullptr);
    g_module_create = OpenModule();
    ASSERT_NE(g_module_create, nullptr);
  }

  // kx::Vm::create(options). Where the JVM leaves _JAVA_OPTIONS unread, the
  // face refuses the start (OptionsTheJvmDidNotReadAreAnError); when that is
  // what happened (the variable held the options as the JVM started, and the
  // JVM has not their marker), the case is skipped and that JVM returned.
  kx::Vm Create(const kx::VmOptions& options) {
    try {
      return kx::Vm::create(&NotingCreate, options);
    } catch (const kx::Error& error) {
      const std::string marker = std::string("-D") + kx::detail::kOptionsMarker + "=1";
      const bool given =
          g_variable_at_start && g_variable_at_start->find(marker) != std::string::npos;
      std::optional<kx::Vm> running;
      try {
        running.emplace(kx::Vm::create(&NotingCreate));
      } catch (const kx::Error&) {
        // No JVM runs: the start's own error is the failure.
      }
      if (!given || !running || Property(*running, kx::detail::kOptionsMarker)) throw;
      Skip(error.what());
      return *running;
    }
  }

 private:
  void Skip(const std::string& refusal) {
    GTEST_SKIP() << "the JVM does not read _JAVA_OPTIONS, through which kx::VmOptions hands "
                 << "it the options (" << refusal << ")";
  }
};

// The home's configuration gives -Xmx128m; the option given here wins.
TEST_F(OptionsTest, OptionsAndPropertiesReachTheJvmItStarts) {
  const kx::Vm vm = Create(kx::VmOptions().class_path("").option("-Xmx700m").property("kx.p", "v"));
  if (IsSkipped()) return;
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
  const kx::Vm vm = Create(kx::VmOptions()
                               .class_path(FixtureJar())
                               .property("kx.q", awkward)
                               .property("kx.empty", "")
                               .property("kx.both", "given")
                               .property("kx.text", "\xC3\xA9t\xC3\xA9"));
  if (IsSkipped()) return;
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
  const kx::Vm vm = Create(kx::VmOptions().property("kx.p", "after"));
  if (IsSkipped()) return;
  EXPECT_EQ(Property(vm, "kx.p"), "after");
}

// The JVM starts without the options it did not read: that is an error,
// and a create without them joins that JVM.
TEST_F(OptionsTest, OptionsTheJvmDidNotReadAreAnError) {
  const std::string what = KX_EXPECT_ERROR(
      kx::Vm::create(&HidingCreate, kx::VmOptions().option("-Xmx700m").property("kx.p", "v")),
      kx::Error, kFail, 0);
  EXPECT_NE(what.find("the JVM did not read the options given"), std::string::npos) << what;
  EXPECT_NE(what.find("it runs without them"), std::string::npos) << what;
  EXPECT_EQ(OptionsVariable(), std::nullopt);
  const kx::Vm vm = kx::Vm::create(&HidingCreate);
  EXPECT_EQ(Property(vm, "kx.p"), std::nullopt);
  EXPECT_EQ(vm.find_class("java/lang/Math").call_static<int>("max", 3, 7), 7);
}

}  // namespace
}  // namespace kx_face_test
