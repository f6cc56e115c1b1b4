/*
 * Collects what is known about a Java VM start and renders it as text or JSON. InfoCommand starts
 * a session, CollectInfo fills one InfoReport from the session, the environment, the bridge and
 * JNI, and InfoText or InfoJson format that report without further queries. Where an option or the
 * runtime came from is inferred, from argument positions, comparison with the built-in defaults
 * and the change in PATH. A fact that cannot be had stays empty or nullopt, which lets a failed
 * start produce a report too.
 */
#include "tools/kxhost/info.h"

#include <cstdio>

#include "common/product_table.h"
#include "tools/kxhost/commands.h"
#include "tools/kxhost/jvm_output.h"
#include "tools/kxhost/launcher_options.h"
#include "tools/kxhost/module.h"
#include "tools/kxhost/system.h"
#include "tools/kxhost/text.h"

namespace kxhost {

namespace {

std::string Narrow(const char16_t* text) { return Utf16ToUtf8(text); }

std::string ProductKey(bool corvenna, bool java_host) {
  if (!corvenna) return Narrow(kx_product::kLumisheetKey);
  if (java_host) return Narrow(kx_product::kBenchloftKey);
  return Narrow(kx_product::kCorvennaKey);
}

}  // namespace

HostKind DetectHostKind(const std::string& executable_path) {
  HostKind host;
  host.executable = executable_path;
  // For C:\k\App.exe the last separator is at index 4, so substr(5) gives App.exe, lower-cased to
  // app.exe. Only this side is lower-cased, so a table name with a capital letter would not match.
  std::string name =
      AsciiLower(executable_path.substr(executable_path.find_last_of(sys::kDirSeparators) + 1));
  bool corvenna = true;
  host.kind = "deployed application";
  for (const char16_t* java_host : kx_product::kJavaHostNames) {
    if (name == Narrow(java_host)) {
      host.java_host = host.development_host = true;
      host.kind = "Java host";
    }
  }
  std::string suffix = Narrow(kx_product::kHostVersion) + Narrow(kx_product::kHostSuffix);
  for (const kx_product::HostCode& code : kx_product::kHostCodes) {
    if (!host.java_host && name == Narrow(code.code) + suffix) {
      host.development_host = true;
      host.kind = "development host";
      corvenna = code.corvenna;
    }
  }
  host.family = Narrow(corvenna ? kx_product::kCorvennaFamily : kx_product::kLumisheetFamily);
  host.service_title = host.family + Narrow(kx_product::kServiceTitleSuffix);
  host.product_key = "HKEY_LOCAL_MACHINE\\" + ProductKey(corvenna, host.java_host);
  return host;
}

std::string JsonQuote(std::string_view text) {
  // The round trip through UTF-16 replaces what is not well-formed UTF-8.
  std::string clean = Utf16ToUtf8(Utf8ToUtf16(text));
  std::string out = "\"";
  for (char c : clean) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

void JsonWriter::NewLine() {
  out_ += '\n';
  out_.append(empty_.size() * 2, ' ');
}

// Puts the separator due before a key or value. empty_ holds one flag per open container, true
// until its first element. A value after a key stays on the key's line, and the root gets neither
// comma nor line break. Key a, value 1, key b thus give a line break before a, nothing before 1,
// and a comma and line break before b.
void JsonWriter::BeforeValue() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (empty_.empty()) return;
  if (!empty_.back()) out_ += ',';
  empty_.back() = false;
  NewLine();
}

// The bracket is itself a value of the enclosing container, so BeforeValue must run before the new
// flag is pushed; otherwise the comma would be decided by the new container.
void JsonWriter::Open(char bracket) {
  BeforeValue();
  out_ += bracket;
  empty_.push_back(true);
}

// Pops first, so that the bracket is indented like the line that opened it; an empty container
// closes at once, as {} or []. Needs an open container, as back() on an empty vector is undefined.
void JsonWriter::Close(char bracket) {
  bool was_empty = empty_.back();
  empty_.pop_back();
  if (!was_empty) NewLine();
  out_ += bracket;
}

// Takes the comma and indent for the whole pair and sets after_key_, so that the next value skips
// them. A key must be followed by exactly one value, or the flag would suppress the separator of
// something else.
void JsonWriter::Key(std::string_view name) {
  BeforeValue();
  out_ += JsonQuote(name) + ": ";
  after_key_ = true;
}

void JsonWriter::String(std::string_view text) {
  BeforeValue();
  out_ += JsonQuote(text);
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
}

void JsonWriter::Number(int64_t value) {
  BeforeValue();
  out_ += std::to_string(value);
}

void JsonWriter::Null() {
  BeforeValue();
  out_ += "null";
}

void JsonWriter::OptionalString(const std::optional<std::string>& text) {
  if (text) {
    String(*text);
  } else {
    Null();
  }
}

void JsonWriter::StringArray(const std::vector<std::string>& texts) {
  BeginArray();
  for (const std::string& text : texts) String(text);
  EndArray();
}

namespace {

// A static method with an object result; null after an exception (cleared).
jobject CallStaticObject(IKX_JavaVM* vm, JNIEnv* env, const char* class_name, const char* name,
                         const char* signature) {
  LocalRef<jclass> cls(vm);
  std::string error;
  if (!FindJavaClass(vm, class_name, &cls, &error)) return nullptr;
  jmethodID method = env->GetStaticMethodID(cls.get(), name, signature);
  jobject result = method != nullptr ? env->CallStaticObjectMethod(cls.get(), method) : nullptr;
  // Also runs when no method was found, since a failed GetStaticMethodID leaves an exception
  // pending, and few JNI calls are allowed until it is cleared.
  if (!TakeJavaException(vm, env, false).empty()) return nullptr;
  return result;
}

// An instance method of the object's class; null after an exception.
jobject CallObject(IKX_JavaVM* vm, JNIEnv* env, jobject target, const char* name,
                   const char* signature, jint index = -1) {
  // A null target gives null, so calls can be chained and checked once at the end, as
  // InputArguments does with the bean and its list.
  if (target == nullptr) return nullptr;
  LocalRef<jclass> cls(vm, env->GetObjectClass(target));
  jmethodID method = env->GetMethodID(cls.get(), name, signature);
  jobject result = nullptr;
  if (method != nullptr) {
    result = index < 0 ? env->CallObjectMethod(target, method)
                       : env->CallObjectMethod(target, method, index);
  }
  if (!TakeJavaException(vm, env, false).empty()) return nullptr;
  return result;
}

// Copies the arguments the JVM was started with out of its RuntimeMXBean. A single failed element
// drops the whole result: AttributeOptions works by position, and a gap would shift later options
// to a wrong source.
std::optional<std::vector<std::string>> InputArguments(IKX_JavaVM* vm, JNIEnv* env) {
  LocalRef<jobject> bean(
      vm, CallStaticObject(vm, env, "java.lang.management.ManagementFactory", "getRuntimeMXBean",
                           "()Ljava/lang/management/RuntimeMXBean;"));
  LocalRef<jobject> list(
      vm, CallObject(vm, env, bean.get(), "getInputArguments", "()Ljava/util/List;"));
  if (!list) return std::nullopt;
  LocalRef<jclass> list_class(vm, env->GetObjectClass(list.get()));
  jmethodID size = env->GetMethodID(list_class.get(), "size", "()I");
  jint count = size != nullptr ? env->CallIntMethod(list.get(), size) : 0;
  if (size == nullptr || !TakeJavaException(vm, env, false).empty()) return std::nullopt;
  std::vector<std::string> arguments;
  for (jint i = 0; i < count; ++i) {
    LocalRef<jobject> item(vm, CallObject(vm, env, list.get(), "get", "(I)Ljava/lang/Object;", i));
    std::string text;
    if (!item || !JavaStringText(vm, static_cast<jstring>(item.get()), &text)) return std::nullopt;
    arguments.push_back(text);
  }
  return arguments;
}

// Reads the system property java.vm.info, on HotSpot a text such as "mixed mode", through the
// bridge instead of JNIEnv. Later conditions use what earlier ones produced, so their order must
// stay; a property that is not set ends at the test of value.
std::optional<std::string> VmInfo(IKX_JavaVM* vm) {
  LocalRef<jclass> system(vm);
  LocalRef<jstring> name(vm);
  LocalRef<jobject> value(vm);
  std::string error;
  std::string text;
  if (!FindJavaClass(vm, "java.lang.System", &system, &error) ||
      vm->NewString(name.Out(), u"java.vm.info") < 0 ||
      vm->CallStaticObjectMethod(value.Out(), system.get(), "getProperty",
                                 "(Ljava/lang/String;)Ljava/lang/String;", name.get()) < 0 ||
      !value || !JavaStringText(vm, static_cast<jstring>(value.get()), &text)) {
    return std::nullopt;
  }
  return text;
}

std::optional<int64_t> MaxHeap(IKX_JavaVM* vm, JNIEnv* env) {
  LocalRef<jobject> runtime(
      vm, CallStaticObject(vm, env, "java.lang.Runtime", "getRuntime", "()Ljava/lang/Runtime;"));
  if (!runtime) return std::nullopt;
  LocalRef<jclass> cls(vm, env->GetObjectClass(runtime.get()));
  jmethodID method = env->GetMethodID(cls.get(), "maxMemory", "()J");
  jlong bytes = method != nullptr ? env->CallLongMethod(runtime.get(), method) : 0;
  if (method == nullptr || !TakeJavaException(vm, env, false).empty()) return std::nullopt;
  return static_cast<int64_t>(bytes);
}

}  // namespace

JvmFacts ReadJvmFacts(IKX_JavaVM* vm) {
  JvmFacts facts;
  std::string error;
  JNIEnv* env = ThreadEnv(vm, &error);
  if (env == nullptr) return facts;
  facts.input_arguments = InputArguments(vm, env);
  facts.vm_info = VmInfo(vm);
  facts.max_heap = MaxHeap(vm, env);
  return facts;
}

namespace {

// Serves as both label and marker: ConfiguredSources::Default starts its text with it, and
// DefaultsInForce finds the defaults by it. No other source text may begin this way.
constexpr char kBuiltIn[] = "built-in default (";
constexpr char kLauncherSource[] =
    "kxhost, as java: no option list is configured (--product-defaults leaves it out)";

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// These names are JNI's special options, which hand the JVM a function pointer beside the option
// text; they have no leading dash.
bool IsHook(const std::string& option) {
  return option == "vfprintf" || option == "exit" || option == "abort";
}

std::vector<std::string> DefaultOptions() {
  std::vector<std::string> options;
  for (const char16_t* option : kx_product::kDefaultJvmOptions)
    options.push_back(Utf16ToUtf8(option));
  return options;
}

// Spelled as the JVM lists them, so that Equal can compare text with text: name a and value b
// become -Da=b.
std::vector<std::string> DefaultProperties() {
  std::vector<std::string> properties;
  for (const kx_product::Property& property : kx_product::kDefaultJvmProperties) {
    properties.push_back("-D" + Utf16ToUtf8(property.name) + "=" + Utf16ToUtf8(property.value));
  }
  return properties;
}

// options[from, to) equals part.
bool Equal(const std::vector<std::string>& options, size_t from, size_t to,
           const std::vector<std::string>& part) {
  // The subtraction is unsigned, so from must not exceed to. Once the sizes agree, one index
  // serves both lists.
  if (to - from != part.size()) return false;
  for (size_t i = 0; i < part.size(); ++i) {
    if (options[from + i] != part[i]) return false;
  }
  return true;
}

// Builds the source texts for configured options. With product key P and branch R, Registry(k)
// gives the full path P\R\k, while Default(k) gives the built-in prefix and R\k without the
// product key.
class ConfiguredSources {
 public:
  explicit ConfiguredSources(const OptionContext& context) {
    relative_ = Utf16ToUtf8(context.development_host ? kx_product::kDevelopmentBranch
                                                     : kx_product::kRuntimeBranch);
    branch_ = context.product_key + "\\" + relative_;
  }
  std::string Registry(const char16_t* key) const { return branch_ + "\\" + Utf16ToUtf8(key); }
  std::string Default(const char16_t* key) const {
    return kBuiltIn + relative_ + "\\" + Utf16ToUtf8(key) + ")";
  }
  // A "-D" option may be an option or a property of the registry.
  std::string Unsure(const std::string& option) const {
    // Properties are passed as -D options, so an option without -D can only come from the options
    // key; one with -D fits both.
    if (!StartsWith(option, "-D")) return Registry(kx_product::kJvmOptionsKey);
    return Registry(kx_product::kJvmOptionsKey) + " or " +
           Utf16ToUtf8(kx_product::kJvmPropertiesKey);
  }

