// Critical sections and thread ids are kernel32's own on Windows (os/sync.h
// declares nothing there); this unit only checks the types callers rely on.
#include "os/sync.h"

#include <type_traits>

static_assert(sizeof(DWORD) == 4, "thread ids are 32-bit");
static_assert(std::is_same<decltype(&GetCurrentThreadId), DWORD(WINAPI*)()>::value,
              "GetCurrentThreadId is kernel32's");
