#include "kxshr/config_text/ini_file.h"

#include "kxshr/config_text/name_case.h"

namespace kx_config {
namespace {

bool IsBlank(char16_t unit) { return unit == u' ' || unit == u'\t'; }

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Called after Trim, so blanks inside the quotes survive. A single quote character on its own is
// kept, as it has no partner.
std::u16string_view Unquote(std::u16string_view value) {
  if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
    return value.substr(1, value.size() - 2);
  return value;
}

bool IsComment(std::u16string_view text) {
  return !text.empty() && (text[0] == u';' || text[0] == u'#');
}

class IniParser {
 public:
  IniParser(const ConfigDiagnostics& diagnostics, IniFile* file)
      : diagnostics_(diagnostics), file_(file) {}

  void ParseLine(const ConfigLine& line) {
    if (!Usable(line, diagnostics_)) return;
    std::u16string_view text = Trim(line.text);
    if (text.empty() || IsComment(text)) return;
    if (text[0] == u'[') {
      ParseGroup(line.number, text);
    } else {
      ParseSetting(line.number, text);
    }
  }

 private:
  void ParseGroup(int number, std::u16string_view text) {
    size_t close = text.find(u']');
    std::u16string_view rest =
        close == std::u16string_view::npos ? text : Trim(text.substr(close + 1));
    if (close == std::u16string_view::npos) {
      Reject(number, "unterminated group name; settings up to the next group ignored");
    } else if (!rest.empty() && !IsComment(rest)) {
      Reject(number, "text after the group name; settings up to the next group ignored");
    } else {
      group_ = Trim(text.substr(1, close - 1));
      state_ = State::kInGroup;
    }
  }

  void ParseSetting(int number, std::u16string_view text) {
    size_t equals = text.find(u'=');
    if (equals == std::u16string_view::npos) {
      diagnostics_.Report(number, "expected [Group] or Name=Value; line ignored");
      return;
    }
    std::u16string_view name = Trim(text.substr(0, equals));
    if (name.empty()) {
      diagnostics_.Report(number, "setting without a name; line ignored");
    } else if (state_ == State::kNoGroup) {
      diagnostics_.Report(number, "setting outside any [Group]; line ignored");
    } else if (state_ == State::kInGroup) {
      file_->Add(group_, name, std::u16string(Unquote(Trim(text.substr(equals + 1)))));
    }
    // kBadGroup: the group header was reported already.
  }

  void Reject(int number, const char* message) {
    diagnostics_.Report(number, message);
    state_ = State::kBadGroup;
  }

  enum class State { kNoGroup, kInGroup, kBadGroup };
  const ConfigDiagnostics& diagnostics_;
  IniFile* file_;
  State state_ = State::kNoGroup;
  std::u16string group_;
};

}  // namespace

const std::u16string* IniFile::Find(std::u16string_view group, std::u16string_view name) const {
  for (const Entry& entry : entries_) {
    if (SameName(entry.group, group) && SameName(entry.name, name)) return &entry.value;
  }
  return nullptr;
}

void IniFile::Add(std::u16string_view group, std::u16string_view name, std::u16string value) {
  entries_.push_back(Entry{FoldedName(group), FoldedName(name), std::move(value)});
}

IniFile ParseIniLines(const std::vector<ConfigLine>& lines, const ConfigDiagnostics& diagnostics) {
  IniFile file;
  IniParser parser(diagnostics, &file);
  for (const ConfigLine& line : lines) parser.ParseLine(line);
  return file;
}

IniFile LoadIniFile(const std::string& path) {
  ConfigDiagnostics diagnostics(path);
  return ParseIniLines(ReadConfigLines(path, diagnostics), diagnostics);
}

}  // namespace kx_config
