// kxhost run: main(String[]) through the bridge, its output, its failures.
#include <gtest/gtest.h>

#include "tests/kxhost/kxhost_process.h"

namespace kxhost_test {
namespace {

ProcessResult RunFixture(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"run", "--class-path", FixtureJar()};
  all.insert(all.end(), args.begin(), args.end());
  return RunKxhost(all);
}

class RunNameTest : public ::testing::TestWithParam<const char*> {};

// Dotted and slashed class names; arguments arrive unchanged, also empty
// ones, ones that look like options, and text beyond the BMP.
TEST_P(RunNameTest, PassesEveryArgumentToMain) {
  ProcessResult result = RunFixture({GetParam(), "", "two words", "--not-an-option", "ü😀"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "[]\n[two words]\n[--not-an-option]\n[ü😀]\n4 arguments\n");
  EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(Kxhost, RunNameTest, ::testing::Values("kxtest.Echo", "kxtest/Echo"));

TEST(KxhostRun, NoArgumentsGiveAnEmptyArray) {
  ProcessResult result = RunFixture({"kxtest.Echo"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "0 arguments\n");
}

TEST(KxhostRun, JavaExceptionPrintsTheBridgeTextAndGivesStatus1) {
  ProcessResult result = RunFixture({"kxtest.Thrower", "a", "b"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "before the exception\n");
  EXPECT_EQ(LastLine(result.err), "kxhost: java.lang.IllegalStateException: boom: a,b");
}

TEST(KxhostRun, SystemExitEndsWithTheProgramsStatus) {
  ProcessResult result = RunFixture({"kxtest.Exit", "7"});
  EXPECT_EQ(result.status, 7) << result.err;
}

TEST(KxhostRun, ClassPathReachesTheJvmFirst) {
  // Without the fixture jar the class is not there at all.
  ProcessResult result = RunKxhost({"run", "kxtest.Echo"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("cannot load class kxtest.Echo"), std::string::npos) << result.err;
}

struct UnrunnableCase {
  const char* name;
  const char* className;
  const char* message;
};
void PrintTo(const UnrunnableCase& c, std::ostream* os) { *os << c.name; }

class UnrunnableTest : public ::testing::TestWithParam<UnrunnableCase> {};

TEST_P(UnrunnableTest, GivesOneLineAndStatus1) {
  ProcessResult result = RunFixture({GetParam().className});
  EXPECT_EQ(result.status, 1);
  ASSERT_EQ(Lines(result.err).size(), 1u) << result.err;
  EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
}

const UnrunnableCase kUnrunnable[] = {
    {"MissingClass", "kxtest.Missing",
     "cannot load class kxtest.Missing: java.lang.NoClassDefFoundError: kxtest/Missing"},
    {"NoMain", "kxtest.NoMain", "class kxtest.NoMain has no method public static void main"},
    {"PrivateMain", "kxtest.PrivateMain", "has no method public static void main"},
    {"FailingInitialiser", "kxtest.BadInit",
     "cannot load class kxtest.BadInit: java.lang.ExceptionInInitializerError"},
};

INSTANTIATE_TEST_SUITE_P(Kxhost, UnrunnableTest, ::testing::ValuesIn(kUnrunnable), CaseName());

}  // namespace
}  // namespace kxhost_test
