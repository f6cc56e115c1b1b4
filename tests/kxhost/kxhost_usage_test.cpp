// Wrong command lines and unusable modules: one line on standard error, a
// non-zero status, never a signal. None of these may start a JVM.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>

#include "tests/kxhost/kxhost_process.h"
#include "tests/support/system_java.h"
#include "tests/support/test_support.h"

namespace kxhost_test {
namespace {

// One refused command line: the args are handed to RunKxhost as they stand, and message is
// searched for anywhere in the error line, so it can be a short, telling fragment.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  const char* message;  // part of the one line
};
// GoogleTest finds this overload by argument type and calls it when it prints the parameter;
// without it a failing case would be shown as raw bytes.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class UsageErrorTest : public ::testing::TestWithParam<UsageCase> {};

// Status 2 marks a command line refused while it is read, as opposed to the 1 that
// ExpectModuleFailure wants for a well-formed line whose module or runtime cannot be used. The
// prefix is checked at position 0 and the message anywhere after it.
TEST_P(UsageErrorTest, GivesOneLineAndStatus2) {
  const UsageCase& c = GetParam();
  ProcessResult result = RunKxhost(c.args);
  EXPECT_EQ(result.status, 2) << result.err;
  // An ASSERT, since the checks on the text below suppose a single line; a crash trace or a second
  // message ends the test here with the whole output shown.
  ASSERT_EQ(Lines(result.err).size(), 1u) << result.err;
  EXPECT_EQ(result.err.rfind("kxhost: ", 0), 0u) << result.err;
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
}

// The class A, the method m and x.jar are placeholders: each line has to be refused before
// anything is looked up. The numeric rows sit one step outside the Java range, such as 2147483648
// for int (the largest is 2147483647), 128 for byte and -32769 for short, so a check that is off
// by one is noticed. 1e39 overflows a float but would fit a double, which is why the double row
// needs 1e999.
const UsageCase kUsageCases[] = {
    {"NoCommand", {}, "missing command"},
    {"UnknownCommand", {"launch"}, "unknown command 'launch'"},
    {"UnknownGlobalOption", {"--verbose", "info"}, "unknown option '--verbose'"},
    {"UnknownRunOption", {"run", "--jar", "x.jar"}, "unknown option '--jar' for 'run'"},
    {"JsonIsOnlyForInfo", {"run", "--json", "A"}, "unknown option '--json' for 'run'"},
    {"ModuleWithoutValue", {"info", "--module"}, "option '--module' needs a value"},
    {"ClassPathWithoutValue", {"run", "--class-path"}, "option '--class-path' needs a value"},
    {"RunEmptyClass", {"run", ""}, "run: CLASS is empty"},
    {"CallWithoutAnything", {"call"}, "missing CLASS, METHOD and SIGNATURE"},
    {"CallWithoutSignature", {"call", "A", "m"}, "missing SIGNATURE"},
    {"InfoExtraArgument", {"info", "more"}, "unexpected argument 'more'"},
    {"HelpOfUnknownCommand", {"help", "launch"}, "unknown command 'launch'"},
    // Signatures that are not method signatures.
    {"EmptySignature", {"call", "A", "m", ""}, "cannot parse signature"},
    {"NoParenthesis", {"call", "A", "m", "I"}, "does not start with '('"},
    {"UnclosedArguments", {"call", "A", "m", "(I"}, "')' is missing"},
    {"UnknownType", {"call", "A", "m", "(Q)V"}, "unknown type 'Q'"},
    {"VoidArgument", {"call", "A", "m", "(V)V"}, "unknown type 'V'"},
    {"NoResult", {"call", "A", "m", "(I)"}, "the result type is missing"},
    {"TwoResults", {"call", "A", "m", "(I)II"}, "unexpected text after the result type"},
    {"UnterminatedClass", {"call", "A", "m", "(Ljava/lang/String)V"}, "does not end with ';'"},
    {"DottedClassInSignature", {"call", "A", "m", "(Ljava.lang.String;)V"}, "is not a class name"},
    {"EmptyArray", {"call", "A", "m", "([)V"}, "cannot parse signature"},
    // Arguments that do not fit the signature.
    {"TooFewArguments", {"call", "A", "m", "(II)V", "1"}, "takes 2 arguments, 1 given"},
    {"TooManyArguments", {"call", "A", "m", "()V", "1"}, "takes 0 arguments, 1 given"},
    {"IntNotANumber", {"call", "A", "m", "(I)V", "12x"}, "'12x' is not an int"},
    {"IntTooLarge", {"call", "A", "m", "(I)V", "2147483648"}, "is not an int"},
    {"IntTooSmall", {"call", "A", "m", "(I)V", "-2147483649"}, "is not an int"},
    {"LongTooLarge", {"call", "A", "m", "(J)V", "9223372036854775808"}, "is not a long"},
    {"ByteTooLarge", {"call", "A", "m", "(B)V", "128"}, "is not a byte"},
    {"ShortTooSmall", {"call", "A", "m", "(S)V", "-32769"}, "is not a short"},
    {"BooleanWord", {"call", "A", "m", "(Z)V", "yes"}, "is not a boolean"},
    {"BooleanCase", {"call", "A", "m", "(Z)V", "True"}, "is not a boolean"},
    {"CharTwoLetters", {"call", "A", "m", "(C)V", "ab"}, "is not a char"},
    {"DoubleOverflow", {"call", "A", "m", "(D)V", "1e999"}, "is not a double"},
    {"FloatOverflow", {"call", "A", "m", "(F)V", "1e39"}, "is not a float"},
    {"NumberWithSpace", {"call", "A", "m", "(I)V", " 1"}, "is not an int"},
    {"ObjectArgument", {"call", "A", "m", "(Ljava/util/List;)V", "x"}, "is not supported"},
    {"ArrayArgument", {"call", "A", "m", "([I)V", "1"}, "is not supported"},
    // Launcher options: only the known forms, only where they belong.
    {"UnknownLauncherWord", {"run", "-foo", "A"}, "unknown option '-foo' for 'run'"},
    {"BareD", {"call", "-D", "A", "m", "()V"}, "unknown option '-D' for 'call'"},
    {"JvmOptionBeforeTheCommand", {"-Xmx1g", "run", "A"}, "unknown option '-Xmx1g'"},
    {"ModuleOptionWithoutValue", {"run", "--add-opens"}, "option '--add-opens' needs a value"},
    {"JarWithoutFile", {"run", "-jar"}, "option '-jar' needs a value"},
    {"JarEmpty", {"run", "-jar", ""}, "-jar: the jar file name is empty"},
    {"JarForInfo", {"info", "-jar", "x.jar"}, "unknown option '-jar' for 'info'"},
    {"VersionForInfo", {"info", "-version"}, "unknown option '-version' for 'info'"},
    {"JarCallWithoutSignature", {"call", "-jar", "x.jar", "m"}, "missing SIGNATURE"},
    {"LogFileInAMissingDirectory",
     {"--log-file", "/kx-test-missing/dir/vm.log", "info"},
     "--log-file /kx-test-missing/dir/vm.log: the directory /kx-test-missing/dir does not exist"},
};

// The last argument names each instance. GoogleTest wants these names to be unique and made of
// letters, digits and underscores, so a new row needs a name of that form.
INSTANTIATE_TEST_SUITE_P(Kxhost, UsageErrorTest, ::testing::ValuesIn(kUsageCases), CaseName());

// Unlike UsageCase's message, firstLine is compared whole, so a changed synopsis has to be changed
// here as well.
struct HelpCase {
  const char* name;
  std::vector<std::string> args;
  const char* firstLine;
};
void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.name; }

