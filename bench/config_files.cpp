/*
 * Generates registry and settings text of a chosen size or value count in memory and writes it
 * into a private directory. The generators are pure string builders; WriteConfigFile alone touches
 * the disk, and it creates the directory through ConfigDirectory on first use. That first use also
 * sets the environment variables, so it must precede any configuration read that should see these
 * files.
 */
#include "bench/config_files.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kx_bench {
namespace {

struct Directory {
  std::string path;
  Directory() {
    char pattern[] = "/tmp/kxconfigbench.XXXXXX";
    // mkdtemp replaces the X characters in pattern itself, so pattern holds the real name
    // afterwards.
    if (mkdtemp(pattern) == nullptr) std::abort();
    path = pattern;
    std::filesystem::create_directories(path + "/data");
    setenv("KX170_CONFIG_DIR", path.c_str(), 1);
    setenv("XDG_DATA_HOME", (path + "/data").c_str(), 1);
    unsetenv("CLASSPATH");
  }
  ~Directory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

constexpr char kHeader[] = "Windows Registry Editor Version 5.00\n\n";
const std::string kProduct = "HKEY_LOCAL_MACHINE\\Software\\Vorlane\\Corvenna\\17.0";

std::string Hex2(unsigned value) {
  // Two digits and the terminator; the mask keeps larger seeds within them, so 300 (0x12c) gives
  // 2c.
  char text[3];
  std::snprintf(text, sizeof text, "%02x", value & 0xFF);
  return text;
}

// 48 bytes as the registry editor writes them: 25 bytes on the first line,
// then continuation lines indented by two spaces.
std::string HexValue(unsigned seed) {
  std::string out = "\"Blob\"=hex:";
  for (unsigned i = 0; i < 48; ++i) {
    out += Hex2(seed + i);
    if (i + 1 < 48) out += ',';
    // The breaks follow bytes 25 and 46, so the lines carry 25, 21 and 2 bytes. The comma is
    // already written, and the backslash marks the continuation.
    if (i == 24 || i == 45) out += "\\\n  ";
  }
  return out + "\n";
}

// A vendor holds 20 products of 50 items each, so neighbouring keys share their parents: i = 1234
// gives Vendor1, Product4, Item1234.
std::string ExportKey(unsigned i) {
  std::string vendor = "Vendor" + std::to_string(i / 1000);
  std::string product = "Product" + std::to_string(i / 50 % 20);
  std::string item = "Item" + std::to_string(i);
  std::string out =
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\" + vendor + "\\" + product + "\\Components\\" + item + "]\n";
  out += "@=\"Component " + std::to_string(i) + "\"\n";
  out += "\"InstallPath\"=\"C:\\\\Program Files\\\\" + vendor + "\\\\" + product + "\\\\bin\"\n";
  out += "\"Version\"=\"17.0." + std::to_string(i) + "\"\n";
  // Seven fixed zeros and one digit make the eight digits of a dword.
  out += "\"Enabled\"=dword:0000000" + std::to_string(i % 2) + "\n";
  out += HexValue(i);
  out += "\"Expand\"=hex(2):25,00,50,00,41,00,54,00,48,00,25,00,00,00\n\n";
  return out;
}

std::string DeepChain(unsigned i) {
  std::string out = "[HKEY_LOCAL_MACHINE\\n" + std::to_string(i);
  // The numbered first name is level one and the loop adds 499 more. That number differs for each
  // i, so chains share nothing below the hive.
  for (int depth = 1; depth < 500; ++depth) out += "\\a";
  return out + "]\n";
}

std::string ToUtf16LeCrlf(const std::string& text) {
  std::string out = "\xFF\xFE";
  out.reserve(text.size() * 2 + 2);
  for (char c : text) {
    // The explicit length is needed because the text contains a zero byte. Padding each char with
    // zero is valid UTF-16LE only for ASCII input.
    if (c == '\n') out.append("\r\0", 2);
    out += c;
    out += '\0';
  }
  return out;
}

// Appends whole pieces until the size is reached, so the result can exceed bytes by part of one
// piece. The extra 4096 reserved leaves room for that last piece.
template <typename Piece>
std::string Fill(size_t bytes, Piece piece) {
  std::string out = kHeader;
  out.reserve(bytes + 4096);
  for (unsigned i = 0; out.size() < bytes; ++i) out += piece(i);
  return out;
}

}  // namespace

