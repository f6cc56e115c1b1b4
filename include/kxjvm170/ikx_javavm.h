/* IKX_JavaVM: the bridge object that KX_CreateJavaVM hands to a host.
 *
 * This is the one header a host includes, from C++ or from C. It needs only
 * <jni.h>, the C library and the two headers beside it: kx_types.h (HRESULT
 * and its values S_OK, E_FAIL, E_INVALIDARG, E_OUTOFMEMORY, E_NOINTERFACE,
 * SUCCEEDED and FAILED, defined there for hosts outside Windows) and
 * ikx_string.h (IKX_String).
 *
 * Ownership: the host owns the bridge object (reference counted, slots 1 and
 * 2, or the usage count of slots 3 and 4), every IKX_String it receives (one
 * reference, released by the host) and every JNI local reference it receives
 * (deleted through slots 8 to 10). A local reference is valid only on the
 * thread that received it. One bridge object may serve many threads, but not
 * two at the same time, except for AddRef and Release.
 *
 * Slots 0 to 56 are called by position: the C++ class declares them in slot
 * order, and the C view (IKX_JavaVMVtbl) has one member per slot. Methods
 * return HRESULT values: 0 S_OK, 0x80004005 E_FAIL, 0x80070057 E_INVALIDARG,
 * 0x80004002 E_NOINTERFACE. After a failure GetLastErrorText and
 * GetLastErrorCode describe it (code 0, or -1001 for a Java exception met by
 * the call, field and array methods).
 *
 * Process exit: a host may return from main or call exit while its threads
 * are inside bridge calls, and may call the bridge from its global
 * destructors and exit handlers (on Linux these run after the module has
 * let go of its records). From then on no thread is attached to the JVM or
 * detached from it: a thread that has an environment keeps it and its calls
 * keep working, the first call of any other thread fails with E_FAIL
 * ("Java VM initialization error. Cannot proceed!!"), and KX_CreateJavaVM
 * starts no JVM. Once the JVM itself exits (System.exit), no thread gets an
 * environment any more, and a call on a thread that has one may not return
 * before the process ends.
 */
#ifndef KX_IKX_JAVAVM_H_
#define KX_IKX_JAVAVM_H_

#include <jni.h>
#include <stdint.h>

#include "kxjvm170/ikx_string.h"
#include "kxjvm170/kx_types.h"

/* {76C5133D-2502-4A2A-BC55-F03AFEB1B5AF} */
static const KX_IID IID_IKX_JavaVM = {
    0x76C5133Du, 0x2502u, 0x4A2Au, {0xBCu, 0x55u, 0xF0u, 0x3Au, 0xFEu, 0xB1u, 0xB5u, 0xAFu}};

#define KX_JAVA_ERROR_CODE (-1001)

/* ---- IKX_JavaVM, C++ form ---------------------------------------------- */

#if defined(__cplusplus)

#if defined(_WIN32)
using KX_IUnknown = IUnknown;
#else
// Slots 0 to 2, the COM base interface.
struct KX_IUnknown {
  virtual HRESULT QueryInterface(const KX_IID& iid, void** out) = 0;  // 0
  virtual KX_ULONG AddRef() = 0;                                      // 1: new count
  virtual KX_ULONG Release() = 0;                                     // 2: new count

 protected:
  ~KX_IUnknown() = default;
};
#endif

