// The settings reader (kx170.ini) on arbitrary bytes. Beyond what the
// sanitizers catch: for every group and name the file's lines mention, a
// lookup in the other case finds the same setting, and a setting found is a
// terminated text inside the parsed file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config_text/config_file.h"
#include "config_text/ini_file.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr size_t kMaxNames = 32;

struct Mentioned {
  std::vector<std::u16string> groups;
  std::vector<std::u16string> names;
};

// What the lines look like they name: "[group" up to "]", "name" up to "=".
Mentioned MentionedNames(const std::string& bytes) {
  kx_config_text::ConfigDiagnostics diagnostics("fuzz.ini");
  kx_config_text::ConfigLineReader lines(bytes, diagnostics);
  kx_config_text::ConfigLine line{0, {}, nullptr};
  Mentioned mentioned;
  mentioned.groups.push_back(u"KX");
  while (lines.Next(&line)) {
    std::u16string_view text = kx_fuzz::Trim(line.text);
    if (!text.empty() && text[0] == u'[') {
      if (mentioned.groups.size() < kMaxNames) {
        mentioned.groups.emplace_back(kx_fuzz::Trim(text.substr(1, text.find(u']') - 1)));
      }
    } else if (size_t equals = text.find(u'='); equals != std::u16string_view::npos) {
      if (mentioned.names.size() < kMaxNames) {
        mentioned.names.emplace_back(kx_fuzz::Trim(text.substr(0, equals)));
      }
    }
  }
  return mentioned;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kx_config_text::kMaxConfigFileSize) return 0;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  kx_config_text::ConfigDiagnostics diagnostics("fuzz.ini");
  kx_config_text::ConfigLineReader lines(bytes, diagnostics);
  const kx_config_text::IniFile file = kx_config_text::ParseIniLines(&lines, diagnostics);
  Mentioned mentioned = MentionedNames(bytes);
  for (const std::u16string& group : mentioned.groups) {
    for (const std::u16string& name : mentioned.names) {
      const char16_t* value = file.Find(group, name);
      KX_FUZZ_CHECK(file.Find(kx_fuzz::SwapCase(group), kx_fuzz::SwapCase(name)) == value);
      if (value != nullptr) KX_FUZZ_CHECK(std::u16string_view(value).size() < size + 1);
    }
  }
  return 0;
}
