// The host-tool commands of the README, run as typed (the build's own output
// folder in place of build/normal/out) with no JAVA_HOME and no
// configuration, as on a fresh machine whose java is the JDK under test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "tests/kxhost/kxhost_process.h"
#include "tests/support/test_support.h"

namespace kxhost_test {
namespace {

constexpr char kCommandStart[] = "    build/normal/out/kxhost ";
constexpr char kBuildOut[] = "build/normal/out/";

// The words of a command line with '...' quoting, up to a "#" comment.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\'') {
      size_t close = line.find('\'', i + 1);
      word += line.substr(i + 1, close - i - 1);
      i = close;
      in_word = true;
    } else if (c == ' ') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else if (c == '#' && !in_word) {
      break;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

std::vector<std::vector<std::string>> ReadmeCommands() {
  std::istringstream readme(
      kx_test::ReadFile(kx_test::RequiredEnv("KX_TEST_SOURCE_DIR") + "/README.md"));
  std::vector<std::vector<std::string>> commands;
  std::string out = kx_test::RequiredEnv("KX_TEST_OUT_DIR") + "/";
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind(kCommandStart, 0) != 0) continue;
    std::vector<std::string> words = Words(line.substr(4));
    for (std::string& word : words) {
      if (word.rfind(kBuildOut, 0) == 0) word = out + word.substr(sizeof kBuildOut - 1);
    }
    commands.push_back(words);
  }
  return commands;
}

TEST(KxhostReadme, CommandsWorkAsTyped) {
  std::vector<std::vector<std::string>> commands = ReadmeCommands();
  ASSERT_GE(commands.size(), 4u);
  const char* path_before = std::getenv("PATH");
  const std::string path = kx_test::RequiredEnv("KX_TEST_JAVA_HOME") + "/bin" +
                           (path_before != nullptr ? std::string(":") + path_before : "");
  for (const std::vector<std::string>& words : commands) {
    std::string shown;
    for (const std::string& word : words) shown += " " + word;
    SCOPED_TRACE(shown);
    ProcessResult result = kxhost_test::Run(words[0], {words.begin() + 1, words.end()},
                                            {{"JAVA_HOME", std::nullopt}, {"PATH", path}});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out, "");
  }
}

}  // namespace
}  // namespace kxhost_test