// Instance calls take the class in which the method is looked up, the object
// it runs on, the method name and its JNI signature, then the method's own
// arguments. The out variable is written only when the method was found.
struct IKX_JavaVM : public KX_IUnknown {
  virtual HRESULT AcquireInstance(IKX_JavaVM** out) = 0;              // 3
  virtual HRESULT ReleaseInstance(IKX_JavaVM** variable) = 0;         // 4: sets *variable null
  virtual HRESULT GetLastErrorText(IKX_String** out) = 0;             // 5
  virtual HRESULT GetLastErrorCode(int32_t* out) = 0;                 // 6
  virtual HRESULT CastRef(jobject* out, jobject ref) = 0;             // 7
  virtual HRESULT DeleteLocalRef(jobject ref) = 0;                    // 8
  virtual HRESULT DeleteLocalRef2(jobject ref) = 0;                   // 9
  virtual HRESULT DeleteLocalRef3(jobject ref) = 0;                   // 10
  virtual HRESULT DeleteGlobalRef(jobject ref) = 0;                   // 11
  virtual HRESULT FindClass(jclass* out, const char* name) = 0;       // 12: "a/b/C"
  virtual HRESULT NewGlobalRef(jobject* out, jobject ref) = 0;        // 13
  virtual HRESULT NewString(jstring* out, const char16_t* text) = 0;  // 14
  virtual HRESULT GetStringLength(int32_t* out, jstring text) = 0;    // 15
  // Copies at most *capacity - 1 units and a terminator.
  virtual HRESULT CopyStringChars(char16_t* buffer, int32_t* capacity, jstring text) = 0;  // 16
  virtual HRESULT GetString(IKX_String** out, jstring text) = 0;                           // 17
  // argumentSignature is the parenthesised part only, e.g. "(ILjava/lang/String;)".
  virtual HRESULT NewObject(jobject* out, jclass cls, const char* argument_signature,
                            ...) = 0;                              // 18
  virtual HRESULT NewDefaultObject(jobject* out, jclass cls) = 0;  // 19
  virtual HRESULT CallIntMethod(int32_t* out, jclass cls, jobject obj, const char* name,
                                const char* signature, ...) = 0;  // 20
  virtual HRESULT CallIntMethod2(int32_t* out, jclass cls, jobject obj, const char* name,
                                 const char* signature, ...) = 0;  // 21
  virtual HRESULT CallShortMethod(int16_t* out, jclass cls, jobject obj, const char* name,
                                  const char* signature, ...) = 0;  // 22
  virtual HRESULT CallShortMethod2(int16_t* out, jclass cls, jobject obj, const char* name,
                                   const char* signature, ...) = 0;  // 23
  virtual HRESULT CallFloatMethod(float* out, jclass cls, jobject obj, const char* name,
                                  const char* signature, ...) = 0;  // 24
  virtual HRESULT CallFloatMethod2(float* out, jclass cls, jobject obj, const char* name,
                                   const char* signature, ...) = 0;  // 25
  virtual HRESULT CallDoubleMethod(double* out, jclass cls, jobject obj, const char* name,
                                   const char* signature, ...) = 0;  // 26
  virtual HRESULT CallDoubleMethod2(double* out, jclass cls, jobject obj, const char* name,
                                    const char* signature, ...) = 0;  // 27
  virtual HRESULT CallByteMethod(int8_t* out, jclass cls, jobject obj, const char* name,
                                 const char* signature, ...) = 0;  // 28
  virtual HRESULT CallByteMethod2(int8_t* out, jclass cls, jobject obj, const char* name,
                                  const char* signature, ...) = 0;  // 29
  virtual HRESULT CallVoidMethod(jclass cls, jobject obj, const char* name, const char* signature,
                                 ...) = 0;  // 30
  virtual HRESULT CallVoidMethod2(jclass cls, jobject obj, const char* name, const char* signature,
                                  ...) = 0;  // 31
  virtual HRESULT CallObjectMethod(jobject* out, jclass cls, jobject obj, const char* name,
                                   const char* signature, ...) = 0;  // 32
  virtual HRESULT CallObjectMethod2(jobject* out, jclass cls, jobject obj, const char* name,
                                    const char* signature, ...) = 0;  // 33
  // Boolean results arrive as 0 or 1 in 32 bits.
  virtual HRESULT CallBooleanMethod(int32_t* out, jclass cls, jobject obj, const char* name,
                                    const char* signature, ...) = 0;  // 34
  virtual HRESULT CallBooleanMethod2(int32_t* out, jclass cls, jobject obj, const char* name,
                                     const char* signature, ...) = 0;  // 35
  virtual HRESULT CallLongMethod(int64_t* out, jclass cls, jobject obj, const char* name,
                                 const char* signature, ...) = 0;  // 36
  virtual HRESULT CallLongMethod2(int64_t* out, jclass cls, jobject obj, const char* name,
                                  const char* signature, ...) = 0;  // 37
  virtual HRESULT CallStaticBooleanMethod(int32_t* out, jclass cls, const char* name,
                                          const char* signature, ...) = 0;  // 38
  virtual HRESULT CallStaticObjectMethod(jobject* out, jclass cls, const char* name,
                                         const char* signature, ...) = 0;  // 39
  virtual HRESULT CallStaticVoidMethod(jclass cls, const char* name, const char* signature,
                                       ...) = 0;                                        // 40
  virtual HRESULT GetStaticIntField(int32_t* out, jclass cls, const char* name) = 0;    // 41
  virtual HRESULT GetStaticShortField(int16_t* out, jclass cls, const char* name) = 0;  // 42
  // Every element starts as an empty string.
  virtual HRESULT NewStringArray(jobjectArray* out, int32_t length) = 0;  // 43
  virtual HRESULT SetObjectArrayElement(jobjectArray array, int32_t index,
                                        jobject value) = 0;           // 44
  virtual HRESULT NewByteArray(jbyteArray* out, int32_t length) = 0;  // 45
  // Both copies start at the array's first element; the second argument is
  // not used. A count outside 0..length of the array is refused.
  virtual HRESULT ReadByteArray(jobject array, int32_t unused, int32_t count,
                                void* destination) = 0;  // 46
  virtual HRESULT WriteByteArray(jobject array, int32_t unused, const void* source,
                                 int32_t count) = 0;         // 47
  virtual HRESULT GetJNIEnv(JNIEnv** out) = 0;               // 48
  virtual HRESULT GetJDKLocation(IKX_String** out) = 0;      // 49
  virtual HRESULT GetJREBinLocation(IKX_String** out) = 0;   // 50
  virtual HRESULT GetLogFileName(IKX_String** out) = 0;      // 51
  virtual HRESULT SetLogFileName(const char16_t* name) = 0;  // 52
  virtual HRESULT SetLogging(int32_t enabled) = 0;           // 53
  virtual HRESULT IsJVMCreatedHere(int32_t* out) = 0;        // 54
  virtual HRESULT GetClassPath(IKX_String** out) = 0;        // 55
  virtual HRESULT GetJavaVersion(IKX_String** out) = 0;      // 56

