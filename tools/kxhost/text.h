// Text helpers of the host tool: UTF-8 (the command line, the terminal) to and
// from UTF-16 (the bridge and Java), and one-line messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kxhost {

// Invalid input (bad UTF-8 bytes, unpaired surrogates) becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// The text with every line break and other control character turned into a
// space, so that a message from elsewhere keeps the error on one line.
std::string OneLine(std::string_view text);

std::vector<std::string> Split(std::string_view text, char separator);
std::string AsciiLower(std::string_view text);

}  // namespace kxhost