 private:
  std::string relative_;
  std::string branch_;
};

// The configured options, then the configured properties: options[from,
// to). A program that is not a product tool has the built-in defaults behind
// each of the two keys.
void AttributeConfigured(const std::vector<std::string>& options, size_t from, size_t to,
                         const OptionContext& context, std::vector<SourcedOption>* out) {
  // Nothing in the list marks where options end and properties begin, so a known default list
  // serves as anchor: first the default properties at the end, then the default options at the
  // start. If neither is there, the split stays open and Unsure names the possible keys.
  ConfiguredSources sources(context);
  std::vector<std::string> default_options = DefaultOptions();
  std::vector<std::string> default_properties = DefaultProperties();
  // Where the properties would begin if the defaults were in force: with from 3, to 8 and two
  // default properties it is 6, leaving 3 to 5 for the options. A range too short for them gives
  // to, which the next test rejects.
  size_t properties_at =
      to >= from + default_properties.size() ? to - default_properties.size() : to;
  bool default_properties_in_force = !context.development_host && properties_at != to &&
                                     Equal(options, properties_at, to, default_properties);
  if (default_properties_in_force) {
    // The options are judged as a whole: unless they equal the complete default list, they are all
    // put down to the registry, even those that match a default.
    bool default_options_in_force = Equal(options, from, properties_at, default_options);
    for (size_t i = from; i < properties_at; ++i) {
      out->push_back({options[i], default_options_in_force
                                      ? sources.Default(kx_product::kJvmOptionsKey)
                                      : sources.Registry(kx_product::kJvmOptionsKey)});
    }
    for (size_t i = properties_at; i < to; ++i) {
      out->push_back({options[i], sources.Default(kx_product::kJvmPropertiesKey)});
    }
    return;
  }
  // The bound is tested before Equal reads the elements. When the default options lead the range,
  // whatever follows is taken as properties from the registry, as the case of default properties
  // has returned above.
  size_t options_end = from + default_options.size();
  if (!context.development_host && options_end <= to &&
      Equal(options, from, options_end, default_options)) {
    for (size_t i = from; i < options_end; ++i) {
      out->push_back({options[i], sources.Default(kx_product::kJvmOptionsKey)});
    }
    for (size_t i = options_end; i < to; ++i) {
      out->push_back({options[i], sources.Registry(kx_product::kJvmPropertiesKey)});
    }
    return;
  }
  for (size_t i = from; i < to; ++i) out->push_back({options[i], sources.Unsure(options[i])});
}

}  // namespace

// Splits the JVM's argument list by position, relying on this order: JAVA_TOOL_OPTIONS, the
// module's own, the configured ones, the abort hook, then the user's, the launcher's and the
// command line's. The sizes of the outer groups give the borders. Ten arguments with 1 tool, 2
// user, 0 launcher and 1 command-line option: tail is 3 and end is 7, so indexes 1 to 6 belong to
// the module and the configuration, 7 and 8 to the user, 9 to the command line.
std::vector<SourcedOption> AttributeOptions(const std::vector<std::string>& arguments,
                                            const OptionContext& context) {
  std::vector<SourcedOption> out;
  size_t tool = std::min(context.tool_options.size(), arguments.size());
  for (size_t i = 0; i < tool; ++i) out.push_back({arguments[i], "JAVA_TOOL_OPTIONS"});
  size_t tail =
      context.user_options.size() + context.launcher_options.size() + context.kxhost_options.size();
  // If the list is shorter than the known groups together, the middle part is taken as empty and
  // what is left is handed out in order from tool on.
  size_t end = arguments.size() >= tool + tail ? arguments.size() - tail : tool;
  size_t at = tool;
  // The module's own first: the class path, the boot class path, the hooks.
  while (at < end) {
    const std::string& option = arguments[at];
    if (StartsWith(option, "-Djava.class.path=")) {
      out.push_back({option, "the module: the class path"});
    } else if (StartsWith(option, "-Xbootclasspath/a:")) {
      out.push_back({option, "the module: the runtime's deployment jars"});
    } else if (IsHook(option)) {
      out.push_back({option, "the module: its output hook"});
    } else {
      // Stops at the first option not recognised, so a class path property that appears later
      // counts as configured and is not claimed for the module.
      break;
    }
    ++at;
  }
  // The abort hook comes after the configured options and properties.
  size_t configured_end = end;
  // The test against at keeps an option that the loop already took from being reported twice.
  if (configured_end > at && arguments[configured_end - 1] == "abort") --configured_end;
  AttributeConfigured(arguments, at, configured_end, context, &out);
  if (configured_end < end)
    out.push_back({arguments[configured_end], "the module: its abort hook"});
  // Each tail group is clamped to what is left: in a short list the user's options are served
  // first, then the launcher's, and the last loop takes the rest, so each argument appears in out
  // once and in order.
  size_t user = end + std::min(context.user_options.size(), arguments.size() - end);
  for (size_t i = end; i < user; ++i) out.push_back({arguments[i], "_JAVA_OPTIONS"});
  size_t launcher = user + std::min(context.launcher_options.size(), arguments.size() - user);
  for (size_t i = user; i < launcher; ++i) {
    out.push_back({arguments[i], std::string(kLauncherSource)});
  }
  for (size_t i = launcher; i < arguments.size(); ++i) {
    out.push_back({arguments[i], "kxhost's command line (through _JAVA_OPTIONS)"});
  }
  return out;
}

std::vector<std::string> DefaultsInForce(const std::vector<SourcedOption>& options) {
  std::vector<std::string> defaults;
  for (const SourcedOption& option : options) {
    if (StartsWith(option.source, kBuiltIn)) defaults.push_back(option.text);
  }
  return defaults;
}

namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
  // The size test must stay first: without it the subtraction would wrap and compare would throw
  // out_of_range.
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// True when entry is exactly base followed by one suffix of the table. It is a plain text
// comparison: a different letter case or a doubled separator means no match. N is deduced, so
// tables may differ in length.
template <size_t N>
bool IsCandidate(const std::string& entry, const std::string& base,
                 const char16_t* const (&suffixes)[N]) {
  for (const char16_t* suffix : suffixes) {
    if (entry == base + Utf16ToUtf8(suffix)) return true;
  }
  return false;
}

std::vector<std::string> NonEmpty(const std::vector<std::string>& entries) {
  std::vector<std::string> out;
  for (const std::string& entry : entries) {
    if (!entry.empty()) out.push_back(entry);
  }
  return out;
}

// A table entry that one platform leaves out (null), as text.
std::string TableText(const char16_t* entry) {
  return entry != nullptr ? Utf16ToUtf8(entry) : std::string();
}

std::string JavaHomeVariable() { return sys::GetEnv("JAVA_HOME").value_or(""); }

const std::string kList(1, sys::kListSeparator);

// The first launcher in the absolute directories of path.
std::string LauncherOnPath(const std::optional<std::string>& path) {
  if (!path || kx_product::kJavaLauncherName == nullptr) return std::string();
  std::string name = TableText(kx_product::kJavaLauncherName);
  for (const std::string& entry : Split(*path, sys::kListSeparator)) {
    // What a relative entry leads to depends on the current directory, so it is passed over.
    if (!sys::IsAbsolute(entry)) continue;
    std::string file = entry + sys::kDirSeparator + name;
    if (sys::IsRegularFile(file)) return file;
  }
  return std::string();
}

// launcher resolved, then its file name, the launcher folder and a runtime
// folder inside a JDK cut off; empty when it is not in a runtime's layout.
std::string LauncherHome(const std::string& launcher) {
  // Links are resolved first because a launcher on PATH is often a link into the real runtime.
  // With folders named /bin and /jre, /opt/j/jre/bin/java gives /opt/j/jre/bin, then /opt/j/jre,
  // then /opt/j.
  std::string home = sys::DirectoryOf(sys::RealPath(launcher));
  if (home.empty()) return std::string();
  std::string bin = Utf16ToUtf8(kx_product::kJavaLauncherDir);
  if (!EndsWith(home, bin)) return std::string();
  home.resize(home.size() - bin.size());
  std::string jre = Utf16ToUtf8(kx_product::kJdkRuntimeDir);
  if (EndsWith(home, jre)) home.resize(home.size() - jre.size());
  return home;
}

}  // namespace

