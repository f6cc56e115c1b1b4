// Standard output and error as handles (see os/console.h).
#include "os/console.h"

#include "os/types.h"

namespace {

HANDLE StandardHandle(int stream) {
  if (stream == 1) return GetStdHandle(STD_OUTPUT_HANDLE);
  if (stream == 2) return GetStdHandle(STD_ERROR_HANDLE);
  return nullptr;
}

}  // namespace

bool OsStandardStreamOpen(int stream) {
  HANDLE handle = StandardHandle(stream);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

bool OsWriteStandardStream(int stream, const char* data, size_t size) {
  HANDLE handle = StandardHandle(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  while (size > 0) {
    DWORD chunk = size > 0x10000000u ? 0x10000000u : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(handle, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}
