// Narrow copies of wide text: UTF-8 on Linux, where the JVM and the file
// system expect it.
#include "os/utf.h"
#include "platform/kxshr.h"

extern "C" KXSHR_API char* ToNarrowString(const char16_t* text, int /*reserved*/) {
  if (text == nullptr) return nullptr;
  size_t needed = OsUtf16ToUtf8(text, nullptr, 0) + 1;
  auto* narrow = static_cast<char*>(SharedAlloc(needed));
  if (narrow != nullptr) OsUtf16ToUtf8(text, narrow, needed);
  return narrow;
}
