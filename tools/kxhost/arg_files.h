// The java launcher's argument files: "@FILE" stands for the words in
// FILE, read as java reads them (white space between words, single or
// double quotes around white space, backslash escapes and line
// continuations inside quotes, "#" comments), without @ files of their own.
#pragma once

#include <string>
#include <vector>

namespace kxhost {

// The words of the file; false when it cannot be read.
bool ReadArgFile(const std::string& path, std::vector<std::string>* words);

// The words of one argument file's text.
std::vector<std::string> ArgFileWords(const std::string& text);

}  // namespace kxhost
