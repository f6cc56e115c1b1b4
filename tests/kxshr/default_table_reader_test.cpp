#include <vector>

#include "tests/kxshr/kxshr_test_util.h"

namespace kxshr_test {
namespace {

constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80070002u);

KX_RegDefaultEntry Key(const char16_t* name) { return {KX_REG_KEY_BEGIN, name, nullptr, {}}; }
KX_RegDefaultEntry Value(const char16_t* name, const char16_t* value) {
  return {KX_REG_VALUE, name, value, {}};
}
KX_RegDefaultEntry End() { return {KX_REG_KEY_END, nullptr, nullptr, {}}; }
KX_RegDefaultEntry TableEnd() { return {KX_REG_TABLE_END, nullptr, nullptr, {}}; }

// Keys nested as in the module's table, with values in table order.
const KX_RegDefaultEntry kTable[] = {
    Key(u"ROOT"),
    Key(u"Java"),
    Key(u"KXJVMConfig"),
    Value(u"Count", u"2"),
    Value(u"0", u"-Xmx128m"),
    End(),
    End(),
    End(),
    TableEnd(),
};

KeyPtr OpenTable(const KX_RegDefaultEntry* table, HRESULT* hr = nullptr) {
  IKX_RegKey* key = reinterpret_cast<IKX_RegKey*>(uintptr_t{1});
  HRESULT result = OpenDefaultRegistry(table, &key);
  if (hr != nullptr) *hr = result;
  if (result < 0) {
    EXPECT_EQ(key, nullptr);
  }
  return KeyPtr(result < 0 ? nullptr : key);
}

std::vector<std::pair<std::u16string, std::u16string>> AllValues(IKX_RegKey* key) {
  std::vector<std::pair<std::u16string, std::u16string>> values;
  IKX_String* name = nullptr;
  IKX_String* data = nullptr;
  for (int32_t i = 0; key->EnumValue(i, &name, &data) >= 0; ++i) {
    StringPtr owned_name(name), owned_data(data);
    values.emplace_back(TextOf(name), TextOf(data));
  }
  return values;
}

class KxshrDefaultTable : public ConfigDirTest {};

TEST_F(KxshrDefaultTable, AnswersFromTheTable) {
  KeyPtr root = OpenTable(kTable);
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(AllValues(root.get()).empty());
  KeyPtr java = OpenSubKey(root.get(), u"Java");
  ASSERT_NE(java, nullptr);
  EXPECT_TRUE(AllValues(java.get()).empty());

  // The module asks for "KXJVMconfig"; the table says "KXJVMConfig".
  KeyPtr options = OpenSubKey(root.get(), u"java\\KXJVMconfig");
  ASSERT_NE(options, nullptr);
  std::vector<std::pair<std::u16string, std::u16string>> expected = {{u"Count", u"2"},
                                                                     {u"0", u"-Xmx128m"}};
  EXPECT_EQ(AllValues(options.get()), expected);
  EXPECT_EQ(QueryString(options.get(), u"count"), u"2");

  HRESULT hr = S_OK;
  EXPECT_EQ(OpenSubKey(root.get(), u"Java\\KXJVMprops", &hr), nullptr);
  EXPECT_EQ(hr, kNotFound);
  QueryString(options.get(), u"1", &hr);
  EXPECT_EQ(hr, kNotFound);
}

// The key holds its own copy: the table may go away while it is open.
TEST_F(KxshrDefaultTable, KeyOutlivesTheTable) {
  std::vector<std::u16string> texts = {u"R", u"Sub", u"name", u"value"};
  auto table = std::make_unique<std::vector<KX_RegDefaultEntry>>(std::vector<KX_RegDefaultEntry>{
      Key(texts[0].c_str()), Value(u"AtRoot", u"1"), Key(texts[1].c_str()),
      Value(texts[2].c_str(), texts[3].c_str()), End(), End(), TableEnd()});
  KeyPtr root = OpenTable(table->data());
  ASSERT_NE(root, nullptr);
  table.reset();
  texts.clear();
  EXPECT_EQ(QueryString(root.get(), u"atroot"), u"1");
  KeyPtr sub = OpenSubKey(root.get(), u"SUB");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(QueryString(sub.get(), u"NAME"), u"value");
}

// A key whose name no path can reach keeps its values (and its subkeys) to
// itself: none of them shows in the key above it.
TEST_F(KxshrDefaultTable, KeysNoPathReachesKeepTheirValues) {
  std::vector<KX_RegDefaultEntry> table = {Key(u"ROOT"),
                                           Key(u"A"),
                                           Value(u"a", u"1"),
                                           Key(u""),
                                           Value(u"hidden", u"x"),
                                           Key(u"Deep"),
                                           Value(u"d", u"y"),
                                           End(),
                                           End(),
                                           Key(u"B\\C"),
                                           Value(u"hidden", u"z"),
                                           End(),
                                           Value(u"after", u"2"),
                                           End(),
                                           End(),
                                           TableEnd()};
  KeyPtr root = OpenTable(table.data());
  ASSERT_NE(root, nullptr);
  KeyPtr a = OpenSubKey(root.get(), u"A");
  ASSERT_NE(a, nullptr);
  std::vector<std::pair<std::u16string, std::u16string>> expected = {{u"a", u"1"},
                                                                     {u"after", u"2"}};
  EXPECT_EQ(AllValues(a.get()), expected);
  HRESULT hr = S_OK;
  EXPECT_EQ(OpenSubKey(a.get(), u"Deep", &hr), nullptr);
  EXPECT_EQ(OpenSubKey(a.get(), u"B\\C", &hr), nullptr);
  EXPECT_EQ(hr, kNotFound);
}

TEST_F(KxshrDefaultTable, RefusesTablesWithABrokenStructure) {
  struct Case {
    const char* name;
    std::vector<KX_RegDefaultEntry> records;
  } cases[] = {
      {"empty table", {TableEnd()}},
      {"value first", {Value(u"a", u"b"), End(), TableEnd()}},
      {"end first", {End(), TableEnd()}},
      {"key left open", {Key(u"ROOT"), Key(u"A"), End(), TableEnd()}},
      {"end too many", {Key(u"ROOT"), End(), End(), TableEnd()}},
      {"second root", {Key(u"ROOT"), End(), Key(u"OTHER"), End(), TableEnd()}},
      {"key without name", {Key(u"ROOT"), Key(nullptr), End(), End(), TableEnd()}},
      {"value without name", {Key(u"ROOT"), Value(nullptr, u"x"), End(), TableEnd()}},
      {"value without data", {Key(u"ROOT"), Value(u"x", nullptr), End(), TableEnd()}},
      {"unknown kind", {Key(u"ROOT"), {7, u"x", u"y", {}}, End(), TableEnd()}},
      {"negative kind", {Key(u"ROOT"), {-1, u"x", u"y", {}}, End(), TableEnd()}},
  };
  for (const Case& c : cases) {
    HRESULT hr = S_OK;
    EXPECT_EQ(OpenTable(c.records.data(), &hr), nullptr) << c.name;
    EXPECT_EQ(hr, E_INVALIDARG) << c.name;
  }
  IKX_RegKey* key = nullptr;
  EXPECT_EQ(OpenDefaultRegistry(nullptr, &key), E_INVALIDARG);
  EXPECT_EQ(OpenDefaultRegistry(kTable, nullptr), E_INVALIDARG);
}

// A table without an end record is read only up to a bound, never past it;
// nesting is bounded as in the registry.
TEST_F(KxshrDefaultTable, StopsAtTheRecordAndDepthLimits) {
  std::vector<KX_RegDefaultEntry> endless(65536, End());
  endless[0] = Key(u"ROOT");
  for (size_t i = 1; i + 1 < endless.size(); i += 2) endless[i] = Key(u"k");
  std::vector<KX_RegDefaultEntry> deep(1, Key(u"ROOT"));
  for (int i = 0; i < 600; ++i) deep.push_back(Key(u"k"));
  deep.insert(deep.end(), 601, End());
  deep.push_back(TableEnd());
  for (const auto* table : {&endless, &deep}) {
    HRESULT hr = S_OK;
    EXPECT_EQ(OpenTable(table->data(), &hr), nullptr);
    EXPECT_EQ(hr, E_INVALIDARG);
  }
}

TEST_F(KxshrDefaultTable, OutOfMemoryIsReported) {
  SharedDiagnostic(KX_DIAG_FAIL_ALLOCATION, 1);
  HRESULT hr = S_OK;
  EXPECT_EQ(OpenTable(kTable, &hr), nullptr);
  EXPECT_EQ(hr, E_OUTOFMEMORY);
}

}  // namespace
}  // namespace kxshr_test