 protected:
  ~IKX_JavaVM() = default;
};

#endif /* __cplusplus */

/* ---- C view ------------------------------------------------------------ *
 *
 * The same objects seen from C: a pointer to a table with one member per slot,
 * each taking the object as its first argument. In C the interface types are
 * IKX_JavaVM and IKX_String themselves; C++ code that wants this view casts
 * to IKX_JavaVM_C and IKX_String_C (kxjvm170/ikx_string.h). */

#if defined(__cplusplus)
struct IKX_JavaVM_C;
#define KX_C_VM struct IKX_JavaVM_C
#define KX_C_STRING struct IKX_String_C
#else
struct IKX_JavaVM;
#define KX_C_VM struct IKX_JavaVM
#define KX_C_STRING struct IKX_String
#endif


typedef struct IKX_JavaVMVtbl {
  HRESULT (*QueryInterface)(KX_C_VM* self, const KX_IID* iid, void** out);
  KX_ULONG (*AddRef)(KX_C_VM* self);
  KX_ULONG (*Release)(KX_C_VM* self);
  HRESULT (*AcquireInstance)(KX_C_VM* self, KX_C_VM** out);
  HRESULT (*ReleaseInstance)(KX_C_VM* self, KX_C_VM** variable);
  HRESULT (*GetLastErrorText)(KX_C_VM* self, KX_C_STRING** out);
  HRESULT (*GetLastErrorCode)(KX_C_VM* self, int32_t* out);
  HRESULT (*CastRef)(KX_C_VM* self, jobject* out, jobject ref);
  HRESULT (*DeleteLocalRef)(KX_C_VM* self, jobject ref);
  HRESULT (*DeleteLocalRef2)(KX_C_VM* self, jobject ref);
  HRESULT (*DeleteLocalRef3)(KX_C_VM* self, jobject ref);
  HRESULT (*DeleteGlobalRef)(KX_C_VM* self, jobject ref);
  HRESULT (*FindClass)(KX_C_VM* self, jclass* out, const char* name);
  HRESULT (*NewGlobalRef)(KX_C_VM* self, jobject* out, jobject ref);
  HRESULT (*NewString)(KX_C_VM* self, jstring* out, const char16_t* text);
  HRESULT (*GetStringLength)(KX_C_VM* self, int32_t* out, jstring text);
  HRESULT (*CopyStringChars)(KX_C_VM* self, char16_t* buffer, int32_t* capacity, jstring text);
  HRESULT (*GetString)(KX_C_VM* self, KX_C_STRING** out, jstring text);
  HRESULT (*NewObject)
  (KX_C_VM* self, jobject* out, jclass cls, const char* argument_signature, ...);
  HRESULT (*NewDefaultObject)(KX_C_VM* self, jobject* out, jclass cls);
  HRESULT (*CallIntMethod)
  (KX_C_VM* self, int32_t* out, jclass cls, jobject obj, const char* name, const char* signature,
   ...);
  HRESULT (*CallIntMethod2)
  (KX_C_VM* self, int32_t* out, jclass cls, jobject obj, const char* name, const char* signature,
   ...);
  HRESULT (*CallShortMethod)
  (KX_C_VM* self, int16_t* out, jclass cls, jobject obj, const char* name, const char* signature,
   ...);
  HRESULT (*CallShortMethod2)
  (KX_C_VM* self, int16_t* out, jclass cls, jobject obj, const char* name, const char* signature,
   ...);
  HRESULT (*CallFloatMethod)
  (KX_C_VM* self, float* out, jclass cls, jobject obj, const char* name, const char* signature,
   ...);
  HRESULT (*CallFloatMethod2)
  (KX_C_VM* self, float* out, jclass cls, jobject obj, const char* name, const char* signature,
   ...);
  HRESULT (*CallDoubleMethod)
  (KX_C_VM* self, double* out, jclass cls, jobject obj, const char* name, const char* signature,
   ...);
  HRESULT (*CallDoubleMethod2)
  (KX_C_VM* self, double* out, jclass cls, jobject obj, const char* name, const char* signature,
   ...);
  HRESULT (*CallByteMethod)
  (KX_C_VM* self, int8_t* out, jclass cls, jobject obj, const char* name, const char* signature,
   ...);
  HRESULT (*CallByteMethod2)
  (KX_C_VM* self, int8_t* out, jclass cls, jobject obj, const char* name, const char* signature,
   ...);
  HRESULT (*CallVoidMethod)
  (KX_C_VM* self, jclass cls, jobject obj, const char* name, const char* signature, ...);
  HRESULT (*CallVoidMethod2)
  (KX_C_VM* self, jclass cls, jobject obj, const char* name, const char* signature, ...);
  HRESULT (*CallObjectMethod)
  (KX_C_VM* self, jobject* out, jclass cls, jobject obj, const char* name, const char* signature,
   ...);
  HRESULT (*CallObjectMethod2)
  (KX_C_VM* self, jobject* out, jclass cls, jobject obj, const char* name, const char* signature,
   ...);
  HRESULT (*CallBooleanMethod)
  (KX_C_VM* self, int32_t* out, jclass cls, jobject obj, const char* name, const char* signature,
   ...);
  HRESULT (*CallBooleanMethod2)
  (KX_C_VM* self, int32_t* out, jclass cls, jobject obj, const char* name, const char* signature,
   ...);
  HRESULT (*CallLongMethod)
  (KX_C_VM* self, int64_t* out, jclass cls, jobject obj, const char* name, const char* signature,
   ...);
  HRESULT (*CallLongMethod2)
  (KX_C_VM* self, int64_t* out, jclass cls, jobject obj, const char* name, const char* signature,
   ...);
  HRESULT (*CallStaticBooleanMethod)
  (KX_C_VM* self, int32_t* out, jclass cls, const char* name, const char* signature, ...);
  HRESULT (*CallStaticObjectMethod)
  (KX_C_VM* self, jobject* out, jclass cls, const char* name, const char* signature, ...);
  HRESULT (*CallStaticVoidMethod)
  (KX_C_VM* self, jclass cls, const char* name, const char* signature, ...);
  HRESULT (*GetStaticIntField)(KX_C_VM* self, int32_t* out, jclass cls, const char* name);
  HRESULT (*GetStaticShortField)(KX_C_VM* self, int16_t* out, jclass cls, const char* name);
  HRESULT (*NewStringArray)(KX_C_VM* self, jobjectArray* out, int32_t length);
  HRESULT (*SetObjectArrayElement)(KX_C_VM* self, jobjectArray array, int32_t index, jobject value);
  HRESULT (*NewByteArray)(KX_C_VM* self, jbyteArray* out, int32_t length);
  HRESULT (*ReadByteArray)
  (KX_C_VM* self, jobject array, int32_t unused, int32_t count, void* destination);
  HRESULT (*WriteByteArray)
  (KX_C_VM* self, jobject array, int32_t unused, const void* source, int32_t count);
  HRESULT (*GetJNIEnv)(KX_C_VM* self, JNIEnv** out);
  HRESULT (*GetJDKLocation)(KX_C_VM* self, KX_C_STRING** out);
  HRESULT (*GetJREBinLocation)(KX_C_VM* self, KX_C_STRING** out);
  HRESULT (*GetLogFileName)(KX_C_VM* self, KX_C_STRING** out);
  HRESULT (*SetLogFileName)(KX_C_VM* self, const char16_t* name);
  HRESULT (*SetLogging)(KX_C_VM* self, int32_t enabled);
  HRESULT (*IsJVMCreatedHere)(KX_C_VM* self, int32_t* out);
  HRESULT (*GetClassPath)(KX_C_VM* self, KX_C_STRING** out);
  HRESULT (*GetJavaVersion)(KX_C_VM* self, KX_C_STRING** out);
} IKX_JavaVMVtbl;

