// Arrays both ways: every primitive type as std::vector (deduced), String[]
// as std::vector<std::string>, object arrays as std::vector<kx::Object>
// (with the signature's element class), arrays as fields, null arrays, and
// the elements of a large array in place.
#include <functional>
#include <numeric>
#include <vector>

#include "tests/face/face_test_support.h"

namespace kx_face_test {
namespace {

template <typename T>
class PrimitiveArrayTest : public FaceTest {};

template <typename T>
std::vector<T> Sample();
template <>
std::vector<bool> Sample() { return {true, false, true}; }
template <>
std::vector<std::int8_t> Sample() { return {-128, 0, 127}; }
template <>
std::vector<char16_t> Sample() { return {u'a', 0xD83D, 0}; }
template <>
std::vector<std::int16_t> Sample() { return {-32768, 5, 32767}; }
template <>
std::vector<std::int32_t> Sample() { return {INT32_MIN, 0, INT32_MAX}; }
template <>
std::vector<std::int64_t> Sample() { return {INT64_MIN, 1, INT64_MAX}; }
template <>
std::vector<float> Sample() { return {1.5f, -0.0f, 3e38f}; }
template <>
std::vector<double> Sample() { return {0.1, -2.5, 1e308}; }

using ElementTypes = ::testing::Types<bool, std::int8_t, char16_t, std::int16_t, std::int32_t,
                                      std::int64_t, float, double>;
TYPED_TEST_SUITE(PrimitiveArrayTest, ElementTypes);

// java.util.Arrays.copyOf has an overload for every primitive array: the
// deduced signature "([TI)[T" finds it.
TYPED_TEST(PrimitiveArrayTest, CrossesBothWays) {
  using T = TypeParam;
  kx::Class arrays = TheVm().find_class("java/util/Arrays");
  const std::vector<T> sample = Sample<T>();
  EXPECT_EQ(arrays.call_static<std::vector<T>>("copyOf", sample, 3), sample);
  EXPECT_EQ(arrays.call_static<std::vector<T>>("copyOf", sample, 2),
            std::vector<T>(sample.begin(), sample.begin() + 2));
  EXPECT_EQ(arrays.call_static<std::vector<T>>("copyOf", std::vector<T>(), 0), std::vector<T>());
  EXPECT_EQ(arrays.call_static<std::vector<T>>("copyOf", sample, 4).size(), 4u);
  ExpectNoJniWarnings();
  constexpr const char* kHashCode = kx::detail::kMethodSignature<int, std::vector<T>>.chars;
  if (!ClassLibraryHas("java/util/Arrays", "hashCode", kHashCode)) {
    GTEST_SKIP() << "the JVM's class library has no java.util.Arrays.hashCode" << kHashCode;
  }
  EXPECT_EQ(arrays.call_static<int>("hashCode", sample),
            arrays.call_static<int>("hashCode", arrays.call_static<std::vector<T>>(
                                                    "copyOf", sample, 3)));
  ExpectNoJniWarnings();
}

using ArraysTest = FaceTest;

TEST_F(ArraysTest, PinnedCalls) {
  const kx::Vm& vm = TheVm();
  std::vector<std::int32_t> a = vm.find_class("java/util/Arrays")
                                    .call_static<std::vector<std::int32_t>>(
                                        "copyOf", std::vector<std::int32_t>{4, 5, 6}, 2);
  EXPECT_EQ(a, (std::vector<std::int32_t>{4, 5}));
  std::vector<std::string> parts = vm.find_class("java/lang/String")
                                       .construct(std::string("a,b,c"))
                                       .call<std::vector<std::string>>("split", std::string(","));
  EXPECT_EQ(parts, (std::vector<std::string>{"a", "b", "c"}));
  ExpectNoJniWarnings();
}

TEST_F(ArraysTest, TextArraysCrossBothWays) {
  const std::vector<std::string> texts = {"", "plain", "\xF0\x9F\x98\x80 astral",
                                          std::string("nul\0inside", 10)};
  EXPECT_EQ(probe.call_static<std::vector<std::string>>("sTexts", texts), texts);
  EXPECT_EQ(Seen(), "4");
  EXPECT_EQ(probe.call_static<std::vector<std::string>>("sTexts", std::vector<std::string>()),
            std::vector<std::string>());
  KX_EXPECT_ERROR(probe.call_static<std::vector<std::string>>("sTexts",
                                                              std::vector<std::string>{"\xC3"}),
                  kx::Error, kInvalidArgument, 0);
  const std::string what = KX_EXPECT_ERROR(
      probe.call_static<std::vector<std::string>>("nullInside"), kx::Error, kNullPointer, 0);
  EXPECT_NE(what.find("null string at index 1"), std::string::npos) << what;
  ExpectNoJniWarnings();
  // A String[] where CharSequence[] is declared.
  constexpr char kJoin[] = "(Ljava/lang/CharSequence;[Ljava/lang/CharSequence;)Ljava/lang/String;";
  if (!ClassLibraryHas("java/lang/String", "join", kJoin)) {
    GTEST_SKIP() << "the JVM's class library has no String.join";
  }
  EXPECT_EQ(TheVm().find_class("java/lang/String").call_static<std::string>(
                "join", kx::sig(kJoin), "-", std::vector<std::string>{"x", "y"}),
            "x-y");
  ExpectNoJniWarnings();
}

TEST_F(ArraysTest, ObjectArraysTakeTheSignaturesElementClass) {
  kx::Object list = probe.get_static<kx::Object>("fsList", kx::sig("Ljava/util/List;"));
  std::vector<kx::Object> lists;
  lists.push_back(probe.get_static<kx::Object>("fsList", kx::sig("Ljava/util/List;")));
  lists.emplace_back();
  EXPECT_EQ(probe.call_static<std::string>("sizes", kx::sig("([Ljava/util/List;)Ljava/lang/String;"),
                                           lists),
            "2 null");
  std::vector<kx::Object> elements =
      list.call<std::vector<kx::Object>>("toArray", kx::sig("()[Ljava/lang/Object;"));
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(elements[1].call<std::string>("toString"), "y");
  kx::Object back = TheVm().find_class("java/util/Arrays").call_static<kx::Object>(
      "asList", kx::sig("([Ljava/lang/Object;)Ljava/util/List;"), elements);
  EXPECT_EQ(back.call<std::string>("toString"), list.call<std::string>("toString"));
  ExpectNoJniWarnings();
  // An element of another class: Java refuses to store it.
  if (!JvmChecksArrayStores()) {
    GTEST_SKIP() << "the JVM's SetObjectArrayElement stores an element of another class without "
                    "an ArrayStoreException";
  }
  std::vector<kx::Object> wrong;
  wrong.push_back(probe.construct());
  const std::string what = KX_EXPECT_ERROR(
      probe.call_static<std::string>("sizes", kx::sig("([Ljava/util/List;)Ljava/lang/String;"),
                                     wrong),
      kx::JavaError, kFail, -1001);
  EXPECT_NE(what.find("ArrayStoreException"), std::string::npos) << what;
  ExpectNoJniWarnings();
}

TEST_F(ArraysTest, ArraysAsFieldsAndNullArrays) {
  probe.set_static("fsInts", std::vector<int>{1, 2});
  EXPECT_EQ(probe.get_static<std::vector<int>>("fsInts"), (std::vector<int>{1, 2}));
  EXPECT_EQ(probe.call_static<std::int64_t>("sum", probe.get_static<std::vector<int>>("fsInts")), 3);
  KX_EXPECT_ERROR(probe.call_static<std::vector<int>>("noInts"), kx::Error, kNullPointer, 0);
  struct Case {
    const char* label;
    std::function<void()> call;
  };
  const std::vector<Case> refused = {
      {"int[] read as long[]",
       [&] { probe.call_static<std::vector<std::int64_t>>("countUp", kx::sig("(I)[I"), 3); }},
      {"Object[] read as String[]",
       [&] { probe.call_static<std::vector<std::string>>("make", kx::sig("()[Ljava/lang/Object;")); }},
      {"int[] passed as long[]",
       [&] { probe.call_static<std::int64_t>("sum", kx::sig("([J)J"), std::vector<int>{1}); }},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.label);
    KX_EXPECT_ERROR(c.call(), kx::Error, kInvalidArgument, 0);
  }
  ExpectNoJniWarnings();
}

// The elements of a large array, read and changed in place.
TEST_F(ArraysTest, ElementsInPlace) {
  constexpr int kCount = 1 << 20;
  kx::Object big = probe.call_static<kx::Object>("countUp", kx::sig("(I)[I"), kCount);
  std::int64_t total = 0;
  big.with_elements<std::int32_t>([&](std::int32_t* data, std::size_t size) {
    ASSERT_EQ(size, static_cast<std::size_t>(kCount));
    total = std::accumulate(data, data + size, std::int64_t{0});
    data[0] = 1000;
  });
  EXPECT_EQ(total, std::int64_t{kCount} * (kCount - 1) / 2);
  EXPECT_EQ(probe.call_static<std::int64_t>("sum", kx::sig("([I)J"), big), total + 1000);
  const std::string what = KX_EXPECT_ERROR(
      big.with_elements<std::int64_t>([](std::int64_t*, std::size_t) {}), kx::Error,
      kInvalidArgument, 0);
  EXPECT_NE(what.find("long[]"), std::string::npos) << what;
  EXPECT_THROW(big.with_elements<std::int32_t>([](std::int32_t*, std::size_t) {
    throw std::runtime_error("body failed");
  }),
               std::runtime_error);
  EXPECT_EQ(probe.call_static<std::int64_t>("sum", kx::sig("([I)J"), big), total + 1000);
  ExpectNoJniWarnings();
}

}  // namespace
}  // namespace kx_face_test
