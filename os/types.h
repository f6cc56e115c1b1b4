// Win32 base types and constants, as the module's code uses them.
//
// On Windows they come from <windows.h>; elsewhere they are defined here with
// the same widths. Wide text is char16_t (UTF-16) on every platform.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else

// HRESULT, its values and the interface id record are the public header's.
#include "kxjvm170/kx_types.h"

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using UINT = unsigned int;
using LPVOID = void*;

struct OsModule;  // opaque: a loaded library
using HMODULE = OsModule*;
using HINSTANCE = HMODULE;
using HWND = void*;
using FARPROC = void (*)();

using GUID = KX_IID;
using IID = GUID;
using REFIID = const IID&;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10u;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80u;

constexpr UINT MB_OK = 0x0u;
constexpr UINT MB_ICONERROR = 0x10u;

constexpr HRESULT S_FALSE = 1;

constexpr DWORD KEY_READ = 0x20019u;

#endif  // _WIN32

// Predefined registry roots, as the 64-bit values the shared library takes.
constexpr uintptr_t KX_HKEY_CURRENT_USER = 0x80000001u;
constexpr uintptr_t KX_HKEY_LOCAL_MACHINE = 0x80000002u;

// Interface ids compare by their 16 bytes.
bool IsEqualGuid(const GUID& a, const GUID& b);
