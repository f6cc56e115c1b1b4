#include "kxshr/reg_parser.h"

#include <string_view>

#include "config_text/name_case.h"

namespace kx_shr {
namespace {

using kx_config_text::ConfigDiagnostics;
using kx_config_text::ConfigLine;
using kx_config_text::SameName;
using View = std::u16string_view;

constexpr View kHeader5 = u"Windows Registry Editor Version 5.00";
constexpr View kHeader4 = u"REGEDIT4";
constexpr View kKnownRoots[] = {u"HKEY_LOCAL_MACHINE", u"HKEY_CURRENT_USER", u"HKEY_CLASSES_ROOT",
                                u"HKEY_USERS", u"HKEY_CURRENT_CONFIG"};
constexpr int kHexDefault = 3;  // "hex:" is REG_BINARY
constexpr int kHexString = 1;   // REG_SZ

bool IsBlank(char16_t unit) { return unit == u' ' || unit == u'\t'; }

View TrimLeft(View text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

View Trim(View text) {
  text = TrimLeft(text);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool StartsWithNoCase(View text, View prefix) {
  return text.size() >= prefix.size() && SameName(text.substr(0, prefix.size()), prefix);
}

int HexDigit(char16_t unit) {
  if (unit >= u'0' && unit <= u'9') return unit - u'0';
  if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
  if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
  return -1;
}

// 1 to max_digits hex digits and nothing else.
bool ParseHexNumber(View text, size_t max_digits, uint32_t* out) {
  if (text.empty() || text.size() > max_digits) return false;
  uint32_t value = 0;
  for (char16_t unit : text) {
    int digit = HexDigit(unit);
    if (digit < 0) return false;
    // Cannot overflow while max_digits is 8 or less: eight digits reach 0xFFFFFFFF at most.
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  *out = value;
  return true;
}

// Quoted text at text[*pos] == '"' with the escapes \\ and \"; on success
// *pos is just past the closing quote.
bool ParseQuoted(View text, size_t* pos, std::u16string* out, const char** error) {
  for (size_t i = *pos + 1; i < text.size(); ++i) {
    char16_t unit = text[i];
    if (unit == u'"') {
      *pos = i + 1;
      return true;
    }
    if (unit == u'\\' && i + 1 < text.size()) {
      // Taking the escaped unit here keeps \" from being seen as the closing quote: "a\"b" gives
      // a"b. A backslash that is the last unit is no escape and leads to the unterminated error.
      char16_t next = text[++i];
      if (next != u'\\' && next != u'"') {
        *error = "unknown escape in quoted text (only \\\\ and \\\" are allowed); line ignored";
        return false;
      }
      unit = next;
    }
    out->push_back(unit);
  }
  *error = "unterminated quoted text; line ignored";
  return false;
}

// The data of a value line: only strings keep theirs.
struct ParsedData {
  bool is_string = false;
  std::u16string data;
};

// A value line is "name"=data or @=data.
struct ValueLine {
  std::u16string name;
  View data;
};

// text must start with '"' or '@'; both callers see to that. For @ the name stays empty, which
// stands for the default value. Blanks around '=' are dropped.
bool SplitValueLine(View text, ValueLine* line, const char** error) {
  size_t pos = 1;  // past "@"
  if (text[0] == u'"') {
    pos = 0;
    if (!ParseQuoted(text, &pos, &line->name, error)) return false;
  }
  View rest = TrimLeft(text.substr(pos));
  if (rest.empty() || rest[0] != u'=') {
    *error = "expected '=' after the value name; line ignored";
    return false;
  }
  line->data = Trim(rest.substr(1));
  return true;
}

// Decides only whether a trailing backslash may continue the line. The error text is dropped here
// because ParseValue splits the line again and reports it then.
bool IsHexValueLine(View text) {
  if (text.empty() || (text[0] != u'"' && text[0] != u'@')) return false;
  ValueLine line;
  const char* error = nullptr;
  return SplitValueLine(text, &line, &error) && StartsWithNoCase(line.data, u"hex");
}

// Comma-separated bytes of two hex digits at most; a trailing comma is allowed.
bool ParseByteList(View list, std::vector<uint8_t>* bytes) {
  list = Trim(list);
  // "01,02," leaves an empty list after the last comma and the loop ends, while "01,,02" fails on
  // its empty middle piece. An empty list succeeds with no bytes.
  while (!list.empty()) {
    size_t comma = list.find(u',');
    uint32_t value = 0;
    if (!ParseHexNumber(Trim(list.substr(0, comma)), 2, &value)) return false;
    bytes->push_back(static_cast<uint8_t>(value));
    if (comma == View::npos) break;
    list = TrimLeft(list.substr(comma + 1));
  }
  return true;
}

// hex:... or hex(n):...; only hex(1) holds a string (UTF-16LE, up to a NUL).
bool ParseHexData(View data, ParsedData* value, const char** error) {
  data.remove_prefix(3);
  uint32_t type = kHexDefault;
  if (!data.empty() && data[0] == u'(') {
    size_t close = data.find(u')');
    if (close == View::npos || !ParseHexNumber(data.substr(1, close - 1), 8, &type)) {
      *error = "bad hex(type) value type; line ignored";
      return false;
    }
    data.remove_prefix(close + 1);
  }
  std::vector<uint8_t> bytes;
  if (data.empty() || data[0] != u':' || !ParseByteList(data.substr(1), &bytes)) {
    *error = "bad hex value data (expected hex:xx,xx,...); line ignored";
    return false;
  }
  if (type != kHexString) return true;
  if (bytes.size() % 2 != 0) {
    *error = "odd number of bytes in a hex(1) string; line ignored";
    return false;
  }
  value->is_string = true;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (unit == 0) break;
    value->data.push_back(unit);
  }
  return true;
}

bool ParseData(View data, ParsedData* value, const char** error) {
  if (!data.empty() && data[0] == u'"') {
    size_t pos = 0;
    if (!ParseQuoted(data, &pos, &value->data, error)) return false;
    if (!Trim(data.substr(pos)).empty()) {
      *error = "text after the quoted value; line ignored";
      return false;
    }
    value->is_string = true;
    return true;
  }
  uint32_t number = 0;
  if (StartsWithNoCase(data, u"dword:")) {
    if (ParseHexNumber(data.substr(6), 8, &number)) return true;
    *error = "bad dword value (expected dword:xxxxxxxx); line ignored";
    return false;
  }
  if (StartsWithNoCase(data, u"hex")) return ParseHexData(data, value, error);
  *error = data == u"-" ? "value deletion is not supported; line ignored"
                        : "unknown value type; line ignored";
  return false;
}

class RegFileParser {
 public:
  RegFileParser(View root_name, const ConfigDiagnostics& diagnostics, RegHiveBuilder* hive)
      : root_name_(root_name), diagnostics_(diagnostics), hive_(hive) {}

  void Parse(kx_config_text::ConfigLineReader* lines) {
    ConfigLine line{0, {}, nullptr};
    ConfigLine next{0, {}, nullptr};
    std::u16string text;
    bool have_next = lines->Next(&next);
    while (have_next) {
      // One line is read ahead so that the join below can examine a continuation before taking it.
      // Reading the next one before the Usable check lets the continue move on.
      std::swap(line, next);
      have_next = lines->Next(&next);
      if (!Usable(line, diagnostics_)) continue;
      int number = line.number;
      int last = number;
      text.assign(Trim(line.text));
      // A hex value goes on over lines that end in "\".
      if (IsHexValueLine(text)) {
        while (!text.empty() && text.back() == u'\\' && have_next && next.fault == nullptr &&
               next.number == last + 1) {
          text.pop_back();
          text += Trim(next.text);
          last = next.number;
          have_next = lines->Next(&next);
        }
      }
      ParseLine(number, text);
    }
  }

 private:
  enum class State { kNoKey, kInKey, kRejectedKey };

  void ParseLine(int number, View text) {
    if (text.empty() || text[0] == u';') return;
    bool first = !saw_line_;
    saw_line_ = true;
    if (text == kHeader5 || text == kHeader4) {
      if (!first) diagnostics_.Report(number, "header line repeated; line ignored");
      return;
    }
    if (first) {
      diagnostics_.ReportFile(
          "no \"Windows Registry Editor Version 5.00\" or \"REGEDIT4\" header; read anyway");
    }
    if (text[0] == u'[') {
      ParseSection(number, text);
    } else if (text[0] == u'"' || text[0] == u'@') {
      ParseValue(number, text);
    } else {
      diagnostics_.Report(number, "expected a [key] or a \"name\"=value line; line ignored");
    }
  }

  void ParseSection(int number, View text) {
    state_ = State::kRejectedKey;
    size_t close = text.rfind(u']');
    if (close == View::npos)
      return diagnostics_.Report(number, "unterminated key name; key ignored");
    View after = Trim(text.substr(close + 1));
    if (!after.empty() && after[0] != u';')
      return diagnostics_.Report(number, "text after the key name; key ignored");
    View path = text.substr(1, close - 1);
    if (!path.empty() && path[0] == u'-')
      return diagnostics_.Report(number, "key deletion is not supported; key ignored");
    View root = path.substr(0, path.find(u'\\'));
    if (!SameName(root, root_name_)) return RejectRoot(number, root);
    size_t depth = 0;
    ForEachPathPiece(path.substr(root.size()), [&depth](View) { return ++depth <= kMaxKeyDepth; });
    if (depth > kMaxKeyDepth)
      return diagnostics_.Report(number, "key nested deeper than 512 levels; key ignored");
    hive_->SelectKey(path.substr(root.size()));
    state_ = State::kInKey;
  }

  void RejectRoot(int number, View root) {
    for (View known : kKnownRoots) {
      if (SameName(root, known)) {
        return diagnostics_.Report(number, "key under " + Narrow(known) + " in the file of " +
                                               Narrow(root_name_) + "; key ignored");
      }
    }
    diagnostics_.Report(number, "unknown root key; key ignored");
  }

  // The roots' names are ASCII.
  static std::string Narrow(View text) { return std::string(text.begin(), text.end()); }

  void ParseValue(int number, View text) {
    ValueLine line;
    const char* error = nullptr;
    ParsedData value;
    if (!SplitValueLine(text, &line, &error) || !ParseData(line.data, &value, &error)) {
      return diagnostics_.Report(number, error);
    }
    if (state_ == State::kNoKey)
      return diagnostics_.Report(number, "value before any [key]; line ignored");
    if (state_ == State::kRejectedKey) return;  // the section was reported
    hive_->SetValue(line.name, value.is_string, value.data);
  }

  View root_name_;
  const ConfigDiagnostics& diagnostics_;
  RegHiveBuilder* hive_;
  State state_ = State::kNoKey;
  bool saw_line_ = false;
};

}  // namespace

void ParseRegLines(kx_config_text::ConfigLineReader* lines, const char16_t* root_name,
                   const ConfigDiagnostics& diagnostics, RegHiveBuilder* hive) {
  RegFileParser(root_name, diagnostics, hive).Parse(lines);
}

}  // namespace kx_shr
