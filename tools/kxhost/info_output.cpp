// The two forms of "kxhost info": aligned text for people, JSON for tools.
#include <cstdio>

#include "tools/kxhost/info_report.h"
#include "tools/kxhost/json_writer.h"

namespace kxhost {
namespace {

const char* YesNo(bool value) { return value ? "yes" : "no"; }

// The empty path is tested before exists, so a blank class path entry shows as "(empty entry)"
// whatever its flag says; otherwise it would print as a bare indent or a lone "(missing)".
std::string Marked(const PathEntry& entry) {
  if (entry.path.empty()) return "(empty entry)";
  return entry.exists ? entry.path : entry.path + "  (missing)";
}

// Goes by the exists flag alone, so an empty entry counts as missing when its flag is false,
// although Marked shows it without that word.
size_t MissingCount(const std::vector<PathEntry>& entries) {
  size_t missing = 0;
  for (const PathEntry& entry : entries) missing += entry.exists ? 0 : 1;
  return missing;
}

// Integer division drops the remainder: 1572864 bytes give "1 MB", and anything under 1048576
// bytes gives "0 MB". The JSON form writes the exact byte count instead.
std::string Megabytes(int64_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MB"; }

// Collects the report as lines in one string. Headings start at the margin and details two blanks
// in, yet their values share one column, because Line counts the indent as part of the label.
// Items skip the column and are just indented.
class TextReport {
 public:
  void Heading(const std::string& name, const std::string& value) { Line(name, value, 0); }
  void Detail(const std::string& name, const std::string& value) { Line(name, value, 2); }
  void Item(const std::string& value) { out_ += "  " + value + "\n"; }
  std::string Take() { return out_; }

 private:
  void Line(const std::string& name, const std::string& value, size_t indent) {
    std::string label = std::string(indent, ' ') + name;
    // Pads the label to 20 characters, or to one more than its length when it is longer, so at
    // least one blank always parts it from the value. "built-in defaults" with its indent has 19
    // characters and gets one blank; a label of 22 would grow to 23 and push its value out of the
    // column.
    label.resize(std::max<size_t>(label.size() + 1, 20), ' ');
    out_ += label + value + "\n";
  }
  std::string out_;
};

// failed_step decides between the two forms: with kDone one line is written, and the reason,
// messages and log are left out even if they are filled.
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

void RuntimeText(const RuntimeReport& runtime, TextReport* text) {
  text->Heading("Java runtime", runtime.library.empty() ? "none loaded" : runtime.library);
  text->Detail("found through", runtime.found_by);
  // An empty list would print no line at all in the loop below, so the absence is stated here.
  if (runtime.path_added.empty()) text->Detail("added to PATH", "nothing");
  for (const std::string& entry : runtime.path_added) text->Detail("added to PATH", entry);
  // An unset PATH reads "(not set)", while a PATH that is set but empty leaves the value blank.
  text->Detail("PATH before", runtime.path_before.value_or("(not set)"));
}

// The launcher options and the option list stand outside the test for a running JVM, so a failed
// start still shows what kxhost would add and what its command line asked for.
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
      // Each option brings its own leading blank, which is why "in force:" ends without one.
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
  // Absent and empty differ here: without a list the reason is given, while an empty list prints
  // "0, in the JVM's order". A JVM can run and still have no list, hence the two reasons.
  if (!jvm.options) {
    text->Heading("JVM options", jvm.running ? "not known: the Java VM does not report them"
                                             : "not known: the Java VM did not start");
    // With no list from the JVM, kxhost's own options are the ones left to show. When there is a
    // list they are not printed separately.
    for (const std::string& option : report.command_line_options) {
      text->Item(option + "  (kxhost's command line)");
    }
  } else {
    text->Heading("JVM options", std::to_string(jvm.options->size()) + ", in the JVM's order");
    for (const SourcedOption& option : *jvm.options)
      text->Item(option.text + "  <- " + option.source);
    // Lists just the files that do not exist; those that do are visible in the option text
    // already. The JSON form writes both sorts.
    for (const PathEntry& entry : jvm.boot_class_path) {
      if (!entry.exists) text->Detail("missing file", entry.path);
    }
  }
}

// An absent class path is explained and ends the section; an empty one goes on and prints "0
// entries".
void ClassPathText(const InfoReport& report, TextReport* text) {
  if (!report.class_path) {
    text->Heading("Class path",
                  report.jvm.running ? "not available" : "not known: the Java VM did not start");
    return;
  }
  size_t missing = MissingCount(*report.class_path);
  // The missing part is added only when there is something to count: three entries with one
  // missing give "3 entries, 1 missing".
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
    // Three cases: an empty path means there was no place to look, a path without the file gets
    // "(not present)", and a file that is there shows its path alone.
    text->Detail(file.name, file.path.empty() ? "(no place: HOME not set)"
                                              : file.path + (file.present ? "" : " (not present)"));
  }
}

// Like the other helpers that write a key first, this adds a member to an object the caller has
// already opened, and must close whatever it opens itself. Each Key has to be followed by exactly
// one value.
void StartJson(const StartOutcome& start, JsonWriter* json) {
  json->Key("start");
  json->BeginObject();
  json->Key("ok");
  json->Bool(start.failed_step == StartStep::kDone);
  json->Key("failed_step");
  // The optional type is spelled out because nullopt and a plain name have no common type for the
  // conditional. The test is the same as for "ok", so a step is named exactly when "ok" is false.
  json->OptionalString(start.failed_step == StartStep::kDone
                           ? std::nullopt
                           : std::optional<std::string>(StartStepName(start.failed_step)));
  json->Key("reason");
  json->OptionalString(start.summary.empty() ? std::nullopt : std::optional(start.summary));
  json->Key("jvm_messages");
  json->StringArray(start.jvm_messages);
  json->EndObject();
}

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
  // Both PATH values are handed on as optionals, which keeps an unset variable apart from an empty
  // one. The text form shows only the value before.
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

// Writes a value without a key, so the caller must call Key first. Empty paths go out as they are,
// not as the text form's "(empty entry)", and an empty list becomes an empty array.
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
  // The writer has no call for an optional number, so both branches are needed to give the key its
  // one value.
  if (jvm.max_heap) {
    json->Number(*jvm.max_heap);
  } else {
    json->Null();
  }
  json->Key("defaults_in_force");
  json->StringArray(jvm.defaults_in_force);
  json->Key("launcher_options");
  json->StringArray(report.launcher_options);
  // Closes "jvm" here: the option list, boot class path and command line options that follow are
  // members of the outer object, beside "jvm" and not inside it.
  json->EndObject();

  json->Key("jvm_options");
  // Null means the options are not known, an empty array that the JVM reported none.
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

void ConfigJson(const InfoReport& report, JsonWriter* json) {
  json->Key("configuration");
  json->BeginObject();
  json->Key("directory");
  json->OptionalString(report.config_directory.empty() ? std::nullopt
                                                       : std::optional(report.config_directory));
  for (const ConfigFile& file : report.config_files) {
    // File names serve as keys next to "directory", so they must differ from it and from each
    // other, or the object would hold a key twice.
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
  // The note marks a path that kxhost worked out itself and did not get from the bridge. The JSON
  // form does not carry this distinction.
  text.Heading("Log file",
               report.log_file + (report.log_file_from_bridge ? "" : " (its default place)"));
  text.Detail("logging", report.logging ? "on" : "off (kxhost --no-log)");
  ConfigText(report, &text);
  return text.Take();
}

// Opens the outer object that the helpers write their members into, and closes it last. Values
// that are unknown are still written, as null, so a reader finds the same top-level keys whether
// or not the JVM started.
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
  // Finish supplies the closing line break, which InfoCommand relies on because fputs adds none.
  return json.Finish();
}

}  // namespace kxhost
