// CKX_JVMConfigInfo: the one process-wide object that decides where Java
// lives and what the JVM is started with.
//
// Results are booleans (true = done); strings are handed out through
// IKX_String** with one reference that the caller releases (pass
// CKX_StringRef::ReleaseForOutput()). On false nothing is handed out unless an
// operation says otherwise.
#pragma once

#include <jni.h>

#include <atomic>
#include <cstdint>

#include "config/profile.h"
#include "os/sync.h"
#include "os/types.h"
#include "platform/kxshr.h"

// This module's own file name, filled by the constructor.
extern char16_t OwnModuleName[32];

class CKX_JVMConfigInfo {
 public:
  // A start problem's text: a message and a path.
  static constexpr size_t kStartProblemCapacity = 512 + kx_profile::kPathCapacity;

  CKX_JVMConfigInfo();
  virtual ~CKX_JVMConfigInfo();
  CKX_JVMConfigInfo(const CKX_JVMConfigInfo&) = delete;
  CKX_JVMConfigInfo& operator=(const CKX_JVMConfigInfo&) = delete;

  // Host detection, once per process under ConfigLock. False only when the
  // executable's path is unreadable or too long; the next call tries again.
  virtual bool LoadHostInfo();

  // A new string with the log file path ("vm.out" when none is set). Any
  // thread; never sees a released string.
  void GetLogFileName(IKX_String** out);
  // Takes over the caller's reference; null empties the field.
  void SetLogFileName(IKX_String* name);

  // Java runtime discovery: puts the runtime's directory in front of PATH.
  bool LocateJavaRuntime();
  bool PrependProductJavaPath();
  // True with a new string when the variable is set and non-empty.
  bool ReadEnvironmentVariable(const char16_t* name, IKX_String** out);

  // Class path assembly.
  bool BuildSystemClassPath(IKX_String** out);
  bool BuildClassPath(IKX_String** out);

  // JVM option assembly. On true the array (count entries) and every
  // optionString are SharedAlloc blocks owned by the caller; on false *options
  // stays null and *count 0.
  bool BuildJavaVMOptions(JavaVMOption** options, int32_t* count, const char16_t* host_class_path);
  // The existing deployment jars of the loaded runtime, or null when there
  // are none (no option then); false only when no text could be made.
  bool BuildBootClassPathOption(IKX_String** out);
  // An array of count SharedAlloc'd "-Dname=value" texts (null when 0).
  bool ReadJVMProperties(char16_t*** properties, int32_t* count);

  // Registry reader.
  bool OpenProductKey(uintptr_t root, uint32_t access, IKX_RegKey** out);
  // Always hands out a string (possibly empty).
  bool ReadValueList(uintptr_t root, const char16_t* subkey_path, uint32_t access, IKX_String** out,
                     bool quiet);
  bool ReadUserClassPath(IKX_String** out);
  bool GetJDKLocation(IKX_String** out);
  bool GetJREBinLocation(IKX_String** out);
  // True with both keys open (the caller releases both).
  bool OpenConfigKey(const char16_t* leaf, bool probe_count, IKX_RegKey** parent,
                     IKX_RegKey** subkey);

  // Tells the user that JNI_CreateJavaVM returned the negative result (or
  // threw, when threw is set) and where the JVM's own report went, as the
  // other start problems are told (see ReportStartProblem).
  void ReportJvmStartFailure(int result, bool threw);

  // Host flags, fixed once LoadHostInfo has succeeded.
  uint8_t DevelopmentHost = 0;
  uint8_t CorvennaFamily = 1;
  std::atomic<uint8_t> HostInfoLoaded{0};
  // Set under BootstrapLock once PATH was replaced; read by the bridge's
  // location queries on any thread.
  std::atomic<uint8_t> PathEdited{0};
  uint8_t JavaHost = 0;

  // Stored by every KX_CreateJavaVM before the bootstrap.
  void* VfprintfHook = nullptr;
  void* ExitHook = nullptr;
  void* AbortHook = nullptr;

  // Written by every OpenProductKey; read and written under the object's own
  // lock (any thread may open the product key through the bridge).
  char16_t ProductKeyPath[50] = {};
  char16_t ServiceTitle[30] = {};
  // Written by KX_SetJavaVMDebugMode from any thread; gates the JVM log.
  std::atomic<uint8_t> DebugMode{1};

 private:
  // The status of opening the product key (E_OUTOFMEMORY apart from a
  // missing key); the key is open only for 0.
  HRESULT OpenProductKeyStatus(uintptr_t root, uint32_t access, IKX_RegKey** out);
  // *out_of_memory (when given) tells a value that could not be read from one
  // that is missing.
  bool GetLocation(const char16_t* value_name, IKX_String** cache, IKX_String** out,
                   bool* out_of_memory = nullptr);
  void CopyProductKeyPath(char16_t* buffer, size_t capacity);
  // Tells the user why a JVM start cannot go on, as configuration errors are
  // told: the string resource id formatted with the arguments (texts for %s,
  // int for %d), shown by MessageBoxW with ServiceTitle as caption (on
  // Windows to development hosts only, kStartProblemsForEveryHost). A text
  // equal to the last one told is not told again, so that a host retrying a
  // broken start is not flooded. Any thread; no lock is held while it shows.
  void ReportStartProblem(UINT id, ...);
  // The same for the JVM configuration key leaf ("KXJVMprops" or
  // "KXJVMconfig") of the product key: the text's arguments are the product
  // key path, the key's path below it, then detail and more (either may be
  // left out as null).
  void ReportConfigKeyProblem(UINT id, const char16_t* leaf, const char16_t* detail = nullptr,
                              const char16_t* more = nullptr);

  // Guards the three strings and ProductKeyPath, so that no reader sees a
  // string that another thread released. Recursive; taken innermost (nothing
  // that takes another module lock runs under it). Never deleted: JVM threads
  // may still log while the process exits.
  CRITICAL_SECTION FieldLock;
  IKX_String* JDKLocationCache = nullptr;
  IKX_String* JREBinLocationCache = nullptr;
  IKX_String* LogFileName = nullptr;
  // The last text of ReportStartProblem; under FieldLock.
  char16_t LastStartProblem[kStartProblemCapacity] = {};
};

// The one configuration object; lives from static initialisation (after
// BootstrapLock, before ConfigLock) to the end of the process: it is never
// destroyed, so that calls that come after DllMain's process detach still
// find it.
CKX_JVMConfigInfo& ConfigInfo();
