// The library's IKX_String: immutable UTF-16 text and an atomic reference
// count in one SharedAlloc block, so that the live-block count covers every
// string that was not released.
#pragma once

#include <string_view>

#include "platform/kxshr.h"

namespace kx_shr {

// A new string holding first followed by second, with one reference owned by
// the caller. On failure stores null and returns E_OUTOFMEMORY.
HRESULT NewString(std::u16string_view first, std::u16string_view second, IKX_String** out);
inline HRESULT NewString(std::u16string_view text, IKX_String** out) {
  return NewString(text, {}, out);
}

// The text of a string handed in by a caller; empty for a null string.
std::u16string_view TextOf(IKX_String* string);

}  // namespace kx_shr
