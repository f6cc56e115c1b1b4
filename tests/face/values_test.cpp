// Every deduced type both ways: as argument and result of static and
// instance methods (each through its bridge slot or the JNIEnv route) and as
// a static and instance field, checked against Java's own view of the value.
#include <cfloat>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "tests/face/face_test_support.h"

namespace kx_face_test {
namespace {

template <typename T>
struct Values;

template <>
struct Values<bool> {
  static constexpr char code[] = "Z";
  static std::vector<std::pair<bool, std::string>> Cases() {
    return {{true, "true"}, {false, "false"}};
  }
};
template <>
struct Values<std::int8_t> {
  static constexpr char code[] = "B";
  static std::vector<std::pair<std::int8_t, std::string>> Cases() {
    return {{-128, "-128"}, {127, "127"}, {-1, "-1"}, {0, "0"}};
  }
};
template <>
struct Values<char16_t> {
  static constexpr char code[] = "C";
  static std::vector<std::pair<char16_t, std::string>> Cases() {
    return {{u'A', "41"}, {u'\u00e9', "e9"}, {u'\uffff', "ffff"}, {0xD83D, "d83d"}, {0, "0"}};
  }
};
template <>
struct Values<std::int16_t> {
  static constexpr char code[] = "S";
  static std::vector<std::pair<std::int16_t, std::string>> Cases() {
    return {{-32768, "-32768"}, {32767, "32767"}, {-1, "-1"}};
  }
};
template <>
struct Values<int> {
  static constexpr char code[] = "I";
  static std::vector<std::pair<int, std::string>> Cases() {
    return {{std::numeric_limits<int>::min(), "-2147483648"},
            {std::numeric_limits<int>::max(), "2147483647"},
            {-1, "-1"}};
  }
};
template <>
struct Values<std::int64_t> {
  static constexpr char code[] = "J";
  static std::vector<std::pair<std::int64_t, std::string>> Cases() {
    return {{std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
            {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
            {std::int64_t{1} << 40, "1099511627776"}};
  }
};
template <>
struct Values<float> {
  static constexpr char code[] = "F";
  static std::vector<std::pair<float, std::string>> Cases() {
    return {{1.5f, "1.5"}, {-0.0f, "-0.0"}, {FLT_MAX, "3.4028235E38"}, {FLT_TRUE_MIN, "1.4E-45"}};
  }
};
template <>
struct Values<double> {
  static constexpr char code[] = "D";
  static std::vector<std::pair<double, std::string>> Cases() {
    return {{0.1, "0.1"},
            {-2.5, "-2.5"},
            {DBL_MAX, "1.7976931348623157E308"},
            {DBL_TRUE_MIN, "4.9E-324"}};
  }
};

// Bit for bit, so that -0.0 is not 0.0.
template <typename T>
bool Same(T left, T right) {
  return std::memcmp(&left, &right, sizeof(T)) == 0;
}

template <typename T>
class DeducedTypeTest : public FaceTest {};

using DeducedTypes =
    ::testing::Types<bool, std::int8_t, char16_t, std::int16_t, int, std::int64_t, float, double>;
TYPED_TEST_SUITE(DeducedTypeTest, DeducedTypes);

TYPED_TEST(DeducedTypeTest, CrossesBothWays) {
  using T = TypeParam;
  const std::string code = Values<T>::code;
  for (const auto& [value, java] : Values<T>::Cases()) {
    SCOPED_TRACE(java);
    EXPECT_TRUE(Same(this->probe.template call_static<T>("s" + code, value), value));
    EXPECT_EQ(this->Seen(), java) << "static argument";
    EXPECT_TRUE(Same(this->object.template call<T>("i" + code, value), value));
    EXPECT_EQ(this->Seen(), java) << "instance argument";

    this->probe.set_static("fs" + code, value);
    EXPECT_EQ(this->probe.template call_static<std::string>("showStatic", "fs" + code), java);
    EXPECT_TRUE(Same(this->probe.template get_static<T>("fs" + code), value));
    this->object.set("fi" + code, value);
    EXPECT_EQ(this->object.template call<std::string>("show", "fi" + code), java);
    EXPECT_TRUE(Same(this->object.template get<T>("fi" + code), value));
  }
}

using ValuesTest = FaceTest;

TEST_F(ValuesTest, VoidMethodsRun) {
  probe.set_static("runs", 0);
  probe.call_static("sRun");
  object.call("iRun");
  object.call<void>("iRun");
  EXPECT_EQ(probe.get_static<int>("runs"), 3);
}

// Nine arguments of every kind in one list: through the JNIEnv's jvalue
// array (a static int result) and through the bridge's variadic slot (a
// static String result).
TEST_F(ValuesTest, MixedArgumentListsArriveWhole) {
  const std::string expected = "7 1099511627776 2.5 text true e9 -2 -3 0.5";
  EXPECT_EQ(probe.call_static<int>("sSum", 7, std::int64_t{1} << 40, 2.5, "text", true, u'\u00e9',
                                   std::int16_t{-2}, std::int8_t{-3}, 0.5f),
            7);
  EXPECT_EQ(Seen(), expected);
  probe.set_static("seen", "");
  EXPECT_EQ(
      probe.call_static<std::string>("sSumText", 7, std::int64_t{1} << 40, 2.5, std::string("text"),
                                     true, u'\u00e9', std::int16_t{-2}, std::int8_t{-3}, 0.5f),
      expected);
  EXPECT_EQ(object.call<int>("iSum", 7, std::int64_t{1} << 40, 2.5, std::string_view("text"), true,
                             u'\u00e9', std::int16_t{-2}, std::int8_t{-3}, 0.5f),
            7);
  EXPECT_EQ(Seen(), expected);
}

// Plain C++ integer and char types cross as the Java type of their width
// (size_t and unsigned as int, char as an ASCII char), by value both ways;
// a value that does not fit is a kx::Error, before or after the call.
TEST_F(ValuesTest, PlainCppTypesCrossWhereTheValueFits) {
  EXPECT_EQ(probe.call_static<unsigned>("sI", 7u), 7u);
  EXPECT_EQ(Seen(), "7");
  EXPECT_EQ(probe.call_static<std::size_t>("sI", std::size_t{2147483647}), 2147483647u);
  EXPECT_EQ(object.call<long long>("iJ", -5LL), -5LL);
  if constexpr (!std::is_same_v<unsigned long long, std::size_t>) {  // else it is an int
    EXPECT_EQ(probe.call_static<unsigned long long>("sJ", 9223372036854775807ULL),
              9223372036854775807ULL);
  }
  EXPECT_EQ(probe.call_static<char>("sC", 'x'), 'x');
  EXPECT_EQ(Seen(), "78");
  probe.set_static("fsI", 40u);
  EXPECT_EQ(probe.get_static<std::size_t>("fsI"), 40u);
  object.set("fiC", 'q');
  EXPECT_EQ(object.get<char>("fiC"), 'q');
  EXPECT_EQ((probe.call_static<std::string>("sSumText", 1u, 2LL, 0.5, "t", true, 'c',
                                            std::int16_t{3}, std::int8_t{4}, 1.5f)),
            "1 2 0.5 t true 63 3 4 1.5");

  struct Case {
    const char* label;
    std::function<void()> call;
  };
  std::vector<Case> cases = {
      {"unsigned past int", [&] { probe.call_static<int>("sI", 2147483648u); }},
      {"size_t past int", [&] { probe.call_static<int>("sI", std::size_t{1} << 40); }},
      {"unsigned long long past long or int",
       [&] { probe.call_static<std::int64_t>("sJ", 9223372036854775808ULL); }},
      {"a char of UTF-8", [&] { probe.call_static<char16_t>("sC", '\xC3'); }},
      {"a negative result as unsigned", [&] { probe.call_static<unsigned>("sI", -1); }},
      {"a negative result as size_t", [&] { object.call<std::size_t>("iI", -1); }},
      {"a char result past ASCII", [&] { probe.call_static<char>("sC", u'\u00e9'); }},
      {"a negative field as unsigned",
       [&] {
         probe.set_static("fsI", -3);
         probe.get_static<unsigned>("fsI");
       }},
  };
  if constexpr (!std::is_same_v<unsigned long long, std::size_t>) {
    cases.push_back({"a negative long as unsigned long long",
                     [&] { probe.call_static<unsigned long long>("sJ", std::int64_t{-1}); }});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string what = KX_EXPECT_ERROR(c.call(), kx::Error, kInvalidArgument, 0);
    EXPECT_NE(what.find("fit"), std::string::npos) << what;
  }
}

}  // namespace
}  // namespace kx_face_test
