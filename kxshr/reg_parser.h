// Reading .reg files, the text format the Windows registry editor exports:
//
//   Windows Registry Editor Version 5.00      (or REGEDIT4)
//   ; comment
//   [HKEY_LOCAL_MACHINE\Software\Vendor]
//   "Name"="text with \\ and \" escaped"
//   @="the key's default value"
//   "Flags"=dword:00000001
//   "Blob"=hex:01,02,\   (a trailing backslash continues a hex value
//     03,04               on the next line)
//
// Sections of another root than the file's own, the deletion forms [-key]
// and "Name"=-, and every line that cannot be read are reported and skipped;
// values under a rejected section are skipped without further messages.
// Key paths are "\"-separated; empty pieces are skipped. dword: and hex(n):
// values are kept as present but not strings, except hex(1), which is a
// string stored as UTF-16LE bytes.
#pragma once

#include "config_text/config_file.h"
#include "kxshr/hive.h"

namespace kx_shr {

// root_name: "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER", the root that the
// file's sections must name. Throws what the builder throws.
void ParseRegLines(kx_config_text::ConfigLineReader* lines, const char16_t* root_name,
                   const kx_config_text::ConfigDiagnostics& diagnostics, RegHiveBuilder* hive);

}  // namespace kx_shr
