#include "tools/kxhost/launcher_options.h"

namespace kxhost {
namespace {

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Words that are options of the JVM itself, exactly or as "word:detail".
constexpr const char* kJvmWords[] = {
    "-ea", "-da", "-enableassertions", "-disableassertions", "-verbose",
};
constexpr const char* kJvmExactWords[] = {
    "-esa", "-dsa", "-enablesystemassertions", "-disablesystemassertions", "--enable-preview",
};
// Prefixes after which the JVM reads the rest of the word.
constexpr const char* kJvmPrefixes[] = {"-D",          "-XX:",       "-X",
                                        "-javaagent:", "-agentlib:", "-agentpath:"};
// Options whose value the launcher takes as the next word; the JVM wants
// them as one word, "--name=value".
constexpr const char* kModuleOptions[] = {
    "--add-opens",    "--add-exports",          "--add-reads",
    "--add-modules",  "--enable-native-access", "--illegal-access",
    "--module-path",  "--upgrade-module-path",  "--limit-modules",
    "--patch-module",
};

LauncherOption Option(LauncherKind kind, const std::string& name, bool takes_value = false) {
  LauncherOption option;
  option.kind = kind;
  option.name = name;
  option.takes_value = takes_value;
  return option;
}

// "--name" or "--name=value" for one of the given names.
bool MatchWithValue(const std::string& word, const char* name, LauncherOption* option) {
  size_t length = std::char_traits<char>::length(name);
  if (word.compare(0, length, name) != 0) return false;
  if (word.size() == length) return true;
  if (word[length] != '=') return false;
  option->has_inline_value = true;
  option->inline_value = word.substr(length + 1);
  return true;
}

}  // namespace

LauncherOption ClassifyLauncherOption(const std::string& word) {
  for (const char* name : {"-cp", "-classpath", "--class-path"}) {
    LauncherOption option = Option(LauncherKind::kClassPath, name, true);
    if (MatchWithValue(word, name, &option)) return option;
  }
  if (word == "-jar") return Option(LauncherKind::kJar, word, true);
  if (word == "-m") return Option(LauncherKind::kMainModule, word, true);
  // -p is the launcher's short name of --module-path.
  if (word == "-p") return Option(LauncherKind::kModuleOption, "--module-path", true);
  for (const char* name : kModuleOptions) {
    LauncherOption option = Option(LauncherKind::kModuleOption, name, true);
    if (MatchWithValue(word, name, &option)) return option;
  }
  if (word == "-server" || word == "-client") return Option(LauncherKind::kIgnored, word);
  if (word == "--disable-@files") return Option(LauncherKind::kDisableArgFiles, word);
  if (word == "-XshowSettings" || StartsWith(word, "-XshowSettings:")) {
    return Option(LauncherKind::kShowSettings, word);
  }
  if (word == "-help" || word == "-?") return Option(LauncherKind::kJavaHelp, word);
  if (word == "-X") return Option(LauncherKind::kJavaExtraHelp, word);
  if (word == "--help-extra") return Option(LauncherKind::kJavaExtraHelpOut, word);
  if (word == "-version") return Option(LauncherKind::kVersion, word);
  if (word == "--version") return Option(LauncherKind::kVersionOut, word);
  if (word == "-showversion") return Option(LauncherKind::kShowVersion, word);
  if (word == "--show-version") return Option(LauncherKind::kShowVersionOut, word);
  for (const char* name : kJvmExactWords) {
    if (word == name) return Option(LauncherKind::kJvmOption, word);
  }
  for (const char* name : kJvmWords) {
    std::string detailed = std::string(name) + ":";
    if (word == name || (StartsWith(word, detailed.c_str()) && word.size() > detailed.size())) {
      return Option(LauncherKind::kJvmOption, word);
    }
  }
  for (const char* prefix : kJvmPrefixes) {
    if (StartsWith(word, prefix) && word.size() > std::char_traits<char>::length(prefix)) {
      return Option(LauncherKind::kJvmOption, word);
    }
  }
  return Option(LauncherKind::kUnknown, word);
}

}  // namespace kxhost
