// The error record that failures hand to their callers and the bridge keeps
// as its last error.
#pragma once

#include <cstdint>

struct KX_ErrorInfo {
  char16_t Text[512];  // at most 511 characters; Text[511] is always 0
  int32_t Code;        // 0, or -1001 for the call, field and array methods
};

constexpr int32_t KX_ERROR_CODE_JAVA = -1001;

// A new record from SharedAlloc with at most 511 characters of text (the rest
// zero-filled) and the code; null when the block cannot be had. The receiver
// frees it with SharedFree.
KX_ErrorInfo* MakeErrorInfo(const char16_t* text, int32_t code);
