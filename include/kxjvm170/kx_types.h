/* Base types of the module's COM-style interfaces: HRESULT and its common
 * values, reference counts and interface ids.
 *
 * On Windows they come from the system's own headers. Elsewhere they are
 * defined here with the same widths and values, so that a host on Linux needs
 * nothing else; each value is defined only when no other header already did.
 * Includable from C and C++. */
#ifndef KX_KX_TYPES_H_
#define KX_KX_TYPES_H_

#include <stdint.h>

#if defined(_WIN32)
#include <unknwn.h>
typedef IID KX_IID;
typedef ULONG KX_ULONG; /* reference counts: 32 bits */
#else
/* The interface id is a 16-byte record of its own name, so that this header
 * can meet any other COM compatibility declarations in one translation
 * unit. */
typedef int32_t HRESULT;
typedef uint32_t KX_ULONG; /* reference counts: 32 bits */
typedef struct KX_IID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
} KX_IID;

#ifndef S_OK
#define S_OK ((HRESULT)0)
#endif
#ifndef E_FAIL
#define E_FAIL ((HRESULT)0x80004005u)
#endif
#ifndef E_INVALIDARG
#define E_INVALIDARG ((HRESULT)0x80070057u)
#endif
#ifndef E_OUTOFMEMORY
#define E_OUTOFMEMORY ((HRESULT)0x8007000Eu)
#endif
#ifndef E_NOINTERFACE
#define E_NOINTERFACE ((HRESULT)0x80004002u)
#endif
#ifndef SUCCEEDED
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#endif
#ifndef FAILED
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#endif
#endif /* _WIN32 */

/* {00000000-0000-0000-C000-000000000046} */
static const KX_IID KX_IID_IUnknown = {
    0x00000000u, 0x0000u, 0x0000u, {0xC0u, 0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x46u}};

#endif /* KX_KX_TYPES_H_ */