// Finds what was put on PATH between two readings. The expected form is new entries, a separator
// and the old value: /a before and /x:/a after have lengths 2 and 5, so substr(0, 2) leaves /x. An
// after that is not set or equals before gives an empty list.
std::vector<std::string> AddedPathEntries(const std::optional<std::string>& before,
                                          const std::optional<std::string>& after) {
  if (!after || (before && *before == *after)) return {};
  std::string old = before.value_or("");
  if (EndsWith(*after, kList + old)) {
    return NonEmpty(Split(after->substr(0, after->size() - old.size() - 1), sys::kListSeparator));
  }
  // Not the module's own form: report what is new.
  std::vector<std::string> old_entries = Split(old, sys::kListSeparator);
  std::vector<std::string> added;
  // An entry merely moved within PATH is not new, and a new one that occurs twice is listed twice.
  for (const std::string& entry : NonEmpty(Split(*after, sys::kListSeparator))) {
    bool known = false;
    for (const std::string& seen : old_entries) known = known || seen == entry;
    if (!known) added.push_back(entry);
  }
  return added;
}

// The fixed home wins over PATH if it is a directory. home and how are set together: both stay
// empty when there is neither a fixed home nor a launcher in a runtime's layout, so callers can
// test home alone.
SystemRuntime FindSystemRuntime(const std::optional<std::string>& path) {
  SystemRuntime runtime;
  if (kx_product::kSystemJavaHome == nullptr) return runtime;  // Windows: the JavaSoft key
  std::string fixed = TableText(kx_product::kSystemJavaHome);
  if (sys::IsDirectory(fixed)) {
    runtime.home = runtime.how = fixed;
    return runtime;
  }
  std::string launcher = LauncherOnPath(path);
  runtime.home = launcher.empty() ? std::string() : LauncherHome(launcher);
  if (!runtime.home.empty()) runtime.how = "the java on PATH, " + launcher + " -> " + runtime.home;
  return runtime;
}

