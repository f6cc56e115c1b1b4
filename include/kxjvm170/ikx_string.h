/* IKX_String: the shared runtime library's reference-counted, immutable wide
 * (UTF-16) string, as the module hands it to hosts and as the shared library
 * implements it. This is its one declaration.
 *
 * A string handed out by a creating call carries one reference, owned by the
 * receiver, who releases it. Slots used by hosts: 2 Release, 5 GetText (valid
 * while a reference is held), 6 GetLength (counts the terminator). Slots not
 * named here are reserved. Includable from C (through IKX_StringVtbl) and
 * C++. */
#ifndef KX_IKX_STRING_H_
#define KX_IKX_STRING_H_

#include <stdint.h>

#include "kxjvm170/kx_types.h"

#if !defined(__cplusplus)
#include <uchar.h> /* char16_t */
#endif

#if defined(__cplusplus)
struct IKX_String {
  virtual HRESULT QueryInterface(const KX_IID& iid, void** out) = 0;  // 0
  virtual KX_ULONG AddRef() = 0;                                      // 1: new count
  virtual KX_ULONG Release() = 0;                                     // 2: new count; frees at 0
  virtual HRESULT Reserved3() = 0;                                    // 3
  virtual HRESULT Reserved4() = 0;                                    // 4
  virtual HRESULT GetText(const char16_t** out) = 0;                  // 5
  virtual HRESULT GetLength(int32_t* out) = 0;                        // 6: counts the terminator
  virtual HRESULT Reserved7() = 0;                                    // 7
  virtual HRESULT Reserved8() = 0;                                    // 8
  virtual HRESULT Concat(IKX_String* other, IKX_String** out) = 0;    // 9: null other = empty text

 protected:
  ~IKX_String() = default;
};

struct IKX_String_C;
#define KX_C_STRING struct IKX_String_C
#else
struct IKX_String;
#define KX_C_STRING struct IKX_String
#endif

/* The C view: one member per slot, each taking the string as its first
 * argument. C++ code that wants this view casts to IKX_String_C. */
typedef struct IKX_StringVtbl {
  HRESULT (*QueryInterface)(KX_C_STRING* self, const KX_IID* iid, void** out);
  KX_ULONG (*AddRef)(KX_C_STRING* self);
  KX_ULONG (*Release)(KX_C_STRING* self);
  void* Reserved3;
  void* Reserved4;
  HRESULT (*GetText)(KX_C_STRING* self, const char16_t** out);
  HRESULT (*GetLength)(KX_C_STRING* self, int32_t* out);
  void* Reserved7;
  void* Reserved8;
  HRESULT (*Concat)(KX_C_STRING* self, KX_C_STRING* other, KX_C_STRING** out);
} IKX_StringVtbl;

#if defined(__cplusplus)
struct IKX_String_C {
  const IKX_StringVtbl* lpVtbl;
};
#else
typedef struct IKX_String {
  const IKX_StringVtbl* lpVtbl;
} IKX_String;
#endif

#undef KX_C_STRING

#endif /* KX_IKX_STRING_H_ */