#if defined(__cplusplus)
struct IKX_JavaVM_C {
  const IKX_JavaVMVtbl* lpVtbl;
};
#else
typedef struct IKX_JavaVM {
  const IKX_JavaVMVtbl* lpVtbl;
} IKX_JavaVM;
#endif

#undef KX_C_VM
#undef KX_C_STRING

/* ---- Exports of the module --------------------------------------------- */

#if defined(__cplusplus)
extern "C" {
#endif

/* KX_CreateJavaVM's success when the caller's class path was not used. */
#define KX_CLASS_PATH_NOT_USED ((HRESULT)8)

/* A new bridge object with one reference in *out; S_OK,
 * KX_CLASS_PATH_NOT_USED (8), or a failure.
 * classPath (may be null) is the host's own class path for the JVM that this
 * call may create. 8 says that it was not used: the module had created the
 * JVM in another call (an earlier one, or one that raced this one and won);
 * a call without a class path, and a call in a JVM that the module joined,
 * get S_OK. */
HRESULT KX_CreateJavaVM(IKX_JavaVM** out, const char16_t* class_path);
HRESULT DllRegisterServer(void);
HRESULT DllUnregisterServer(void);
void KX_SetJavaVMDebugMode(unsigned char mode);

#if defined(__cplusplus)
}
#endif

#endif /* KX_IKX_JAVAVM_H_ */
