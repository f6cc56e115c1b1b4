// kx::Vm::create: where the module is found, a module without the export,
// KX_CreateJavaVM failing, and a second create in the same process.
#include <vector>

#include "tests/face/face_test_support.h"
#include "tests/support/test_support.h"

namespace kx_face_test {
namespace {

TEST(ModuleChoiceTest, FirstOfGivenVariablePackageSearchPath) {
  const std::string existing = ModulePath();
  struct Case {
    const char* label;
    std::string given;
    const char* variable;
    const char* package;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"given path first", "/given.so", "/variable.so", existing.c_str(), "/given.so"},
      {"then $KX_MODULE", "", "/variable.so", existing.c_str(), "/variable.so"},
      {"then the package's path", "", nullptr, existing.c_str(), existing},
      {"an empty variable counts as none", "", "", existing.c_str(), existing},
      {"a package path that is gone", "", nullptr, "/no/such/libkxjvm170.so",
       kx::detail::kModuleFileName},
      {"no package path", "", nullptr, nullptr, kx::detail::kModuleFileName},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kx::detail::choose_module(c.given, c.variable, c.package), c.expected) << c.label;
  }
}

class CreateTest : public ::testing::Test {
 protected:
  void SetUp() override { PrepareHome(); }
  static int Max(const kx::Vm& vm) {
    return vm.find_class("java/lang/Math").call_static<int>("max", 3, 7);
  }
};

// This build's package path (KXJVM170_PACKAGE_MODULE) is its module in out/.
TEST_F(CreateTest, ThePackagesModuleByDefault) {
  EXPECT_STREQ(kx::detail::package_module(), ModulePath().c_str());
  EXPECT_EQ(Max(kx::Vm::create(FixtureJar())), 7);
}

TEST_F(CreateTest, AGivenModulePath) {
  EXPECT_EQ(Max(kx::Vm::create(FixtureJar(), ModulePath())), 7);
}

TEST_F(CreateTest, KxModuleComesBeforeThePackagesPath) {
  kx_test::SetEnv("KX_MODULE", "/no/such/dir/libkxjvm170.so");
  const std::string what = KX_EXPECT_ERROR(kx::Vm::create(FixtureJar()), kx::Error, kFail, 0);
  EXPECT_NE(what.find("cannot load the module /no/such/dir/libkxjvm170.so (named by $KX_MODULE)"),
            std::string::npos)
      << what;
  kx_test::SetEnv("KX_MODULE", ModulePath().c_str());
  EXPECT_EQ(Max(kx::Vm::create(FixtureJar())), 7);
}

TEST_F(CreateTest, ALibraryWithoutTheExportIsRefused) {
  const std::string what =
      KX_EXPECT_ERROR(kx::Vm::create("", LibraryWithoutTheExport()), kx::Error, kFail, 0);
  EXPECT_NE(what.find("has no KX_CreateJavaVM"), std::string::npos) << what;
}

TEST_F(CreateTest, NoJavaRuntimeGivesTheHresult) {
  kx_test::SetEnv("JAVA_HOME", "/no/such/jdk");
  kx_test::SetEnv("PATH", "/no/such/bin");
  const std::string what = KX_EXPECT_ERROR(kx::Vm::create(FixtureJar()), kx::Error, kFail, 0);
  EXPECT_NE(what.find("KX_CreateJavaVM failed with 0x80004005: JAVA_HOME=/no/such/jdk holds no "),
            std::string::npos)
      << what;
  if (kx::detail::file_exists("/usr/lib/jvm/default-java")) return;  // the module would find it
  kx_test::SetEnv("JAVA_HOME", nullptr);
  const std::string unset = KX_EXPECT_ERROR(kx::Vm::create(FixtureJar()), kx::Error, kFail, 0);
  EXPECT_NE(unset.find("JAVA_HOME is not set"), std::string::npos) << unset;
}

TEST(ModuleOriginTest, TheMessageSaysWhereTheModuleCameFrom) {
  const std::string existing = ModulePath();
  EXPECT_EQ(kx::detail::module_origin("/given.so", "/variable.so", nullptr),
            "given to kx::Vm::create");
  EXPECT_EQ(kx::detail::module_origin("", "/variable.so", nullptr), "named by $KX_MODULE");
  EXPECT_EQ(kx::detail::module_origin("", nullptr, existing.c_str()),
            "where the package installed it");
  EXPECT_NE(kx::detail::module_origin("", nullptr, nullptr).find("$KX_MODULE"), std::string::npos);
}

TEST_F(CreateTest, AClassPathThatIsNotTextIsRefused) {
  KX_EXPECT_ERROR(kx::Vm::create("/a\xFF"), kx::Error, kInvalidArgument, 0);
  KX_EXPECT_ERROR(kx::Vm::create(std::string("/a\0b", 4)), kx::Error, kInvalidArgument, 0);
}

// The second create joins the JVM the first made; both serve. One whose
// class path the JVM lacks says so rather than leave its classes missing.
TEST_F(CreateTest, ASecondCreateJoinsTheJvm) {
  const kx::Vm first = kx::Vm::create(FixtureJar());
  const kx::Vm second = kx::Vm::create(FixtureJar());
  EXPECT_EQ(Max(second), 7);
  EXPECT_EQ(first.bridge(), second.bridge()) << "one bridge object per thread and module";
  EXPECT_EQ(second.find_class("kxface.Probe").call_static<int>("sI", 3), 3);
#if defined(_WIN32)
  const std::string another = ";/another/path";
#else
  const std::string another = ":/another/path";
#endif
  const std::string what = KX_EXPECT_ERROR(kx::Vm::create(FixtureJar() + another),
                                           kx::VmRunningError, kFail, 0);
  EXPECT_NE(what.find("lacks /another/path ("), std::string::npos) << what;
  EXPECT_EQ(Max(kx::Vm::create()), 7) << "joins without a class path";
}

TEST_F(CreateTest, AHostsOwnCreateFunction) {
  kx::Vm::CreateFunction create = OpenModule();
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(Max(kx::Vm::create(create, FixtureJar())), 7);
  KX_EXPECT_ERROR(kx::Vm::create(kx::Vm::CreateFunction(nullptr)), kx::Error, kInvalidArgument, 0);
}

}  // namespace
}  // namespace kx_face_test
