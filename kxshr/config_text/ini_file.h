// Product settings files: "[Group]" sections of "Name=Value" lines.
//
// Group and name match without regard to case; the first definition of a
// name in a group wins, as with the Windows profile functions. Lines whose
// first non-blank character is ";" or "#" are comments. White space around
// names and values is dropped, and so is one pair of double quotes around a
// value. A line that is none of these is reported and skipped, as is a
// setting outside any group or under a malformed group header.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kxshr/config_text/config_file.h"

namespace kx_config {

class IniFile {
 public:
  // The value, or null when the file does not set it.
  const std::u16string* Find(std::u16string_view group, std::u16string_view name) const;
  void Add(std::u16string_view group, std::u16string_view name, std::u16string value);

 private:
  struct Entry {
    std::u16string group;  // folded
    std::u16string name;   // folded
    std::u16string value;
  };
  std::vector<Entry> entries_;
};

IniFile ParseIniLines(const std::vector<ConfigLine>& lines, const ConfigDiagnostics& diagnostics);
// Reads and parses the file; a missing or unreadable file is an empty one.
IniFile LoadIniFile(const std::string& path);

}  // namespace kx_config
