// Product settings files: "[Group]" sections of "Name=Value" lines.
//
// Group and name match without regard to case; the first definition of a
// name in a group wins, as with the Windows profile functions. Lines whose
// first non-blank character is ";" or "#" are comments. White space around
// names and values is dropped, and so is one pair of double quotes around a
// value. A line that is none of these is reported and skipped, as is a
// setting outside any group or under a malformed group header.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config_text/config_file.h"

namespace kx_config_text {

// A parsed settings file. Its memory is linear in the file (every group name
// is kept once), and a lookup is a binary search, so that a large file costs
// little at each question. Not changed once parsed.
class IniFile {
 public:
  // The value, null-terminated, or null when the file does not set it. The
  // text lives as long as the object.
  const char16_t* Find(std::u16string_view group, std::u16string_view name) const;

 private:
  friend class IniFileBuilder;

  struct Entry {
    uint32_t group;  // into groups_
    uint32_t name;   // folded; the value and a NUL follow it in text_
    uint32_t name_length;
    uint32_t value_length;
  };
  struct Group {
    uint32_t name;  // folded, in text_
    uint32_t length;
  };
  std::u16string_view GroupOf(const Entry& entry) const;
  std::u16string_view NameOf(const Entry& entry) const;

  std::u16string text_;
  std::vector<Group> groups_;
  std::vector<Entry> entries_;  // by group and name; the first definition of each
};

IniFile ParseIniLines(ConfigLineReader* lines, const ConfigDiagnostics& diagnostics);
// Reads and parses the file; a missing or unreadable file is an empty one.
IniFile LoadIniFile(const std::string& path);

}  // namespace kx_config_text
