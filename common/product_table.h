// What the module and its host tool both know about the product: the host
// executables and the registry keys they read, where a Java runtime is
// looked for, the built-in JVM defaults, the configuration files, and the
// literals that name files, directories and separators on each platform.
//
// Constant tables only: nothing here depends on the module's internals, so
// any program of the project may include it. Registry paths keep "\" on every
// platform: it is the registry's own separator, not a file path.
#pragma once

#include <cstddef>

namespace kx_product {

#ifdef _WIN32
constexpr const char16_t* kOwnModuleName = u"kxjvm170.dll";
constexpr const char16_t* kRuntimeLibraryName = u"kxrth170.dll";
constexpr const char* kJvmLibraryName = "jvm.dll";
constexpr const char* kJvmFallbackPrefix = "client\\";
constexpr const char16_t* kJvmProbeFile = u"JVM.DLL";
constexpr const char16_t* kPathSeparator = u"\\";
constexpr const char16_t* kListSeparator = u";";
constexpr const char16_t* kJavaHomeCandidates[] = {u"\\BIN\\CLIENT", u"\\BIN\\SERVER",
                                                   u"\\JRE\\BIN\\CLIENT", u"\\JRE\\BIN\\SERVER",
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
// Every installed runtime writes the JavaSoft key, so there is no system
// default to fall back on.
constexpr const char16_t* kSystemJavaHome = nullptr;
constexpr const char16_t* kJavaLauncherName = nullptr;
constexpr const char16_t* kJavaLauncherDir = u"\\BIN";
constexpr const char16_t* kJdkRuntimeDir = u"\\JRE";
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
// The JavaSoft key's Java home when the registry holds none: the system's
// default runtime, else the runtime of the kJavaLauncherName program found
// on PATH (its file resolved through its links, then kJavaLauncherDir and,
// for a runtime inside a JDK, kJdkRuntimeDir cut off).
constexpr const char16_t* kSystemJavaHome = u"/usr/lib/jvm/default-java";
constexpr const char16_t* kJavaLauncherName = u"java";
constexpr const char16_t* kJavaLauncherDir = u"/bin";
constexpr const char16_t* kJdkRuntimeDir = u"/jre";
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

constexpr const char16_t* kDefaultLogFile = u"vm.out";

// Console mode: "1" in this variable when the JVM starts sends the JVM's
// console output to the console, as without the module, but for the lines
// of -verbose:jni, which stay in the log. A host that runs programs as the
// java launcher does sets it (kxhost run); the product leaves it unset.
constexpr const char16_t* kConsoleModeVariable = u"KX170_JVM_CONSOLE";

// The product executables: code + kHostVersion + kHostSuffix. The family
// decides the product key and the service title.
struct HostCode {
  const char16_t* code;
  bool corvenna;
};
constexpr HostCode kHostCodes[] = {
    {u"kx", true}, {u"rw", true}, {u"gv", true}, {u"zh", true}, {u"fj", false}, {u"wq", false},
};
constexpr const char16_t* kHostVersion = u"170";
constexpr const char16_t* kCorvennaFamily = u"Corvenna";
constexpr const char16_t* kLumisheetFamily = u"Lumisheet";
constexpr const char16_t* kServiceTitleSuffix = u" Java VM Service";

// The product keys under HKEY_LOCAL_MACHINE: Corvenna for the Corvenna tools
// and every deployed application, Lumisheet for the Lumisheet tools,
// Benchloft for a Java host.
constexpr const char16_t* kCorvennaKey = u"Software\\Vorlane\\Corvenna\\17.0";
constexpr const char16_t* kLumisheetKey = u"Software\\Vorlane\\Lumisheet\\17.0";
constexpr const char16_t* kBenchloftKey = u"Software\\Vorlane\\Benchloft\\2.0\\DBComponents";
// The branches of the product key: the product's tools read the first, every
// other program the second (which has built-in defaults behind it).
constexpr const char16_t* kDevelopmentBranch = u"Java\\KXIDEConfig";
constexpr const char16_t* kRuntimeBranch = u"Java\\KXRTConfig";
constexpr const char16_t* kJvmOptionsKey = u"KXJVMconfig";
constexpr const char16_t* kJvmPropertiesKey = u"KXJVMprops";
// The Java runtime's own key; its "CurrentVersion" names the subkey whose
// "JavaHome" is the Java home.
constexpr const char16_t* kJavaSoftKey = u"Software\\JavaSoft\\Java Runtime Environment";

// The built-in defaults of the runtime branch: the options of kJvmOptionsKey
// and the properties of kJvmPropertiesKey (each becomes "-Dname=value").
// Together they run the JVM in the interpreter with a small heap.
constexpr const char16_t* kDefaultJvmOptions[] = {u"-Xmx128m", u"-verbose:jni"};
struct Property {
  const char16_t* name;
  const char16_t* value;
};
constexpr Property kDefaultJvmProperties[] = {{u"java.compiler", u"NONE"}};

// The configuration files (narrow texts are UTF-8). POSIX: all three in
// $KX170_CONFIG_DIR when it is set; otherwise system.reg and kx170.ini in
// kSystemConfigDirectory, user.reg in $XDG_CONFIG_HOME/kUserConfigFolder
// (default $HOME/.config/kUserConfigFolder). Windows: the registry is the
// system's; kx170.ini is in $KX170_CONFIG_DIR, else beside the shared library.
constexpr const char16_t* kConfigDirectoryVariable = u"KX170_CONFIG_DIR";
constexpr const char* kSystemConfigDirectory = "/etc/kx170";
constexpr const char* kUserConfigFolder = "kx170";
constexpr const char* kSystemRegistryFile = "system.reg";
constexpr const char* kUserRegistryFile = "user.reg";
constexpr const char* kProductSettingsFile = "kx170.ini";
// The local application data folder of the POSIX build, where the JVM log
// is by default: $XDG_DATA_HOME when it is absolute, else $HOME +
// kLocalDataUnderHome.
constexpr const char16_t* kLocalDataVariable = u"XDG_DATA_HOME";
constexpr const char* kLocalDataUnderHome = "/.local/share";

}  // namespace kx_product