class HelpTest : public ::testing::TestWithParam<HelpCase> {};

// Help is a success: it goes to standard output, leaves standard error empty and ends with 0,
// whether asked for as a command or as an option.
TEST_P(HelpTest, PrintsUsageAndSucceeds) {
  ProcessResult result = RunKxhost(GetParam().args);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(Lines(result.out).at(0), GetParam().firstLine);
}

// KXHOST_TEST_VERSION has to expand to a string literal, because it is joined to "kxhost " by the
// compiler.
const HelpCase kHelpCases[] = {
    {"Global", {"--help"}, "Usage: kxhost [GLOBAL OPTIONS] COMMAND [OPTIONS] [ARGUMENTS]"},
    {"HelpCommand", {"help"}, "Usage: kxhost [GLOBAL OPTIONS] COMMAND [OPTIONS] [ARGUMENTS]"},
    {"HelpRun", {"help", "run"}, "Usage: kxhost run [OPTIONS] CLASS [ARGS...]"},
    {"RunHelp", {"run", "--help"}, "Usage: kxhost run [OPTIONS] CLASS [ARGS...]"},
    {"CallHelp", {"call", "-h"}, "Usage: kxhost call [OPTIONS] CLASS METHOD SIGNATURE [ARGS...]"},
    {"InfoHelp", {"info", "--help"}, "Usage: kxhost info [OPTIONS] [--json]"},
    {"Version", {"--version"}, "kxhost " KXHOST_TEST_VERSION},
};

