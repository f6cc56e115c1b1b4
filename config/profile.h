// The literals that name files, directories and separators: the only place
// where the Windows module and its Linux build differ in text. Registry paths
// are not here: "\" is the registry's own separator on every platform.
#pragma once

#include <limits.h>

#include <cstddef>

namespace kx_profile {

#ifdef _WIN32
constexpr const char16_t* kOwnModuleName = u"kxjvm170.dll";
constexpr const char16_t* kRuntimeLibraryName = u"kxrth170.dll";
constexpr const char* kJvmLibraryName = "jvm.dll";
constexpr const char* kJvmFallbackPrefix = "client\\";
constexpr const char16_t* kJvmProbeFile = u"JVM.DLL";
constexpr const char16_t* kPathSeparator = u"\\";
constexpr const char16_t* kListSeparator = u";";
constexpr const char16_t* kJavaHomeCandidates[] = {
    u"\\BIN\\CLIENT", u"\\BIN\\SERVER", u"\\JRE\\BIN\\CLIENT", u"\\JRE\\BIN\\SERVER",
    u"\\JRE\\BIN\\CLASSIC"};
constexpr const char16_t* kModuleDirCandidates[] = {u"\\JRE\\BIN\\CLIENT", u"\\JRE\\BIN\\SERVER",
                                                    u"\\JRE\\BIN\\CLASSIC"};
constexpr const char16_t* kJreLibDir = u"\\JRE\\LIB";
constexpr const char16_t* kRtJar = u"\\rt.jar";
constexpr const char16_t* kLibDir = u"\\LIB";
constexpr const char16_t* kToolsJar = u"\\tools.jar";
constexpr const char16_t* kJdkBinDir = u"\\BIN";
// The boot class path directory: the runtime library's directory, upper-cased
// and cut at kBootCutMarker, + kBootLibDir.
constexpr bool kBootDirUpperCase = true;
constexpr const char16_t* kBootCutMarker = u"\\BIN\\CLIENT";
constexpr const char16_t* kBootLibDir = u"\\LIB";
constexpr const char16_t* kHostSuffix = u".exe";
constexpr const char16_t* kJavaHostNames[] = {u"javaw.exe", u"eclipse.exe"};
// The items of the built-in system class path, relative to the module's
// directory.
constexpr const char16_t* kDefaultSystemJars[] = {
    u"\\fop-0.20.5\\build\\fop.jar",
    u"\\fop-0.20.5\\lib\\batik.jar",
    u"\\fop-0.20.5\\lib\\xalan-2.4.1.jar",
    u"\\fop-0.20.5\\lib\\xercesImpl-2.2.1.jar",
    u"\\fop-0.20.5\\lib\\xml-apis.jar",
    u"\\fop-0.20.5\\lib\\avalon-framework-cvs-20020806.jar",
    u"\\fop-0.20.5\\lib\\logkit-1.0.jar",
    u"\\fop-0.20.5\\lib\\jimi-1.0.jar",
    u"\\kxejbclient170.jar",
    u"\\kxjdbc12170.jar"};
#else
constexpr const char16_t* kOwnModuleName = u"libkxjvm170.so";
constexpr const char16_t* kRuntimeLibraryName = u"libkxrth170.so";
constexpr const char* kJvmLibraryName = "libjvm.so";
constexpr const char* kJvmFallbackPrefix = "client/";
constexpr const char16_t* kJvmProbeFile = u"libjvm.so";
constexpr const char16_t* kPathSeparator = u"/";
constexpr const char16_t* kListSeparator = u":";
constexpr const char16_t* kJavaHomeCandidates[] = {
    u"/lib/client", u"/lib/server", u"/jre/lib/amd64/client", u"/jre/lib/amd64/server",
    u"/jre/lib/amd64/classic"};
constexpr const char16_t* kModuleDirCandidates[] = {u"/jre/lib/client", u"/jre/lib/server",
                                                    u"/jre/lib/classic"};
constexpr const char16_t* kJreLibDir = u"/jre/lib";
constexpr const char16_t* kRtJar = u"/rt.jar";
constexpr const char16_t* kLibDir = u"/lib";
constexpr const char16_t* kToolsJar = u"/tools.jar";
constexpr const char16_t* kJdkBinDir = u"/bin";
// File names are case-sensitive here: the directory is kept as it is.
constexpr bool kBootDirUpperCase = false;
constexpr const char16_t* kBootCutMarker = u"/lib/client";
constexpr const char16_t* kBootLibDir = u"/lib";
constexpr const char16_t* kHostSuffix = u"";
constexpr const char16_t* kJavaHostNames[] = {u"java", u"eclipse"};
constexpr const char16_t* kDefaultSystemJars[] = {
    u"/fop-0.20.5/build/fop.jar",
    u"/fop-0.20.5/lib/batik.jar",
    u"/fop-0.20.5/lib/xalan-2.4.1.jar",
    u"/fop-0.20.5/lib/xercesImpl-2.2.1.jar",
    u"/fop-0.20.5/lib/xml-apis.jar",
    u"/fop-0.20.5/lib/avalon-framework-cvs-20020806.jar",
    u"/fop-0.20.5/lib/logkit-1.0.jar",
    u"/fop-0.20.5/lib/jimi-1.0.jar",
    u"/kxejbclient170.jar",
    u"/kxjdbc12170.jar"};
#endif

// Capacity of the path buffers (module, executable, folders), in wide
// characters: Windows' MAX_PATH; on Linux a path of any length up to PATH_MAX
// is ordinary (a module installed 300 characters deep must still start).
#ifdef _WIN32
constexpr size_t kPathCapacity = 260;
#else
constexpr size_t kPathCapacity = PATH_MAX;
#endif

// A relative JAVA_HOME is taken against the current directory when it is
// read: Linux's library search skips relative PATH entries (it never looks in
// the current directory), while Windows' search resolves them itself.
#ifdef _WIN32
constexpr bool kAbsoluteJavaHome = false;
#else
constexpr bool kAbsoluteJavaHome = true;
#endif

// Who is told why a start failed. On Linux the telling is a line on standard
// error, harmless for every host. On Windows it is a modal message box, which
// only a development host (someone at a desk) gets: a deployed application or
// service would wait on a box that no one sees.
#ifdef _WIN32
constexpr bool kStartProblemsForEveryHost = false;
#else
constexpr bool kStartProblemsForEveryHost = true;
#endif

// Host executables: code + kHostVersion + kHostSuffix.
constexpr const char16_t* kHostVersion = u"170";
constexpr const char16_t* kDefaultLogFile = u"vm.out";

}  // namespace kx_profile
