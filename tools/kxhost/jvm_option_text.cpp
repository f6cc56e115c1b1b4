#include "tools/kxhost/jvm_option_text.h"

#include <cctype>

namespace kxhost {
namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool NeedsQuotes(const std::string& option) {
  if (option.empty()) return true;
  for (char c : option) {
    if (IsSpace(c) || c == '"' || c == '\'') return true;
  }
  return false;
}

// Every run without a double quote in double quotes, every double quote in
// single quotes: the JVM joins the parts of one word.
std::string Quote(const std::string& option) {
  if (!NeedsQuotes(option)) return option;
  std::string out;
  size_t start = 0;
  while (start < option.size()) {
    size_t quote = option.find('"', start);
    if (quote == start) {
      out += "'\"'";
      ++start;
      continue;
    }
    size_t end = quote == std::string::npos ? option.size() : quote;
    out += '"' + option.substr(start, end - start) + '"';
    start = end;
  }
  return out.empty() ? "\"\"" : out;
}

}  // namespace

std::string JoinJvmOptions(const std::vector<std::string>& options) {
  std::string value;
  for (const std::string& option : options) {
    if (!value.empty()) value += ' ';
    value += Quote(option);
  }
  return value;
}

bool SplitJvmOptions(const std::string& value, std::vector<std::string>* options) {
  options->clear();
  size_t at = 0;
  while (at < value.size()) {
    while (at < value.size() && IsSpace(value[at])) ++at;
    if (at >= value.size()) break;
    std::string word;
    while (at < value.size() && !IsSpace(value[at])) {
      char c = value[at++];
      if (c != '"' && c != '\'') {
        word += c;
        continue;
      }
      size_t close = value.find(c, at);
      if (close == std::string::npos) return false;
      word += value.substr(at, close - at);
      at = close + 1;
    }
    options->push_back(word);
  }
  return true;
}

}  // namespace kxhost
