// The built-in defaults that stand in for the product's registry keys: the
// system class path (relative to the module's directory), two JVM options
// and one system property. The option key is spelt "KXJVMConfig" here and
// requested as "KXJVMconfig"; registry names match without regard to case.
#include "config/default_table.h"

#include <iterator>

#include "config/profile.h"

namespace {

constexpr KX_RegDefaultEntry Key(const char16_t* name) {
  return {KX_REG_KEY_BEGIN, name, nullptr, {}};
}
constexpr KX_RegDefaultEntry Value(const char16_t* name, const char16_t* value) {
  return {KX_REG_VALUE, name, value, {}};
}
constexpr KX_RegDefaultEntry End() { return {KX_REG_KEY_END, nullptr, nullptr, {}}; }
constexpr KX_RegDefaultEntry TableEnd() { return {KX_REG_TABLE_END, nullptr, nullptr, {}}; }

}  // namespace

static_assert(std::size(kx_profile::kDefaultJvmOptions) == 2 &&
                  std::size(kx_profile::kDefaultJvmProperties) == 1,
              "the table below lists every default option and property");

const KX_RegDefaultEntry KX_DefaultRegistry[28] = {
    Key(u"ROOT"),
    Key(u"Java"),
    Key(u"KXRTConfig"),
    Key(u"KXSysclasspath"),
    Value(u"Count", u"10"),
    Value(u"0", kx_profile::kDefaultSystemJars[0]),
    Value(u"1", kx_profile::kDefaultSystemJars[1]),
    Value(u"2", kx_profile::kDefaultSystemJars[2]),
    Value(u"3", kx_profile::kDefaultSystemJars[3]),
    Value(u"4", kx_profile::kDefaultSystemJars[4]),
    Value(u"5", kx_profile::kDefaultSystemJars[5]),
    Value(u"6", kx_profile::kDefaultSystemJars[6]),
    Value(u"7", kx_profile::kDefaultSystemJars[7]),
    Value(u"8", kx_profile::kDefaultSystemJars[8]),
    Value(u"9", kx_profile::kDefaultSystemJars[9]),
    End(),
    Key(u"KXJVMConfig"),
    Value(u"Count", u"2"),
    Value(u"0", kx_profile::kDefaultJvmOptions[0]),
    Value(u"1", kx_profile::kDefaultJvmOptions[1]),
    End(),
    Key(u"KXJVMprops"),
    Value(kx_profile::kDefaultJvmProperties[0].name, kx_profile::kDefaultJvmProperties[0].value),
    End(),
    End(),
    End(),
    End(),
    TableEnd(),
};
