// Console mode's routing of the JVM's text, fed as HotSpot feeds its hook:
// unified logging's decorations one by one, then " ", then the message.
#include "bootstrap/console_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

struct Collected final : ConsoleTextSink {
  void ToConsole(const char* text, size_t size) override { console.append(text, size); }
  void ToLog(const char* text, size_t size) override { log.append(text, size); }
  std::string console;
  std::string log;
};

struct RouteCase {
  const char* name;
  std::vector<std::string> pieces;  // one hook call each
  std::string console;
  std::string log;
};
void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class ConsoleLinesTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(ConsoleLinesTest, RoutesEachLine) {
  Collected sink;
  for (const std::string& piece : GetParam().pieces) {
    RouteConsoleText(piece.data(), piece.size(), &sink);
  }
  EXPECT_EQ(sink.console, GetParam().console);
  EXPECT_EQ(sink.log, GetParam().log);
}

const std::string kJniLine = "[0.018s][debug][jni,resolve] [Registering JNI native method a.B.c]\n";
const std::vector<std::string> kJniPieces = {"[0.018s]", "[debug]", "[jni,resolve]", " ",
                                             "[Registering JNI native method a.B.c]\n"};
const std::string kWarningHeading = "OpenJDK 64-Bit Server VM warning: ";

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const RouteCase kRouteCases[] = {
    {"JniLineGoesToTheLog", kJniPieces, "", kJniLine},
    {"PaddedTagSet",
     {"[0.1s]", "[debug]", "[jni,resolve  ]", " ", "x\n"},
     "",
     "[0.1s][debug][jni,resolve  ] x\n"},
    {"OtherLoggingGoesToTheConsole",
     {"[0.004s]", "[info]", "[gc]", " ", "Using G1\n"},
     "[0.004s][info][gc] Using G1\n",
     ""},
    {"TagSetThatOnlyBeginsAlike",
     {"[0.1s]", "[jni,resolve,x]", " ", "m\n"},
     "[0.1s][jni,resolve,x] m\n",
     ""},
    {"PlainTextGoesOnAtOnce",
     {"Error occurred during initialization of VM\n", "Too small maximum heap", "\n"},
     "Error occurred during initialization of VM\nToo small maximum heap\n",
     ""},
    {"BracketInsideALineIsPlainText", {"a ", "[b]", " c\n"}, "a [b] c\n", ""},
    {"BracketedLineThatIsNoLogging",
     {"[Global flags]\n", "  int X = 1\n"},
     "[Global flags]\n  int X = 1\n",
     ""},
    // A warning's heading comes through the hook; its text and line end do
    // not, so the next decorated line still starts a line of its own.
    {"LoggingAfterAWarningHeading", Join({kWarningHeading}, kJniPieces), kWarningHeading, kJniLine},
    {"WholeLineInOnePiece", {kJniLine, "[1s][gc] y\n"}, "[1s][gc] y\n", kJniLine},
    {"SeveralLinesInOnePiece",
     {"one\n[1s][jni,resolve] two\nthree\n"},
     "one\nthree\n",
     "[1s][jni,resolve] two\n"},
};

INSTANTIATE_TEST_SUITE_P(Console, ConsoleLinesTest, ::testing::ValuesIn(kRouteCases),
                         [](const ::testing::TestParamInfo<RouteCase>& test) {
                           return std::string(test.param.name);
                         });

// Each thread holds its own line: pieces of two threads by turns do not mix.
// A thread that ends holding a line frees it (the sanitizer build's leak
// check sees a line that stays).
TEST(ConsoleLines, EachThreadHoldsItsOwnLine) {
  Collected sink;
  std::thread([&] {
    RouteConsoleText("[1s]", 4, &sink);
    std::thread([&] {
      RouteConsoleText("[2s][class,load] b\n", 19, &sink);
      RouteConsoleText("[3s][jni,resolve] left held", 27, &sink);
    }).join();
    RouteConsoleText("[jni,resolve] a\n", 16, &sink);
  }).join();
  EXPECT_EQ(sink.console, "[2s][class,load] b\n");
  EXPECT_EQ(sink.log, "[1s][jni,resolve] a\n");
}

// A decorated line longer than the limit is decided by its front; all of it
// goes the same way, none is lost.
TEST(ConsoleLines, LongLinesStayWhole) {
  for (const char* tags : {"[jni,resolve]", "[class,load]"}) {
    SCOPED_TRACE(tags);
    Collected sink;
    const std::string message(3 * kHeldLineLimit, 'm');
    for (const std::string& piece : {std::string("[1s]"), std::string(tags), std::string(" ")}) {
      RouteConsoleText(piece.data(), piece.size(), &sink);
    }
    RouteConsoleText(message.data(), message.size(), &sink);
    RouteConsoleText(message.data(), message.size(), &sink);
    RouteConsoleText("\n", 1, &sink);
    RouteConsoleText("next\n", 5, &sink);
    const std::string line = std::string("[1s]") + tags + " " + message + message + "\n";
    const bool to_log = std::string(tags) == "[jni,resolve]";
    EXPECT_EQ(sink.log, to_log ? line : "");
    EXPECT_EQ(sink.console, to_log ? "next\n" : line + "next\n");
  }
}

TEST(ConsoleLines, JniResolveTagSetIsFoundAmongTheDecorations) {
  const std::string yes[] = {"[jni,resolve] m", "[1s][debug][jni,resolve] m", "[ jni,resolve ]"};
  const std::string no[] = {"jni,resolve", "[jni] m", "[1s] [jni,resolve]", "[jni,resolve", ""};
  for (const std::string& line : yes)
    EXPECT_TRUE(IsJniResolveLine(line.data(), line.size())) << line;
  for (const std::string& line : no)
    EXPECT_FALSE(IsJniResolveLine(line.data(), line.size())) << line;
}

}  // namespace
