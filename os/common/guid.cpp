// Interface ids (see os/types.h).
#include <cstring>

#include "os/types.h"

// Compares two interface ids byte by byte across their 16 bytes.
bool IsEqualGuid(const GUID& a, const GUID& b) {
  static_assert(sizeof(GUID) == 16, "a GUID is 16 bytes");
  return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
