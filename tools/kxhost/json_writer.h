// A small JSON writer: objects, arrays, strings, booleans and null, indented
// by two spaces. Strings are escaped, and bytes that are not UTF-8 become
// U+FFFD, so the output is valid JSON whatever the text held.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kxhost {

std::string JsonQuote(std::string_view text);

class JsonWriter {
 public:
  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  void Key(std::string_view name);
  void String(std::string_view text);
  void Bool(bool value);
  void Number(int64_t value);
  void Null();
  void OptionalString(const std::optional<std::string>& text);
  void StringArray(const std::vector<std::string>& texts);
  // The document, ending in a line break.
  std::string Finish() { return out_ + "\n"; }

 private:
  void Open(char bracket);
  void Close(char bracket);
  void BeforeValue();
  void NewLine();

  std::string out_;
  std::vector<bool> empty_;  // per open container: nothing written yet
  bool after_key_ = false;
};

}  // namespace kxhost
