#include "config_text/ini_file.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "config_text/name_case.h"

namespace kx_config_text {

// Collects the settings of a file in the order of the file, then sorts them
// once and keeps the first definition of each.
class IniFileBuilder {
 public:
  void AddGroup(std::u16string_view name) {
    group_ = static_cast<uint32_t>(file_.groups_.size());
    uint32_t offset = AppendFolded(name);
    file_.groups_.push_back(IniFile::Group{offset, static_cast<uint32_t>(name.size())});
  }

  // Under the group added last.
  void Add(std::u16string_view name, std::u16string_view value) {
    uint32_t offset = AppendFolded(name);
    Append(value);
    Append(std::u16string_view(u"", 1));
    file_.entries_.push_back(IniFile::Entry{group_, offset, static_cast<uint32_t>(name.size()),
                                            static_cast<uint32_t>(value.size())});
  }

  IniFile Finish() {
    IniFile& f = file_;
    auto less = [&f](const IniFile::Entry& a, const IniFile::Entry& b) {
      return std::make_pair(f.GroupOf(a), f.NameOf(a)) < std::make_pair(f.GroupOf(b), f.NameOf(b));
    };
    std::stable_sort(f.entries_.begin(), f.entries_.end(), less);
    auto same = [&less](const IniFile::Entry& a, const IniFile::Entry& b) {
      return !less(a, b) && !less(b, a);
    };
    f.entries_.erase(std::unique(f.entries_.begin(), f.entries_.end(), same), f.entries_.end());
    f.entries_.shrink_to_fit();
    f.groups_.shrink_to_fit();
    f.text_.shrink_to_fit();
    return std::move(file_);
  }

 private:
  // Offsets are 32-bit; a file the reader accepts is far smaller.
  uint32_t Append(std::u16string_view text) {
    if (text.size() > UINT32_MAX - file_.text_.size()) {
      throw std::length_error("settings file text does not fit its offsets");
    }
    auto offset = static_cast<uint32_t>(file_.text_.size());
    file_.text_.append(text);
    return offset;
  }

  uint32_t AppendFolded(std::u16string_view text) {
    uint32_t offset = Append(text);
    for (size_t i = offset; i < file_.text_.size(); ++i) file_.text_[i] = FoldCase(file_.text_[i]);
    return offset;
  }

  IniFile file_;
  uint32_t group_ = 0;
};

namespace {

bool IsBlank(char16_t unit) { return unit == u' ' || unit == u'\t'; }

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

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
  IniParser(const ConfigDiagnostics& diagnostics, IniFileBuilder* file)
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
      file_->AddGroup(Trim(text.substr(1, close - 1)));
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
      file_->Add(name, Unquote(Trim(text.substr(equals + 1))));
    }
    // kBadGroup: the group header was reported already.
  }

  void Reject(int number, const char* message) {
    diagnostics_.Report(number, message);
    state_ = State::kBadGroup;
  }

  enum class State { kNoGroup, kInGroup, kBadGroup };
  const ConfigDiagnostics& diagnostics_;
  IniFileBuilder* file_;
  State state_ = State::kNoGroup;
};

}  // namespace

std::u16string_view IniFile::GroupOf(const Entry& entry) const {
  const Group& group = groups_[entry.group];
  return std::u16string_view(text_).substr(group.name, group.length);
}

std::u16string_view IniFile::NameOf(const Entry& entry) const {
  return std::u16string_view(text_).substr(entry.name, entry.name_length);
}

const char16_t* IniFile::Find(std::u16string_view group, std::u16string_view name) const {
  // A missing file is the common case, and it is asked at every thread's end.
  if (entries_.empty()) return nullptr;
  std::u16string folded_group = FoldedName(group);
  std::u16string folded_name = FoldedName(name);
  using Key = std::pair<std::u16string_view, std::u16string_view>;
  const Key key(folded_group, folded_name);
  auto found = std::lower_bound(
      entries_.begin(), entries_.end(), key,
      [this](const Entry& entry, const Key& k) { return Key(GroupOf(entry), NameOf(entry)) < k; });
  if (found == entries_.end() || Key(GroupOf(*found), NameOf(*found)) != key) return nullptr;
  return text_.data() + found->name + found->name_length;
}

IniFile ParseIniLines(ConfigLineReader* lines, const ConfigDiagnostics& diagnostics) {
  IniFileBuilder file;
  IniParser parser(diagnostics, &file);
  ConfigLine line{0, {}, nullptr};
  while (lines->Next(&line)) parser.ParseLine(line);
  return file.Finish();
}

IniFile LoadIniFile(const std::string& path) {
  ConfigDiagnostics diagnostics(path);
  std::string bytes = ReadConfigBytes(path, diagnostics);
  ConfigLineReader lines(bytes, diagnostics);
  return ParseIniLines(&lines, diagnostics);
}

}  // namespace kx_config_text
