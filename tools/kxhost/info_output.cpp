// The two forms of "kxhost info": aligned text for people, JSON for tools.
#include <cstdio>

#include "tools/kxhost/info_report.h"
#include "tools/kxhost/json_writer.h"

namespace kxhost {
namespace {

const char* YesNo(bool value) { return value ? "yes" : "no"; }

class TextReport {
 public:
  void Heading(const std::string& name, const std::string& value) { Line(name, value, 0); }
  void Detail(const std::string& name, const std::string& value) { Line(name, value, 2); }
  void Item(const std::string& value) {
    out_ += "  " + (value.empty() ? "(empty entry)" : value) + "\n";
  }
  std::string Take() { return out_; }

 private:
  void Line(const std::string& name, const std::string& value, size_t indent) {
    std::string label = std::string(indent, ' ') + name;
    label.resize(std::max<size_t>(label.size() + 1, 20), ' ');
    out_ += label + value + "\n";
  }
  std::string out_;
};

void HostText(const HostKind& host, TextReport* text) {
  text->Heading("Host", host.kind + " (" + host.executable + ")");
  text->Detail("development host", YesNo(host.developmentHost));
  text->Detail("Java host", YesNo(host.javaHost));
  text->Detail("product family", host.family);
  text->Detail("service title", host.serviceTitle);
  text->Detail("product key", host.productKey);
}

void RuntimeText(const RuntimeReport& runtime, TextReport* text) {
  text->Heading("Java runtime",
                runtime.library.empty() ? "(no libjvm.so mapped)" : runtime.library);
  text->Detail("found through", runtime.foundBy);
  if (runtime.pathAdded.empty()) text->Detail("added to PATH", "nothing");
  for (const std::string& entry : runtime.pathAdded) text->Detail("added to PATH", entry);
  text->Detail("PATH before", runtime.pathBefore.value_or("(not set)"));
}

void ConfigText(const InfoReport& report, TextReport* text) {
  text->Heading("Configuration", report.configDirectory.empty()
                                     ? "default places (KX170_CONFIG_DIR not set)"
                                     : "KX170_CONFIG_DIR=" + report.configDirectory);
  for (const ConfigFile& file : report.configFiles) {
    text->Detail(file.name, file.path.empty() ? "(no place: HOME not set)"
                                              : file.path + (file.present ? "" : " (not present)"));
  }
}

void RuntimeJson(const RuntimeReport& runtime, JsonWriter* json) {
  json->Key("java_runtime");
  json->BeginObject();
  json->Key("library");
  json->OptionalString(runtime.library.empty() ? std::nullopt : std::optional(runtime.library));
  json->Key("found_through");
  json->String(runtime.foundBy);
  json->Key("path_added");
  json->StringArray(runtime.pathAdded);
  json->Key("path_before");
  json->OptionalString(runtime.pathBefore);
  json->Key("path_after");
  json->OptionalString(runtime.pathAfter);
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
  json->Bool(host.developmentHost);
  json->Key("java_host");
  json->Bool(host.javaHost);
  json->Key("product_family");
  json->String(host.family);
  json->Key("service_title");
  json->String(host.serviceTitle);
  json->Key("product_key");
  json->String(host.productKey);
  json->EndObject();
}

void ConfigJson(const InfoReport& report, JsonWriter* json) {
  json->Key("configuration");
  json->BeginObject();
  json->Key("directory");
  json->OptionalString(report.configDirectory.empty() ? std::nullopt
                                                      : std::optional(report.configDirectory));
  for (const ConfigFile& file : report.configFiles) {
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
  text.Heading("Module", report.module);
  HostText(report.host, &text);
  RuntimeText(report.runtime, &text);
  text.Heading("JVM", report.createdHere ? "created here" : "joined (it already ran)");
  text.Detail("Java version", report.javaVersion.value_or("not available"));
  if (report.classPath) {
    text.Heading("Class path", std::to_string(report.classPath->size()) + " entries");
    for (const std::string& entry : *report.classPath) text.Item(entry);
  } else {
    text.Heading("Class path", "not available");
  }
  text.Heading("JDK location", report.jdkLocation.value_or("not set"));
  text.Heading("JRE bin location", report.jreBinLocation.value_or("not set"));
  text.Heading("Log file", report.logFile);
  text.Detail("logging", report.logging ? "on" : "off (kxhost --no-log)");
  ConfigText(report, &text);
  return text.Take();
}

std::string InfoJson(const InfoReport& report) {
  JsonWriter json;
  json.BeginObject();
  json.Key("module");
  json.String(report.module);
  HostJson(report.host, &json);
  RuntimeJson(report.runtime, &json);
  json.Key("jvm");
  json.BeginObject();
  json.Key("created_here");
  json.Bool(report.createdHere);
  json.Key("java_version");
  json.OptionalString(report.javaVersion);
  json.EndObject();
  json.Key("class_path");
  if (report.classPath) {
    json.StringArray(*report.classPath);
  } else {
    json.Null();
  }
  json.Key("jdk_location");
  json.OptionalString(report.jdkLocation);
  json.Key("jre_bin_location");
  json.OptionalString(report.jreBinLocation);
  json.Key("log");
  json.BeginObject();
  json.Key("file");
  json.String(report.logFile);
  json.Key("logging");
  json.Bool(report.logging);
  json.EndObject();
  ConfigJson(report, &json);
  json.EndObject();
  return json.Finish();
}

}  // namespace kxhost
