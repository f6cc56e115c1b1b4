#include "tools/kxhost/text.h"

#include <cstdio>

#include "common/utf8.h"

namespace kxhost {

std::u16string Utf8ToUtf16(std::string_view text) { return kx_utf8::ToUtf16(text); }

std::string Utf16ToUtf8(std::u16string_view text) { return kx_utf8::ToUtf8(text); }

std::string OneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // The cast keeps UTF-8 bytes from 0x80 up from counting as negative and being blanked.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Empty parts are kept: "a,,b" gives three, and empty text gives one.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

int Report(int status, const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "kxhost: %s\n", OneLine(message).c_str());
  std::fflush(stderr);
  return status;
}

}  // namespace kxhost
