// Narrow copies of wide text in the ANSI code page, which the JVM's
// invocation interface and the C runtime of Windows read. A character that
// the code page lacks becomes the code page's default character.
#include "os/types.h"
#include "platform/kxshr.h"

extern "C" KXSHR_API char* ToNarrowString(const char16_t* text, int /*reserved*/) {
  if (text == nullptr) return nullptr;
  const auto* wide = reinterpret_cast<const wchar_t*>(text);
  int needed = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return nullptr;
  auto* narrow = static_cast<char*>(SharedAlloc(static_cast<size_t>(needed)));
  if (narrow == nullptr) return nullptr;
  if (WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, needed, nullptr, nullptr) != needed) {
    SharedFree(narrow);
    return nullptr;
  }
  return narrow;
}
