#include "tools/kxhost/option_sources.h"

#include "common/product_table.h"
#include "tools/kxhost/text.h"

namespace kxhost {
namespace {

constexpr char kBuiltIn[] = "built-in default (";
constexpr char kLauncherSource[] =
    "kxhost, as java: no option list is configured (--product-defaults leaves it out)";

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool IsHook(const std::string& option) {
  return option == "vfprintf" || option == "exit" || option == "abort";
}

std::vector<std::string> DefaultOptions() {
  std::vector<std::string> options;
  for (const char16_t* option : kx_product::kDefaultJvmOptions)
    options.push_back(Utf16ToUtf8(option));
  return options;
}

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
  if (to - from != part.size()) return false;
  for (size_t i = 0; i < part.size(); ++i) {
    if (options[from + i] != part[i]) return false;
  }
  return true;
}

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
  ConfiguredSources sources(context);
  std::vector<std::string> default_options = DefaultOptions();
  std::vector<std::string> default_properties = DefaultProperties();
  size_t properties_at =
      to >= from + default_properties.size() ? to - default_properties.size() : to;
  bool default_properties_in_force = !context.development_host && properties_at != to &&
                                     Equal(options, properties_at, to, default_properties);
  if (default_properties_in_force) {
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

std::vector<SourcedOption> AttributeOptions(const std::vector<std::string>& arguments,
                                            const OptionContext& context) {
  std::vector<SourcedOption> out;
  size_t tool = std::min(context.tool_options.size(), arguments.size());
  for (size_t i = 0; i < tool; ++i) out.push_back({arguments[i], "JAVA_TOOL_OPTIONS"});
  size_t tail =
      context.user_options.size() + context.launcher_options.size() + context.kxhost_options.size();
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
      break;
    }
    ++at;
  }
  AttributeConfigured(arguments, at, end, context, &out);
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

}  // namespace kxhost
