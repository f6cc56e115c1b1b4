// kxhost call: arguments of every type, results of every type, through the
// bridge's static slots or the JNIEnv route, and the failures.
#include <gtest/gtest.h>

#include "tests/kxhost/kxhost_process.h"

namespace kxhost_test {
namespace {

// The fixture jar goes on the class path for every case, ahead of the caller's words, so kxtest.*
// classes resolve while JDK classes still load as usual.
ProcessResult Call(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"call", "--class-path", FixtureJar()};
  all.insert(all.end(), args.begin(), args.end());
  return RunKxhost(all);
}

// One row of the table: out is compared with the whole of standard output, so it must include the
// final newline.
struct CallCase {
  const char* name;
  std::vector<std::string> args;  // CLASS METHOD SIGNATURE ARGS...
  const char* out;
};
// GoogleTest finds this by argument-dependent lookup and shows the case's name instead of the raw
// bytes of the struct, so it must stay in the same namespace as CallCase.
void PrintTo(const CallCase& c, std::ostream* os) { *os << c.name; }

class CallResultTest : public ::testing::TestWithParam<CallCase> {};

// Standard error must be empty even on success, so a stray JVM warning fails a case whose result
// is right.
TEST_P(CallResultTest, PrintsTheResult) {
  ProcessResult result = Call(GetParam().args);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, GetParam().out);
  EXPECT_EQ(result.err, "");
}

// The rows pick values where a wrong conversion shows. Negating -2147483647 gives 2147483647, the
// largest int. The float 0.1 would print as 0.10000000149011612 if it were widened to double
// first. Half of 4 must print as 2.0, not 2, as Java writes doubles. VoidWithArguments names its
// class with a slash, so both spellings are covered.
const CallCase kCalls[] = {
    {"JdkClass", {"java.lang.Math", "max", "(II)I", "3", "7"}, "7\n"},
    {"IntLimits", {"kxtest.Calls", "negate", "(I)I", "-2147483647"}, "2147483647\n"},
    {"LongLimits",
     {"kxtest.Calls", "sameLong", "(J)J", "-9223372036854775808"},
     "-9223372036854775808\n"},
    {"Double", {"kxtest.Calls", "half", "(D)D", "0.2"}, "0.1\n"},
    {"DoubleWhole", {"kxtest.Calls", "half", "(D)D", "4"}, "2.0\n"},
    {"Short", {"kxtest.Calls", "sameShort", "(S)S", "-32768"}, "-32768\n"},
    {"Byte", {"kxtest.Calls", "sameByte", "(B)B", "127"}, "127\n"},
    {"Float", {"kxtest.Calls", "sameFloat", "(F)F", "0.1"}, "0.1\n"},
    {"Char", {"kxtest.Calls", "sameChar", "(C)C", "é"}, "é\n"},
    {"BooleanThroughTheBridge", {"kxtest.Calls", "not", "(Z)Z", "false"}, "true\n"},
    {"BooleanOfString", {"kxtest.Calls", "isEmpty", "(Ljava/lang/String;)Z", ""}, "true\n"},
    {"String",
     {"kxtest.Calls", "echo", "(Ljava/lang/String;)Ljava/lang/String;", "ü 😀 \"q\""},
     "ü 😀 \"q\"\n"},
    {"NullString", {"kxtest.Calls", "nothing", "()Ljava/lang/String;"}, "null\n"},
    {"ObjectToString", {"kxtest.Calls", "list", "()Ljava/lang/Object;"}, "[1, 2]\n"},
    {"VoidPrintsNothing", {"kxtest.Calls", "hello", "()V"}, "hello from Java\n"},
    {"VoidWithArguments", {"kxtest/Calls", "print", "(Ljava/lang/String;I)V", "x", "2"}, "x\nx\n"},
    // One argument of each promoted C type through the variadic slot.
    {"FourArgumentsThroughTheBridge",
     {"kxtest.Calls", "describe", "(IJDZ)Ljava/lang/String;", "-5", "6000000000", "2.5", "true"},
     "i=-5 j=6000000000 d=2.5 z=true\n"},
    {"NarrowTypesThroughTheBridge",
     {"kxtest.Calls", "narrow", "(BSCF)Ljava/lang/String;", "-1", "300", "q", "1.5"},
     "b=-1 s=300 c=q f=1.5\n"},
    {"FiveArgumentsThroughTheEnv",
     {"kxtest.Calls", "five", "(IJDZLjava/lang/String;)Ljava/lang/String;", "1", "2", "3", "false",
      "s"},
     "i=1 j=2 d=3.0 z=false s=s\n"},
};

