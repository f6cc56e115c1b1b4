// String table and message boxes (see os/ui.h).
#include "os/ui.h"

#include <unistd.h>

#include <cerrno>

#include "os/posix/text.h"

namespace {

// Plain pointers, zero before any registration (constant initialisation).
const OsStringResource* g_table = nullptr;
size_t g_count = 0;

}  // namespace

void OsRegisterStringTable(const OsStringResource* table, size_t count) {
  g_table = table;
  g_count = table == nullptr ? 0 : count;
}

int LoadStringW(HINSTANCE /*instance*/, UINT id, char16_t* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) return 0;
  const char16_t* text = nullptr;
  for (size_t i = 0; i < g_count; ++i) {
    if (g_table[i].id == id) {
      text = g_table[i].text;
      break;
    }
  }
  int stored = 0;
  if (text != nullptr) {
    while (stored < capacity - 1 && text[stored] != 0) {
      buffer[stored] = text[stored];
      ++stored;
    }
  }
  buffer[stored] = 0;
  return stored;
}

int MessageBoxW(HWND /*owner*/, const char16_t* text, const char16_t* caption, UINT /*type*/) {
  kx_os::Text line = kx_os::ToUtf8(caption);
  line.Append(": ").Append(kx_os::ToUtf8(text)).Append('\n');
  // One write, so that lines of several threads do not interleave.
  const char* data = line.c_str();
  size_t left = line.size();
  while (left > 0) {
    ssize_t written = write(STDERR_FILENO, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      break;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  return IDOK_RESULT;
}