INSTANTIATE_TEST_SUITE_P(Kxhost, HelpTest, ::testing::ValuesIn(kHelpCases), CaseName());

TEST(KxhostHelp, GeneralHelpNamesTheEnvironment) {
  ProcessResult result = RunKxhost({"--help"});
  // Plain substring checks: a name may stand anywhere in the help, in any order.
  for (const char* name :
       {"Environment:", "JAVA_HOME", "KX170_CONFIG_DIR", "CLASSPATH", "KX_MODULE"}) {
    EXPECT_NE(result.out.find(name), std::string::npos) << name;
  }
}

// Whether kxhost takes the option before --help (which ends the command
// once the line is read): as it is, with a value after it, or with text
// joined to it (-XX:..., -javaagent:...).
bool Accepted(const std::string& command, const std::string& option) {
  // Tries the forms in turn and stops at the first that ends with 0. For "--add-opens" the bare
  // form fails for want of a value and "--add-opens x" passes; "-javaagent:" can pass as
  // "-javaagent:x". An option that is refused costs three runs of kxhost.
  for (const std::vector<std::string>& form :
       {std::vector<std::string>{option}, {option, "x"}, {option + "x"}}) {
    // --help first: after -jar or -m the words are the program's.
    std::vector<std::string> args = {command, "--help"};
    args.insert(args.end(), form.begin(), form.end());
    if (RunKxhost(args).status == 0) return true;
  }
  // Every form was refused, so the option is unknown to this command or needs a shape that is not
  // tried here.
  return false;
}

// The options a help text names: words that start with "-" after a space,
// a comma, a slash or a bracket, up to a space, a comma, "[", "=", "." or ")"
// (a trailing ":" stays: "-javaagent:" takes its text joined to it).
std::set<std::string> NamedOptions(const std::string& help) {
  // The character before a dash decides whether an option starts there: the dash inside
  // "class-path" follows a letter and is passed over.
  auto is_before = [](char c) { return std::strchr(" \t\n,(/[", c) != nullptr; };
  // '?' is there for "-?" and '@' for "--disable-@files", which is_inner takes over from here. The
  // cast matters because isalpha is undefined for negative char values, which bytes of UTF-8 text
  // can be.
  auto is_first = [](char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '@' || c == '?';
  };
  // What is not listed here ends the name, so "--class-path=PATH" gives "--class-path" and
  // "-Dname=value" gives "-Dname", while "-XX:" keeps its colon.
  auto is_inner = [&](char c) {
    return is_first(c) || std::isdigit(static_cast<unsigned char>(c)) || c == ':' || c == '-';
  };
  std::set<std::string> named;
  for (size_t at = 0; at < help.size(); ++at) {
    // A dash at the very start of the text has no character before it and counts as a start.
    if (help[at] != '-' || (at > 0 && !is_before(help[at - 1]))) continue;
    size_t end = at + 1;
    if (end < help.size() && help[end] == '-') ++end;
    // A lone "-" or "--", or a dash before a digit, is punctuation or a number and names no
    // option.
    if (end >= help.size() || !is_first(help[end])) continue;
    while (end < help.size() && is_inner(help[end])) ++end;
    named.insert(help.substr(at, end - at));
    // The loop's own ++at then steps over the character that ended the name. Nothing is lost, as
    // that character cannot be a dash, and it still serves as the one before the next word: in
    // "-cp,-classpath" the scan resumes at index 4 and finds the comma at 3.
    at = end;
  }
  return named;
}

// The hand-kept list for one command, against which its help text and its parser are both checked.
struct CommandOptions {
  const char* command;
  // What the command accepts, written as its help would name it.
  std::vector<std::string> accepted;
};

// Spelling has to match what NamedOptions cuts out of the help, since the lookup is exact: "-D"
// and "-Dname" are different entries, and "-XX:" needs its colon. An option added to a command
// belongs here too, or its absence from the help goes unnoticed.
const CommandOptions kCommandOptions[] = {
    {"run",
     {"-cp",
      "-classpath",
      "--class-path",
      "-jar",
      "-m",
      "-p",
      "--module-path",
      "--upgrade-module-path",
      "--limit-modules",
      "--patch-module",
      "-D",
      "-X",
      "-XX:",
      "-ea",
      "-da",
      "-esa",
      "-dsa",
      "-enableassertions",
      "-disableassertions",
      "-verbose",
      "-javaagent:",
      "-agentlib:",
      "-agentpath:",
      "--enable-preview",
      "--add-opens",
      "--add-exports",
      "--add-reads",
      "--add-modules",
      "--enable-native-access",
      "--illegal-access",
      "-version",
      "--version",
      "-showversion",
      "--show-version",
      "-XshowSettings",
      "-help",
      "-?",
      "--help-extra",
      "-server",
      "-client",
      "--disable-@files",
      "--module",
      "--no-log",
      "--log-file",
      "--product-defaults",
      "-h",
      "--help"}},
    {"call",
     {"-cp", "-classpath", "--class-path", "-jar", "-Dname", "-XX:", "-version", "--version",
      "-showversion", "--show-version", "--module", "--no-log", "--log-file", "--product-defaults",
      "-h", "--help"}},
    {"info",
     {"-cp", "-classpath", "--class-path", "-D", "-XX:", "--json", "--module", "--no-log",
      "--log-file", "--product-defaults", "-h", "--help"}},
};