// Explains the first added PATH entry by trying the places in turn; when two of them lead to the
// same folder, the earlier one is named. The last return has no test of its own and is reached by
// elimination.
std::string DescribeRuntimeSource(const std::vector<std::string>& added,
                                  const std::string& module_directory,
                                  const std::optional<std::string>& jdk_location,
                                  const std::optional<std::string>& path_before) {
  if (added.empty()) return "PATH unchanged: found by the library search as it was";
  const std::string& first = added.front();
  std::string java_home = JavaHomeVariable();
  if (!java_home.empty() && IsCandidate(first, java_home, kx_product::kJavaHomeCandidates)) {
    return "JAVA_HOME (" + java_home + ")";
  }
  if (IsCandidate(first, module_directory, kx_product::kModuleDirCandidates)) {
    return "a runtime beside the module (" + module_directory + ")";
  }
  if (jdk_location && first == *jdk_location + Utf16ToUtf8(kx_product::kJdkBinDir)) {
    return "the product registry (Java\\JDKLocation and Java\\JREBinLocation)";
  }
  // Given PATH as it was before the start, since the entries added since then would otherwise take
  // part in the launcher search.
  SystemRuntime system = FindSystemRuntime(path_before);
  if (!system.home.empty() && IsCandidate(first, system.home, kx_product::kJavaHomeCandidates)) {
    return "the system's default runtime (" + system.how + ")";
  }
  return "the JavaSoft registry entry (" + Utf16ToUtf8(kx_product::kJavaSoftKey) + ")";
}

