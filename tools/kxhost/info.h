// kxhost info: what the module found and decided, gathered and printed as
// text or JSON; the host kind and the runtime's origin, which run shares.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kxjvm170/ikx_javavm.h"
#include "tools/kxhost/launcher_options.h"
#include "tools/kxhost/module.h"

namespace kxhost {

// What the module makes of the host executable. The bridge does not expose
// the host flags, so they are derived here from the executable's file name by
// the module's own rules and names.

struct HostKind {
  std::string executable;  // full path
  std::string kind;        // "Java host", "development host", "deployed application"
  bool development_host = false;
  bool java_host = false;
  std::string family;         // "Corvenna" or "Lumisheet"
  std::string service_title;  // "<family> Java VM Service"
  std::string product_key;    // the HKEY_LOCAL_MACHINE key the module reads
};

HostKind DetectHostKind(const std::string& executable_path);

// A small JSON writer: objects, arrays, strings, booleans and null, indented
// by two spaces. Strings are escaped, and bytes that are not UTF-8 become
// U+FFFD, so the output is valid JSON whatever the text held.

std::string JsonQuote(std::string_view text);

class JsonWriter {
 public:
  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  void Key(std::string_view name);
  void String(std::string_view text);
  void Bool(bool value);
  void Number(int64_t value);
  void Null();
  void OptionalString(const std::optional<std::string>& text);
  void StringArray(const std::vector<std::string>& texts);
  // The document, ending in a line break.
  std::string Finish() { return out_ + "\n"; }

 private:
  void Open(char bracket);
  void Close(char bracket);
  void BeforeValue();
  void NewLine();

  std::string out_;
  std::vector<bool> empty_;  // per open container: nothing written yet
  bool after_key_ = false;
};

// What the running JVM itself says about how it was started: the options it
// was given, its mode (interpreter only or with the compilers) and its
// largest heap. Each is absent when the JVM could not tell.

struct JvmFacts {
  // RuntimeMXBean.getInputArguments(): every option in the order the JVM
  // read them (the environment's options included).
  std::optional<std::vector<std::string>> input_arguments;
  std::optional<std::string> vm_info;  // java.vm.info: "interpreted mode, sharing", ...
  std::optional<int64_t> max_heap;     // Runtime.maxMemory(), bytes
};

JvmFacts ReadJvmFacts(IKX_JavaVM* vm);

// Where each JVM option came from, told from the JVM's own list of them
// (JvmFacts::input_arguments) by the order in which the JVM reads them:
// JAVA_TOOL_OPTIONS first, then the options the module gave (class path,
// boot class path, its output hooks, the configured options, then the
// configured properties), then _JAVA_OPTIONS, at whose end kxhost's own are.
// The configured ones are told apart from the built-in defaults by the
// defaults' table.

struct SourcedOption {
  std::string text;
  std::string source;
};

struct OptionContext {
  bool development_host = false;
  std::string product_key;                    // "HKEY_LOCAL_MACHINE\..."
  std::vector<std::string> tool_options;      // JAVA_TOOL_OPTIONS, as the JVM splits it
  std::vector<std::string> user_options;      // _JAVA_OPTIONS as it was before kxhost
  std::vector<std::string> launcher_options;  // kxhost's additions (launcher_defaults.h)
  std::vector<std::string> kxhost_options;    // kxhost's command line
};

std::vector<SourcedOption> AttributeOptions(const std::vector<std::string>& arguments,
                                            const OptionContext& context);

// The built-in defaults in force with these options: "-Djava.compiler=NONE"
// and the like (empty when none of them is among the options).
std::vector<std::string> DefaultsInForce(const std::vector<SourcedOption>& options);

// How the module found the Java runtime, told from what it left behind (the
// entries it put in front of PATH, the libjvm.so that is mapped) and from the
// places it looks at, which kxhost looks at again by the same table.

// The entries that after has in front of before (the module writes the
// found directories, ":" and then the old value).
std::vector<std::string> AddedPathEntries(const std::optional<std::string>& before,
                                          const std::optional<std::string>& after);

// The system's default runtime as the module finds it when neither
// JAVA_HOME nor the JavaSoft key names one: the fixed place, else the runtime
// of the java found on path (resolved through its links).
struct SystemRuntime {
  std::string home;  // empty when there is none
  std::string how;   // "/usr/lib/jvm/default-java", "the java on PATH, /usr/bin/java"
};
SystemRuntime FindSystemRuntime(const std::optional<std::string>& path);

// "JAVA_HOME (...)", "the system's default runtime (...)", "a runtime beside
// the module (...)", "the product registry ...", ...
std::string DescribeRuntimeSource(const std::vector<std::string>& added,
                                  const std::string& module_directory,
                                  const std::optional<std::string>& jdk_location,
                                  const std::optional<std::string>& path_before);

// Why no runtime was found, as far as kxhost can tell: "JAVA_HOME is not
// set, there is no /usr/lib/jvm/default-java and no java on PATH".
std::string NoRuntimeReason(const std::optional<std::string>& path_before);

// What "kxhost info" shows: gathered once, printed as text or as JSON. When
// the JVM did not start, the report still tells everything that is known
// without it, and which step of the start failed.

struct RuntimeReport {
  std::string library;                     // the libjvm.so this process mapped; empty if none
  std::string found_by;                    // how the module found it, or why there is none
  std::optional<std::string> path_before;  // PATH before KX_CreateJavaVM (unset: none)
  std::optional<std::string> path_after;
  std::vector<std::string> path_added;  // the entries the module put in front
};

struct ConfigFile {
  std::string name;  // "system.reg", "user.reg", "kx170.ini"
  std::string path;  // empty when there is no such file to read (no home)
  bool present = false;
};

// A class path entry or a file that an option names.
struct PathEntry {
  std::string path;
  bool exists = false;
};

struct JvmReport {
  bool running = false;
  bool created_here = false;
  std::optional<std::string> java_version;
  std::optional<std::string> mode;  // java.vm.info
  bool interpreter_only = false;
  std::optional<int64_t> max_heap;
  // In the JVM's order with their sources; absent while the JVM does not run.
  std::optional<std::vector<SourcedOption>> options;
  std::vector<std::string> defaults_in_force;
  std::vector<PathEntry> boot_class_path;  // the files of -Xbootclasspath/a:
};

struct InfoReport {
  std::string module;
  StartOutcome start;
  HostKind host;
  RuntimeReport runtime;
  JvmReport jvm;
  std::vector<std::string> command_line_options;  // kxhost's own JVM options
  // What run and call add to behave as java (launcher_defaults.h); empty
  // when the configuration gives its own options or --product-defaults.
  std::vector<std::string> launcher_options;
  std::optional<std::vector<PathEntry>> class_path;
  std::optional<std::string> jdk_location;
  std::optional<std::string> jre_bin_location;
  std::string log_file;
  bool log_file_from_bridge = false;  // else its default place, as kxhost finds it
  bool logging = true;
  std::string config_directory;  // $KX170_CONFIG_DIR, empty for the default places
  std::vector<ConfigFile> config_files;
};

InfoReport CollectInfo(const Session& session, const CommandLine& line);

std::string InfoText(const InfoReport& report);
std::string InfoJson(const InfoReport& report);

}  // namespace kxhost