// What the usage tells must hold: every option a command's help (with the
// global help) names is accepted by that command, and every option the
// command accepts is named there.
TEST(KxhostHelp, UsageNamesWhatIsAcceptedAndNothingElse) {
  // The general help is the same for each command, so it is fetched once, outside the loop.
  const std::string global = RunKxhost({"--help"}).out;
  for (const CommandOptions& command : kCommandOptions) {
    SCOPED_TRACE(command.command);
    const std::set<std::string> named = NamedOptions(RunKxhost({"help", command.command}).out);
    // Global options may be described in the general help alone, so the search for an accepted
    // option covers both texts, while the loop over named tries the words of the command's own
    // help.
    std::set<std::string> with_global = NamedOptions(global);
    with_global.insert(named.begin(), named.end());
    for (const std::string& option : named) {
      EXPECT_TRUE(Accepted(command.command, option)) << option << " is named but refused";
    }
    // Checks the table both ways: an entry missing from the help and an entry that kxhost no
    // longer takes are reported apart.
    for (const std::string& option : command.accepted) {
      EXPECT_EQ(with_global.count(option), 1u) << option << " is accepted but not named";
      EXPECT_TRUE(Accepted(command.command, option)) << option;
    }
  }
}

// A module that cannot be used: status 1 and one line naming what was wrong.
void ExpectModuleFailure(const ProcessResult& result, const std::string& message) {
  EXPECT_EQ(result.status, 1) << result.err;
  // In a helper, ASSERT returns from the helper and not from the calling test, so anything a
  // caller adds after this call still runs.
  ASSERT_EQ(Lines(result.err).size(), 1u) << result.err;
  EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
}

// The name lies in a new temporary directory where nothing is created, so loading has to fail, and
// the error must repeat the full path.
TEST(KxhostModule, MissingModuleFileIsNamed) {
  kx_test::TempDir dir;
  std::string missing = dir / "libkxjvm170.so";
  ExpectModuleFailure(RunKxhost({"--module", missing, "info"}),
                      "cannot load the module " + missing);
}

// A path that cannot load proves that KX_MODULE is read: were it ignored, the message could not
// name this file.
TEST(KxhostModule, ModuleFromEnvironmentIsUsed) {
  kx_test::TempDir dir;
  std::string missing = dir / "elsewhere.so";
  ExpectModuleFailure(
      RunKxhost({"call", "java.lang.Math", "abs", "(I)I", "-1"}, {{"KX_MODULE", missing}}),
      "cannot load the module " + missing);
}

// Here the library itself loads and the lookup of the entry point fails, which has to give a
// different message from a file that cannot be loaded.
TEST(KxhostModule, LibraryWithoutTheExportIsRefused) {
  std::string library = kx_test::RequiredEnv("KXHOST_NO_EXPORT_MODULE");
  ExpectModuleFailure(RunKxhost({"--module", library, "info"}),
                      "the module " + library + " does not export KX_CreateJavaVM");
}

TEST(KxhostModule, NoJavaRuntimeNamesWhereItLooked) {
  // Has to come before kxhost is run, so that the machine's own default runtime is out of sight;
  // nullptr asks for none at all.
  KX_SET_SYSTEM_DEFAULT_JAVA_OR_SKIP(nullptr);
  // JAVA_HOME is removed rather than set to an empty text, and PATH has no java, so all three
  // places named in the message come up empty.
  ProcessResult result =
      RunKxhost({"call", "java.lang.Math", "abs", "(I)I", "-1"},
                {{"JAVA_HOME", std::nullopt}, {"PATH", kx_test::kPathWithoutJava}});
  ExpectModuleFailure(result,
                      "kxhost: KX_CreateJavaVM failed with 0x80004005: no Java runtime was found "
                      "(JAVA_HOME is not set, there is no /usr/lib/jvm/default-java and no java "
                      "on PATH)");
}

}  // namespace
}  // namespace kxhost_test