// Joins the reason from parts. The JAVA_HOME part comes first; what follows depends on the
// platform's table and on the system runtime. When JAVA_HOME is set and a system runtime exists,
// the first part stands alone.
std::string NoRuntimeReason(const std::optional<std::string>& path_before) {
  std::string java_home = JavaHomeVariable();
  std::string reason = java_home.empty()
                           ? "JAVA_HOME is not set"
                           : "JAVA_HOME=" + java_home + " holds no " + kx_product::kJvmLibraryName;
  SystemRuntime system = FindSystemRuntime(path_before);
  if (kx_product::kSystemJavaHome == nullptr) {
    reason += ", the JavaSoft registry entry (" + Utf16ToUtf8(kx_product::kJavaSoftKey) +
              ") names no runtime that holds one, and there is none beside the module";
  } else if (system.home.empty()) {
    reason += ", there is no " + TableText(kx_product::kSystemJavaHome) + " and no java on PATH";
  } else if (java_home.empty()) {
    reason += ", and the system's default runtime (" + system.how + ") holds no " +
              kx_product::kJvmLibraryName;
  }
  return reason;
}

namespace {

constexpr char kBootClassPathOption[] = "-Xbootclasspath/a:";

// The number of options matters as much as their text, because AttributeOptions uses it to find
// the group's border in the JVM's list. A variable that is not set gives an empty list.
std::vector<std::string> EnvironmentOptions(const char* name) {
  std::vector<std::string> options;
  std::optional<std::string> value = sys::GetEnv(name);
  if (value) SplitJvmOptions(*value, &options);
  return options;
}

// A bridge query that hands out a string; nullopt when it fails.
template <typename Query>
std::optional<std::string> BridgeText(Query query) {
  KxString text;
  // An empty answer counts as no answer, so nullopt can mean either a failed query or an empty
  // value.
  if (query(text.Out()) < 0 || text.Empty()) return std::nullopt;
  return text.Utf8();
}

std::vector<PathEntry> PathEntries(const std::string& list) {
  std::vector<PathEntry> entries;
  for (const std::string& path : Split(list, sys::kListSeparator)) {
    entries.push_back({path, sys::Exists(path)});
  }
  return entries;
}

#ifdef _WIN32
// On Windows the registry is the system's; only the product settings are a
// file: in $KX170_CONFIG_DIR, else beside the shared library (the module's
// folder).
std::vector<ConfigFile> ConfigFiles(const std::string& directory,
                                    const std::string& module_directory) {
  using namespace kx_product;
  const std::string folder = directory.empty() ? module_directory : directory;
  ConfigFile settings{kProductSettingsFile, folder + "\\" + kProductSettingsFile, false};
  settings.present = sys::Exists(settings.path);
  return {settings};
}
#else
// Where the companion library reads its files: $KX170_CONFIG_DIR, else the
// machine's directory and the user's XDG configuration directory.
std::vector<ConfigFile> ConfigFiles(const std::string& directory, const std::string&) {
  using namespace kx_product;
  std::string system = directory.empty() ? kSystemConfigDirectory : directory;
  std::string user;
  // An explicit directory holds both registry files and the settings, so the user's own directory
  // is then not looked at.
  if (!directory.empty()) {
    user = directory + "/" + kUserRegistryFile;
  } else {
    std::string xdg = sys::GetEnv("XDG_CONFIG_HOME").value_or("");
    std::string home = sys::GetEnv("HOME").value_or("");
    // The XDG specification tells programs to ignore a relative path, hence the test for a leading
    // slash. XDG_CONFIG_HOME=conf with HOME=/h gives /h/.config; with HOME empty too, user stays
    // empty and the entry is kept without a place.
    std::string base = !xdg.empty() && xdg[0] == '/' ? xdg : home.empty() ? "" : home + "/.config";
    if (!base.empty()) user = base + "/" + kUserConfigFolder + "/" + kUserRegistryFile;
  }
  std::vector<ConfigFile> files = {
      {kSystemRegistryFile, system + "/" + kSystemRegistryFile, false},
      {kUserRegistryFile, user, false},
      {kProductSettingsFile, system + "/" + kProductSettingsFile, false}};
  for (ConfigFile& file : files) file.present = sys::Exists(file.path);
  return files;
}
#endif

// Needs the host and launcher_options of the report filled in before, since both go into the
// option context. vm must not be null.
void CollectJvm(IKX_JavaVM* vm, const InfoReport& report, const CommandLine& line, JvmReport* jvm) {
  jvm->running = true;
  int32_t created_here = 0;
  jvm->created_here = vm->IsJVMCreatedHere(&created_here) >= 0 && created_here != 0;
  jvm->java_version = BridgeText([&](IKX_String** out) { return vm->GetJavaVersion(out); });
  JvmFacts facts = ReadJvmFacts(vm);
  jvm->mode = facts.vm_info;
  jvm->interpreter_only =
      facts.vm_info && facts.vm_info->find("interpreted mode") != std::string::npos;
  jvm->max_heap = facts.max_heap;
  // options stays nullopt here, which the report shows as not known and keeps apart from an empty
  // list.
  if (!facts.input_arguments) return;
  OptionContext context;
  context.development_host = report.host.development_host;
  context.product_key = report.host.product_key;
  context.tool_options = EnvironmentOptions("JAVA_TOOL_OPTIONS");
  context.user_options = EnvironmentOptions(kJvmOptionsVariable);
  context.launcher_options = report.launcher_options;
  context.kxhost_options = line.jvm_options;
  jvm->options = AttributeOptions(*facts.input_arguments, context);
  jvm->defaults_in_force = DefaultsInForce(*jvm->options);
  for (const SourcedOption& option : *jvm->options) {
    if (option.text.rfind(kBootClassPathOption, 0) == 0) {
      // sizeof counts the closing NUL: the prefix has 18 characters and sizeof is 19, so the path
      // list starts at 18.
      jvm->boot_class_path = PathEntries(option.text.substr(sizeof kBootClassPathOption - 1));
    }
  }
}

}  // namespace

