// The probe host on Windows: the module's parts are linked in, so DllMain's
// process attach is called here, as the loader would call it for the DLL.
// Message boxes, the JVM's console output and its exit are printed as
// "box=caption|text" lines (line feeds as "\n").
#include <string>

#include "config/jvm_config_info.h"
#include "os/dll_entry.h"
#include "os/library.h"
#include "os/windows/message_box_hook.h"
#include "tests/config/config_probe.h"
#include "tests/support/probe_output.h"
#include "tests/support/test_support.h"

namespace config_probe {
namespace {

int PrintBox(HWND, const char16_t* text, const char16_t* caption, UINT) {
  std::string line = kx_test::ToUtf8(caption) + "|";
  for (char c : kx_test::ToUtf8(text)) {
    if (c == '\n') {
      line += "\\n";
    } else {
      line.push_back(c);
    }
  }
  kx_test::PrintValue("box", line);
  return IDOK;
}

}  // namespace

CKX_JVMConfigInfo* StartHost() {
  DllMain(GetModuleHandleW(static_cast<const char16_t*>(nullptr)), DLL_PROCESS_ATTACH, nullptr);
  OsSetMessageBoxHook(&PrintBox);
  CKX_JVMConfigInfo& config = ConfigInfo();
  config.VfprintfHook = reinterpret_cast<void*>(&PrintBox);
  config.ExitHook = reinterpret_cast<void*>(&kx_test::PrintValue);
  config.AbortHook = reinterpret_cast<void*>(&kx_test::PrintValue);
  return &config;
}

}  // namespace config_probe
