// Result codes of the shared library beyond the ones os/types.h names, and
// the guard that keeps exceptions from leaving an export.
#pragma once

#include <exception>

#include "os/types.h"

namespace kx_shr {

constexpr HRESULT kNotImplemented = static_cast<HRESULT>(0x80004001u);  // E_NOTIMPL
constexpr HRESULT kNullPointer = static_cast<HRESULT>(0x80004003u);     // E_POINTER
constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80070002u);        // ERROR_FILE_NOT_FOUND
constexpr HRESULT kNotAString = static_cast<HRESULT>(0x8007000Du);      // ERROR_INVALID_DATA
constexpr HRESULT kNoMoreItems = static_cast<HRESULT>(0x80070103u);     // ERROR_NO_MORE_ITEMS

// IUnknown's id: the one interface every object of the library answers.
constexpr GUID kUnknownId = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Runs body, which returns an HRESULT; the only exceptions it can raise come
// from allocation, so any of them is E_OUTOFMEMORY.
template <typename Body>
HRESULT Guarded(Body body) {
  try {
    return body();
  } catch (const std::exception&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace kx_shr
