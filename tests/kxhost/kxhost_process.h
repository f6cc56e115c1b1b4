// Running the built kxhost the way a user does, with its two output streams
// kept apart, and the checks that every case makes of the result.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kxhost_test {

struct ProcessResult {
  int status = -1;  // exit status; 128 + signal when killed; -1 when it did not run
  std::string out;
  std::string err;
};

// Name and value; a missing value removes the variable.
using EnvChange = std::pair<std::string, std::optional<std::string>>;

// Runs program with args. The child gets the test's environment with
// JAVA_HOME set to the test JDK, then the changes.
ProcessResult Run(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<EnvChange>& env = {});
// Run() of the built kxhost.
ProcessResult RunKxhost(const std::vector<std::string>& args,
                        const std::vector<EnvChange>& env = {});

// The test JDK's own java launcher with the same arguments, to compare with.
ProcessResult RunJava(const std::vector<std::string>& args, const std::vector<EnvChange>& env = {});
// kxhost started with standard error closed (as by "2>&-"); its standard
// output is kept.
ProcessResult RunKxhostWithoutStderr(const std::vector<std::string>& args,
                                     const std::vector<EnvChange>& env = {});

std::string KxhostPath();
std::string ModulePath();
std::string FixtureJar();  // the kxtest.* classes

std::vector<std::string> Lines(const std::string& text);
// The one line of kxhost's own message: the last line of standard error.
std::string LastLine(const std::string& text);

// A JVM that refused to start: status 1, and standard error ends with
// kxhost's lines (the failed step, what the JVM said, its log) after the
// module's own note on the failure.
void ExpectJvmRefused(const ProcessResult& result, const std::string& jvm_said,
                      const std::string& log);

// The JDK under test's feature release (17, 25), from KX_TEST_JAVA_FEATURE.
int JavaFeature();

// What the JVM of the JDK under test makes of the product's built-in
// -Djava.compiler=NONE (kxhost keeps it under --product-defaults): up to
// JDK 20 it runs interpreted and says nothing; from JDK 21 on the property is
// obsolete, so the JVM warns about it (a whole warning under run, which
// sends the JVM's console output to the console) and keeps its JIT.
struct ProductDefaultsJvm {
  std::string err;        // the JVM's lines on standard error when it starts
  bool interpreter_only;  // no JIT compiler
  std::string mode;       // what java.vm.info begins with
};
const ProductDefaultsJvm& JvmUnderProductDefaults();

// The line that the JVM prints for an option it does not know. (In the
// product's log a JDK 21 or later puts the heading of its warning about the
// built-in java.compiler property in front of it: HotSpot writes a warning's
// heading through the output hook and its text to the stream itself.)
std::string JvmUnrecognizedOption(const std::string& option);

// Names parameterised cases after their table entry's name field.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& test) const {
    return test.param.name;
  }
};

}  // namespace kxhost_test