// Fills the report in dependency order: the host and the launcher's options before CollectJvm, the
// JDK location and the PATH changes before the runtime's source is described.
InfoReport CollectInfo(const Session& session, const CommandLine& line) {
  InfoReport report;
  report.module = session.module().path;
  report.start = session.outcome();
  report.host = DetectHostKind(sys::HostExecutablePath());
  report.command_line_options = line.jvm_options;
  report.launcher_options = LauncherAdditions(line);
  IKX_JavaVM* vm = session.vm();
  if (vm != nullptr) {
    report.jdk_location = BridgeText([&](IKX_String** out) { return vm->GetJDKLocation(out); });
    report.jre_bin_location =
        BridgeText([&](IKX_String** out) { return vm->GetJREBinLocation(out); });
  }

  RuntimeReport& runtime = report.runtime;
  runtime.library = sys::LoadedJvmLibrary();
  runtime.path_before = session.path_before();
  // Read from the environment now, after the start, so that the comparison with path_before shows
  // what the start added.
  runtime.path_after = sys::GetEnv("PATH");
  runtime.path_added = AddedPathEntries(runtime.path_before, runtime.path_after);
  // Three outcomes: no module means no search took place; no library and no new PATH entry means
  // that nothing was found; anything else has a source to explain, even if an entry was added but
  // no library is loaded.
  if (report.start.failed_step == StartStep::kLoadModule) {
    runtime.found_by = "not searched: the module did not load";
  } else if (runtime.library.empty() && runtime.path_added.empty()) {
    runtime.found_by = "none: " + NoRuntimeReason(runtime.path_before);
  } else {
    runtime.found_by = DescribeRuntimeSource(runtime.path_added, sys::DirectoryOf(report.module),
                                             report.jdk_location, runtime.path_before);
  }

  if (vm != nullptr) {
    CollectJvm(vm, report, line, &report.jvm);
    std::optional<std::string> class_path =
        BridgeText([&](IKX_String** out) { return vm->GetClassPath(out); });
    if (class_path) report.class_path = PathEntries(*class_path);
    std::optional<std::string> log_file =
        BridgeText([&](IKX_String** out) { return vm->GetLogFileName(out); });
    report.log_file_from_bridge = log_file.has_value();
    report.log_file = log_file.value_or("");
  }
  // Covers a null vm as well as a bridge that names no file. A log file given on the command line
  // goes before the default.
  if (!report.log_file_from_bridge) {
    report.log_file = line.global.log_file.empty() ? DefaultLogFile() : line.global.log_file;
  }
  report.logging = line.global.logging;
  report.config_directory =
      sys::GetEnv(Utf16ToUtf8(kx_product::kConfigDirectoryVariable)).value_or("");
  report.config_files = ConfigFiles(report.config_directory, sys::DirectoryOf(report.module));
  return report;
}

// The two forms of "kxhost info": aligned text for people, JSON for tools.

