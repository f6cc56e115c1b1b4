#include "tools/kxhost/arg_files.h"

#include <fstream>
#include <sstream>

namespace kxhost {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

char Escaped(char c) {
  switch (c) {
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case 'f':
      return '\f';
    default:
      return c;
  }
}

class WordReader {
 public:
  explicit WordReader(const std::string& text) : text_(text) {}

  std::vector<std::string> Words() {
    while (at_ < text_.size()) Step(text_[at_++]);
    EndWord();
    return words_;
  }

 private:
  void Step(char c) {
    if (quote_ != 0) return InQuote(c);
    if (IsSpace(c)) return EndWord();
    if (c == '#') return SkipComment();
    if (c == '"' || c == '\'') {
      quote_ = c;
      in_word_ = true;
      return;
    }
    word_ += c;
    in_word_ = true;
  }

  void InQuote(char c) {
    if (c == quote_) {
      quote_ = 0;
    } else if (c == '\\' && at_ < text_.size()) {
      const char next = text_[at_++];
      if (next == '\n' || next == '\r') {
        // A line continues on the next, without its leading white space.
        while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
      } else {
        word_ += Escaped(next);
      }
    } else {
      word_ += c;
    }
  }

  void SkipComment() {
    EndWord();
    while (at_ < text_.size() && text_[at_] != '\n' && text_[at_] != '\r') ++at_;
  }

  void EndWord() {
    if (in_word_) words_.push_back(word_);
    word_.clear();
    in_word_ = false;
  }

  const std::string& text_;
  size_t at_ = 0;
  char quote_ = 0;
  bool in_word_ = false;
  std::string word_;
  std::vector<std::string> words_;
};

}  // namespace

std::vector<std::string> ArgFileWords(const std::string& text) { return WordReader(text).Words(); }

bool ReadArgFile(const std::string& path, std::vector<std::string>* words) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream text;
  text << file.rdbuf();
  *words = ArgFileWords(text.str());
  return true;
}

}  // namespace kxhost