// CaseName() makes each row's name part of the test's name, so names must be unique within a table
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kxhost, CallResultTest, ::testing::ValuesIn(kCalls), CaseName());

// Java's default toString of an int array is "[I@" and a hash that can differ from run to run, so
// only the start is compared. Calling rfind with position 0 looks at the start alone.
TEST(KxhostCall, ArrayResultIsPrintedWithToString) {
  ProcessResult result = Call({"kxtest.Calls", "array", "()[I"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out.rfind("[I@", 0), 0u) << result.out;
}

// Two fixtures share this type: CallFailureTest takes lastLine as the complete last line,
// CallLookupTest as text found somewhere in the single line.
struct CallFailure {
  const char* name;
  std::vector<std::string> args;
  const char* lastLine;
};
void PrintTo(const CallFailure& c, std::ostream* os) { *os << c.name; }

class CallFailureTest : public ::testing::TestWithParam<CallFailure> {};

// Only the last line of standard error is compared, which leaves room for other output, such as a
// stack trace, before kxhost's own message.
TEST_P(CallFailureTest, GivesTheTextAndStatus1) {
  ProcessResult result = Call(GetParam().args);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(LastLine(result.err), GetParam().lastLine) << result.err;
  EXPECT_EQ(result.out, "");
}

// Each row makes Java code throw, and the last line must give the exception's class and message
// after "kxhost: ".
const CallFailure kFailures[] = {
    {"ThrowsThroughTheBridge",
     {"kxtest.Calls", "failVoid", "(Ljava/lang/String;)V", "why"},
     "kxhost: java.lang.IllegalArgumentException: why"},
    {"ThrowsThroughTheEnv",
     {"kxtest.Calls", "failInt", "(I)I", "0"},
     "kxhost: java.lang.ArithmeticException: / by zero"},
    {"JdkMethodThrows",
     {"java.lang.Integer", "parseInt", "(Ljava/lang/String;)I", "zz"},
     "kxhost: java.lang.NumberFormatException: For input string: \"zz\""},
};

INSTANTIATE_TEST_SUITE_P(Kxhost, CallFailureTest, ::testing::ValuesIn(kFailures), CaseName());

// Names that do not resolve: one line only, no stack trace.
class CallLookupTest : public ::testing::TestWithParam<CallFailure> {};

// The line count is asserted first, so a stack trace after a failed lookup ends the case at once.
TEST_P(CallLookupTest, GivesOneLineAndStatus1) {
  ProcessResult result = Call(GetParam().args);
  EXPECT_EQ(result.status, 1);
  ASSERT_EQ(Lines(result.err).size(), 1u) << result.err;
  EXPECT_NE(result.err.find(GetParam().lastLine), std::string::npos) << result.err;
}

const CallFailure kLookups[] = {
    {"MissingClass", {"kxtest.Nowhere", "m", "()V"}, "cannot load class kxtest.Nowhere"},
    {"MissingMethod",
     {"kxtest.Calls", "absent", "()V"},
     "class kxtest.Calls: no static method absent()V: java.lang.NoSuchMethodError: absent"},
    {"WrongSignature", {"java.lang.Math", "max", "(JJ)I", "1", "2"}, "no static method max(JJ)I"},
    {"InstanceMethod", {"java.lang.String", "length", "()I"}, "no static method length()I"},
};

INSTANTIATE_TEST_SUITE_P(Kxhost, CallLookupTest, ::testing::ValuesIn(kLookups), CaseName());

}  // namespace
}  // namespace kxhost_test