const std::string& ConfigDirectory() {
  static Directory directory;
  return directory.path;
}

void WriteConfigFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(ConfigDirectory() + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing before the test brings out errors that buffered writes would otherwise hide until the
  // file closes.
  if (!out.flush()) {
    std::fprintf(stderr, "cannot write %s\n", name.c_str());
    std::abort();
  }
}

// For utf16 the source text is cut to 47.5% of the size: 1,000,000 asks for 475,000 characters,
// which double to 950,000 bytes before the added carriage returns.
std::string RegistryOfShape(const std::string& shape, size_t bytes) {
  if (shape == "export") return Fill(bytes, ExportKey);
  // The CRLF line ends and the byte-order mark make it about twice the size
  // of its UTF-8 text.
  if (shape == "utf16") return ToUtf16LeCrlf(Fill(bytes / 2 - bytes / 40, ExportKey));
  if (shape == "deep") return Fill(bytes, DeepChain);
  if (shape == "values") {
    std::string out = std::string(kHeader) + "[HKEY_LOCAL_MACHINE\\Software\\Values]\n";
    for (unsigned i = 0; out.size() < bytes; ++i) {
      out += "\"v" + std::to_string(i) + "\"=\"x" + std::to_string(i) + "\"\n";
    }
    return out;
  }
  if (shape == "tiny") {
    return Fill(bytes, [](unsigned i) {
      return "[HKEY_LOCAL_MACHINE\\" + std::to_string(i) + "]\n\"a\"=\"\"\n\"b\"=\"\"\n";
    });
  }
  std::fprintf(stderr, "unknown registry shape %s\n", shape.c_str());
  std::abort();
}

// Count is written as a string and matches the indexes that follow: 2 gives entries "0" and "1".
// KXJVMprops has no Count, since its value names are the property names themselves.
std::string RegistryWithLists(int count) {
  std::string out = kHeader;
  out += "[" + kProduct + "\\Java]\n\"JDKLocation\"=\"/usr/lib/jvm/bench\"\n\n";
  out += "[" + kProduct + "\\Java\\KXRTConfig\\KXJVMconfig]\n\"Count\"=\"" + std::to_string(count) +
         "\"\n";
  for (int i = 0; i < count; ++i) {
    out += "\"" + std::to_string(i) + "\"=\"-Dbench.option." + std::to_string(i) + "=1\"\n";
  }
  out += "\n[" + kProduct + "\\Java\\KXRTConfig\\KXJVMprops]\n";
  for (int i = 0; i < count; ++i) {
    out += "\"bench.property." + std::to_string(i) + "\"=\"value" + std::to_string(i) + "\"\n";
  }
  out += "\n[" + kProduct + "\\Java\\KXIDEConfig\\KXSysclasspath]\n\"Count\"=\"" +
         std::to_string(count) + "\"\n";
  for (int i = 0; i < count; ++i) {
    out +=
        "\"" + std::to_string(i) + "\"=\"/opt/bench/lib/library-" + std::to_string(i) + ".jar\"\n";
  }
  return out;
}

std::string LargeSettings(size_t bytes) {
  std::string out;
  out.reserve(bytes + 4096);
  // Groups are added whole, 100 settings at a time, with values numbered across groups: Setting5
  // of Group2 is "value 205".
  for (unsigned group = 0; out.size() < bytes; ++group) {
    out += "[Group" + std::to_string(group) + "]\n";
    for (int i = 0; i < 100; ++i) {
      out += "Setting" + std::to_string(i) + "=value " + std::to_string(group * 100 + i) + "\n";
    }
  }
  // Appended after the size is reached, so even a size of 0 yields the KX group.
  return out + "[KX]\nSuppressJvmDetach=0\nUseJvmWebConfig=0\n";
}

}  // namespace kx_bench
