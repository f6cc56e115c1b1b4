// Text helpers of the host tool and its exit statuses and one-line messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kxhost {

// Text helpers of the host tool: UTF-8 (the command line, the terminal) to and
// from UTF-16 (the bridge and Java), and one-line messages.

// Invalid input (bad UTF-8 bytes, unpaired surrogates) becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// The text with every line break and other control character turned into a
// space, so that a message from elsewhere keeps the error on one line.
std::string OneLine(std::string_view text);

std::vector<std::string> Split(std::string_view text, char separator);
std::string AsciiLower(std::string_view text);

// Exit statuses and the one-line messages of the host tool.

constexpr int kExitOk = 0;
// The module, the JVM, a class, a method or the Java code failed.
constexpr int kExitFailure = 1;
// The command line was wrong: an option, an argument, a signature.
constexpr int kExitUsage = 2;

// Prints "kxhost: " + message as one line on standard error; returns status.
int Report(int status, const std::string& message);

}  // namespace kxhost