namespace {

const char* YesNo(bool value) { return value ? "yes" : "no"; }

std::string Marked(const PathEntry& entry) {
  if (entry.path.empty()) return "(empty entry)";
  return entry.exists ? entry.path : entry.path + "  (missing)";
}

size_t MissingCount(const std::vector<PathEntry>& entries) {
  size_t missing = 0;
  for (const PathEntry& entry : entries) missing += entry.exists ? 0 : 1;
  return missing;
}

// Whole megabytes of 1024 * 1024 bytes, rounded down: 2147483648 gives 2048 MB, 1572864 gives 1
// MB.
std::string Megabytes(int64_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MB"; }

class TextReport {
 public:
  void Heading(const std::string& name, const std::string& value) { Line(name, value, 0); }
  void Detail(const std::string& name, const std::string& value) { Line(name, value, 2); }
  void Item(const std::string& value) { out_ += "  " + value + "\n"; }
  std::string Take() { return out_; }

 private:
  void Line(const std::string& name, const std::string& value, size_t indent) {
    std::string label = std::string(indent, ' ') + name;
    // Values start at column 20 where the name leaves room: an indented "product key" has 13
    // characters and gets 7 spaces. A label of 20 or more characters grows by one space instead,
    // so name and value do not touch.
    label.resize(std::max<size_t>(label.size() + 1, 20), ' ');
    out_ += label + value + "\n";
  }
  std::string out_;
};

void StartText(const StartOutcome& start, TextReport* text) {
  if (start.failed_step == StartStep::kDone) {
    text->Heading("Start", "the Java VM runs");
    return;
  }
  text->Heading("Start", std::string("failed at step '") + StartStepName(start.failed_step) + "'");
  text->Detail("reason", start.summary);
  for (const std::string& message : start.jvm_messages) text->Detail("JVM said", message);
  if (!start.log_file.empty()) text->Detail("the JVM's log", start.log_file);
}

void HostText(const HostKind& host, TextReport* text) {
  text->Heading("Host", host.kind + " (" + host.executable + ")");
  text->Detail("development host", YesNo(host.development_host));
  text->Detail("Java host", YesNo(host.java_host));
  text->Detail("product family", host.family);
  text->Detail("service title", host.service_title);
  text->Detail("product key", host.product_key);
}

// Shows PATH as it was and the additions; the PATH afterwards is only in the JSON form.
void RuntimeText(const RuntimeReport& runtime, TextReport* text) {
  text->Heading("Java runtime", runtime.library.empty() ? "none loaded" : runtime.library);
  text->Detail("found through", runtime.found_by);
  if (runtime.path_added.empty()) text->Detail("added to PATH", "nothing");
  for (const std::string& entry : runtime.path_added) text->Detail("added to PATH", entry);
  text->Detail("PATH before", runtime.path_before.value_or("(not set)"));
}

// Joins what the JVM said with what kxhost knows by itself, so the launcher's additions and the
// command-line options can appear even when the JVM did not start.
void JvmText(const InfoReport& report, TextReport* text) {
  const JvmReport& jvm = report.jvm;
  if (!jvm.running) {
    text->Heading("JVM", "not started");
  } else {
    text->Heading("JVM", jvm.created_here ? "created here" : "joined (it already ran)");
    text->Detail("Java version", jvm.java_version.value_or("not available"));
    std::string mode = jvm.mode.value_or("not available");
    if (jvm.interpreter_only) mode += " (the interpreter only, no JIT compiler)";
    text->Detail("mode", mode);
    if (jvm.max_heap) text->Detail("largest heap", Megabytes(*jvm.max_heap));
    if (!jvm.defaults_in_force.empty()) {
      std::string defaults;
      for (const std::string& option : jvm.defaults_in_force) defaults += " " + option;
      text->Detail("built-in defaults", "in force:" + defaults + " (see README, Speed)");
    }
  }
  if (!report.launcher_options.empty()) {
    std::string added;
    for (const std::string& option : report.launcher_options) added += " " + option;
    text->Detail("as java", "kxhost adds" + added +
                                " after them (no option list is configured; "
                                "--product-defaults leaves them out)");
  }
  // Two cases, which the heading tells apart: no JVM, or a JVM whose argument list could not be
  // read. The command line's options are then listed alone.
  if (!jvm.options) {
    text->Heading("JVM options", jvm.running ? "not known: the Java VM does not report them"
                                             : "not known: the Java VM did not start");
    for (const std::string& option : report.command_line_options) {
      text->Item(option + "  (kxhost's command line)");
    }
  } else {
    text->Heading("JVM options", std::to_string(jvm.options->size()) + ", in the JVM's order");
    for (const SourcedOption& option : *jvm.options)
      text->Item(option.text + "  <- " + option.source);
    for (const PathEntry& entry : jvm.boot_class_path) {
      if (!entry.exists) text->Detail("missing file", entry.path);
    }
  }
}

void ClassPathText(const InfoReport& report, TextReport* text) {
  if (!report.class_path) {
    text->Heading("Class path",
                  report.jvm.running ? "not available" : "not known: the Java VM did not start");
    return;
  }
  size_t missing = MissingCount(*report.class_path);
  text->Heading("Class path",
                std::to_string(report.class_path->size()) + " entries" +
                    (missing == 0 ? "" : ", " + std::to_string(missing) + " missing"));
  for (const PathEntry& entry : *report.class_path) text->Item(Marked(entry));
}

void ConfigText(const InfoReport& report, TextReport* text) {
  text->Heading("Configuration", report.config_directory.empty()
                                     ? "default places (KX170_CONFIG_DIR not set)"
                                     : "KX170_CONFIG_DIR=" + report.config_directory);
  for (const ConfigFile& file : report.config_files) {
    text->Detail(file.name, file.path.empty() ? "(no place: HOME not set)"
                                              : file.path + (file.present ? "" : " (not present)"));
  }
}

// The set of keys is the same after success and failure; failed_step is null when ok is true, and
// an empty reason is null too, so readers need not test for missing keys.
void StartJson(const StartOutcome& start, JsonWriter* json) {
  json->Key("start");
  json->BeginObject();
  json->Key("ok");
  json->Bool(start.failed_step == StartStep::kDone);
  json->Key("failed_step");
  json->OptionalString(start.failed_step == StartStep::kDone
                           ? std::nullopt
                           : std::optional<std::string>(StartStepName(start.failed_step)));
  json->Key("reason");
  json->OptionalString(start.summary.empty() ? std::nullopt : std::optional(start.summary));
  json->Key("jvm_messages");
  json->StringArray(start.jvm_messages);
  json->EndObject();
}

// path_before and path_after keep the difference between an unset PATH, null, and an empty one,
// "", while an empty library name is turned into null.
void RuntimeJson(const RuntimeReport& runtime, JsonWriter* json) {
  json->Key("java_runtime");
  json->BeginObject();
  json->Key("library");
  json->OptionalString(runtime.library.empty() ? std::nullopt : std::optional(runtime.library));
  json->Key("found_through");
  json->String(runtime.found_by);
  json->Key("path_added");
  json->StringArray(runtime.path_added);
  json->Key("path_before");
  json->OptionalString(runtime.path_before);
  json->Key("path_after");
  json->OptionalString(runtime.path_after);
  json->EndObject();
}

void HostJson(const HostKind& host, JsonWriter* json) {
  json->Key("host");
  json->BeginObject();
  json->Key("executable");
  json->String(host.executable);
  json->Key("kind");
  json->String(host.kind);
  json->Key("development_host");
  json->Bool(host.development_host);
  json->Key("java_host");
  json->Bool(host.java_host);
  json->Key("product_family");
  json->String(host.family);
  json->Key("service_title");
  json->String(host.service_title);
  json->Key("product_key");
  json->String(host.product_key);
  json->EndObject();
}

// Writes only the array; the caller must have written the key.
void PathEntriesJson(const std::vector<PathEntry>& entries, JsonWriter* json) {
  json->BeginArray();
  for (const PathEntry& entry : entries) {
    json->BeginObject();
    json->Key("path");
    json->String(entry.path);
    json->Key("exists");
    json->Bool(entry.exists);
    json->EndObject();
  }
  json->EndArray();
}

// Writes the jvm object and then jvm_options, boot_class_path and command_line_options beside it,
// so it must be called with the root object open. The keys are written even without a JVM, with
// null for what is not known.
void JvmJson(const InfoReport& report, JsonWriter* json) {
  const JvmReport& jvm = report.jvm;
  json->Key("jvm");
  json->BeginObject();
  json->Key("running");
  json->Bool(jvm.running);
  json->Key("created_here");
  json->Bool(jvm.created_here);
  json->Key("java_version");
  json->OptionalString(jvm.java_version);
  json->Key("mode");
  json->OptionalString(jvm.mode);
  json->Key("interpreter_only");
  json->Bool(jvm.interpreter_only);
  json->Key("max_heap_bytes");
  if (jvm.max_heap) {
    json->Number(*jvm.max_heap);
  } else {
    json->Null();
  }
  json->Key("defaults_in_force");
  json->StringArray(jvm.defaults_in_force);
  json->Key("launcher_options");
  json->StringArray(report.launcher_options);
  json->EndObject();

  json->Key("jvm_options");
  if (jvm.options) {
    json->BeginArray();
    for (const SourcedOption& option : *jvm.options) {
      json->BeginObject();
      json->Key("option");
      json->String(option.text);
      json->Key("source");
      json->String(option.source);
      json->EndObject();
    }
    json->EndArray();
  } else {
    json->Null();
  }
  json->Key("boot_class_path");
  PathEntriesJson(jvm.boot_class_path, json);
  json->Key("command_line_options");
  json->StringArray(report.command_line_options);
}

// Each file's name is a key beside directory, so names must differ from it and from one another.
// Which names occur depends on the platform: one on Windows, three elsewhere.
void ConfigJson(const InfoReport& report, JsonWriter* json) {
  json->Key("configuration");
  json->BeginObject();
  json->Key("directory");
  json->OptionalString(report.config_directory.empty() ? std::nullopt
                                                       : std::optional(report.config_directory));
  for (const ConfigFile& file : report.config_files) {
    json->Key(file.name);
    json->BeginObject();
    json->Key("path");
    json->OptionalString(file.path.empty() ? std::nullopt : std::optional(file.path));
    json->Key("present");
    json->Bool(file.present);
    json->EndObject();
  }
  json->EndObject();
}

}  // namespace

std::string InfoText(const InfoReport& report) {
  TextReport text;
  text.Heading("Module", report.module.empty() ? "(not loaded)" : report.module);
  StartText(report.start, &text);
  HostText(report.host, &text);
  RuntimeText(report.runtime, &text);
  JvmText(report, &text);
  ClassPathText(report, &text);
  text.Heading("JDK location", report.jdk_location.value_or("not set"));
  text.Heading("JRE bin location", report.jre_bin_location.value_or("not set"));
  text.Heading("Log file",
               report.log_file + (report.log_file_from_bridge ? "" : " (its default place)"));
  text.Detail("logging", report.logging ? "on" : "off (kxhost --no-log)");
  ConfigText(report, &text);
  return text.Take();
}

// Each helper adds its keys to the one root object and must leave the nesting as it found it,
// since commas and indents depend on the open containers.
std::string InfoJson(const InfoReport& report) {
  JsonWriter json;
  json.BeginObject();
  json.Key("module");
  json.OptionalString(report.module.empty() ? std::nullopt : std::optional(report.module));
  StartJson(report.start, &json);
  HostJson(report.host, &json);
  RuntimeJson(report.runtime, &json);
  JvmJson(report, &json);
  json.Key("class_path");
  if (report.class_path) {
    PathEntriesJson(*report.class_path, &json);
  } else {
    json.Null();
  }
  json.Key("jdk_location");
  json.OptionalString(report.jdk_location);
  json.Key("jre_bin_location");
  json.OptionalString(report.jre_bin_location);
  json.Key("log");
  json.BeginObject();
  json.Key("file");
  json.String(report.log_file);
  json.Key("logging");
  json.Bool(report.logging);
  json.EndObject();
  ConfigJson(report, &json);
  json.EndObject();
  return json.Finish();
}

// kxhost info: what the module found and decided, as text or JSON; also
// when the JVM does not start (the status is 1 then).

int InfoCommand(const CommandLine& line) {
  // A session object is expected after a failed start too: it is used without a null test and
  // carries the outcome for the report.
  std::unique_ptr<Session> session = Session::Start(line.global, StartRequestFor(line));
  InfoReport report = CollectInfo(*session, line);
  std::string text = line.json ? InfoJson(report) : InfoText(report);
  std::fputs(text.c_str(), stdout);
  // Flushed before a failure is reported, so that the whole report is out before Report runs.
  std::fflush(stdout);
  if (!session->started()) return Report(kExitFailure, report.start.summary);
  return kExitOk;
}

}  // namespace kxhost
