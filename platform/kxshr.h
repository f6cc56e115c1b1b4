// What the module imports from the shared runtime library kxshr170.
//
// Linux: libkxshr170.so, by name. Windows: kxshr170.dll, by the ordinals given
// beside each function. Memory handed out by the library (blocks, narrow
// copies, strings, keys) goes back to the library: SharedFree for blocks,
// Release for objects.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kxjvm170/ikx_string.h"
#include "os/export.h"
#include "os/types.h"

#if defined(KXSHR_BUILDING)
#define KXSHR_API KX_API_EXPORT
#else
#define KXSHR_API KX_API_IMPORT
#endif

// A registry key, opened read-only.
struct IKX_RegKey {
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;  // 0
  virtual KX_ULONG AddRef() = 0;                                // 1
  virtual KX_ULONG Release() = 0;                               // 2
  virtual HRESULT Reserved3() = 0;                              // 3
  // "\"-separated path below this key; access is a KEY_* mask.
  virtual HRESULT OpenSubKey(IKX_String* path, uint32_t access, IKX_RegKey** out) = 0;  // 4
  virtual HRESULT Reserved5() = 0;                              // 5
  virtual HRESULT Reserved6() = 0;                              // 6
  // The index-th value of the key (name and data); negative past the last.
  virtual HRESULT EnumValue(int32_t index, IKX_String** name, IKX_String** data) = 0;  // 7
  virtual HRESULT Reserved8() = 0;                              // 8
  virtual HRESULT Reserved9() = 0;                              // 9
  virtual HRESULT Reserved10() = 0;                             // 10
  virtual HRESULT Reserved11() = 0;                             // 11
  // 0 when the value exists and is a string; negative otherwise.
  virtual HRESULT QueryStringValue(IKX_String* name, IKX_String** data) = 0;  // 12

 protected:
  ~IKX_RegKey() = default;
};

// One record of a built-in default registry table. The table is an interface
// format: 36-byte records, packed on 4-byte boundaries.
enum KX_RegDefaultKind : int32_t {
  KX_REG_KEY_BEGIN = 0,  // a key starts; name is its name
  KX_REG_VALUE = 1,      // a string value of the current key
  KX_REG_KEY_END = 2,    // the most recently started key ends
  KX_REG_TABLE_END = 3,  // end of table
};

#pragma pack(push, 4)
struct KX_RegDefaultEntry {
  int32_t kind;
  const char16_t* name;
  const char16_t* value;
  uint8_t reserved[16];
};
#pragma pack(pop)

static_assert(sizeof(KX_RegDefaultEntry) == 36, "KX_RegDefaultEntry is a 36-byte record");
static_assert(offsetof(KX_RegDefaultEntry, kind) == 0, "kind at offset 0");
static_assert(offsetof(KX_RegDefaultEntry, name) == 4, "name at offset 4");
static_assert(offsetof(KX_RegDefaultEntry, value) == 12, "value at offset 12");
static_assert(offsetof(KX_RegDefaultEntry, reserved) == 20, "reserved at offset 20");

// Requests of the diagnostic export.
enum KX_SharedDiagnosticRequest : int32_t {
  KX_DIAG_LIVE_BLOCKS = 0,      // result: blocks from SharedAlloc not yet freed
  KX_DIAG_FAIL_ALLOCATION = 1,  // argument n > 0: the n-th SharedAlloc from now fails; 0: none
  KX_DIAG_FAIL_PENDING = 2,     // result: allocations still to go before the failure (0: none set,
                                // or it has happened)
};

extern "C" {
KXSHR_API void* SharedAlloc(size_t size);                                  // 961
KXSHR_API void SharedFree(void* block);                                    // 964
KXSHR_API HRESULT CreateString(const char16_t* text, IKX_String** out);    // 472
// UTF-8 on Linux, the ANSI code page on Windows; free with SharedFree.
KXSHR_API char* ToNarrowString(const char16_t* text, int reserved);        // 918
// Non-zero on success; the directory part without a trailing separator.
KXSHR_API int GetPathDirectory(const char16_t* path, char16_t* buffer, int capacity);  // 101
KXSHR_API int GetPathFileName(const char16_t* path, char16_t* buffer, int capacity);   // 103
// Count of characters stored (the setting, else the fallback), cut to capacity - 1.
KXSHR_API int ReadProductSetting(const char16_t* group, const char16_t* name,
                                 const char16_t* fallback, char16_t* buffer, int capacity);  // 162
KXSHR_API HRESULT OpenDefaultRegistry(const KX_RegDefaultEntry* table, IKX_RegKey** out);   // 521
// 0 on success.
KXSHR_API HRESULT OpenRegistryKey(uintptr_t root, IKX_String* path, uint32_t access,
                                  IKX_RegKey** out);                       // 522
// Non-zero on success; the folder path without a trailing separator.
KXSHR_API int GetSpecialFolder(int folder, char16_t* buffer, int capacity, int unused,
                               int create);                                // 1157
KXSHR_API int SuppressJvmDetach(void);                                     // 1004
KXSHR_API int UseJvmWebConfig(void);                                       // 1086

// Diagnostics for tests: not imported by the module.
KXSHR_API int64_t SharedDiagnostic(int32_t request, int64_t argument);
}

constexpr int KX_FOLDER_LOCAL_APPDATA = 28;
