// Native methods from C++ functions and lambdas: signatures deduced, values
// both ways, C++ exceptions turned into Java ones.
#include <sstream>
#include <stdexcept>

#include "tests/face/face_test_support.h"

namespace kx_face_test {
namespace {

int Add(int a, int b) { return a + b; }

std::int64_t Sum(const std::vector<std::int32_t>& values) {
  std::int64_t total = 0;
  for (std::int32_t v : values) total += v;
  return total;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

void Fail(int kind) {
  switch (kind) {
    case 0:
      throw std::invalid_argument("bad kind");
    case 1:
      throw std::out_of_range("too far");
    case 2:
      throw std::runtime_error("plain");
    case 3:
      throw 42;
    default:
      TheVm().find_class("no.such.Class");  // a kx::JavaError
  }
}

constexpr auto kShout = [](std::string text) { return text + "!"; };
constexpr auto kScale = [](std::vector<double> values, double factor) noexcept {
  for (double& v : values) v *= factor;
  return values;
};
constexpr auto kNext = [](char c) { return static_cast<char>(c + 1); };

class NativesTest : public FaceTest {
 protected:
  void SetUp() override {
    FaceTest::SetUp();
    probe.register_natives({kx::native<&Add>("nAdd"), kx::native<+kShout>("nShout"),
                            kx::native<&Sum>("nSum"), kx::native<&Words>("nWords"),
                            kx::native<+kScale>("nScale"), kx::native<+kNext>("nNext"),
                            kx::native<&Fail>("nFail")});
  }
};

TEST_F(NativesTest, ValuesCrossBothWays) {
  EXPECT_EQ(probe.call_static<int>("nAdd", 2, 3), 5);
  EXPECT_EQ(object.call<std::string>("nShout", "hey \xC3\xA9"), "hey \xC3\xA9!");
  EXPECT_EQ(probe.call_static<std::int64_t>("nSum", std::vector<std::int32_t>{1, 2, 3}), 6);
  EXPECT_EQ(probe.call_static<std::vector<std::string>>("nWords", " a bc  d "),
            (std::vector<std::string>{"a", "bc", "d"}));
  EXPECT_EQ(probe.call_static<std::vector<double>>("nScale", std::vector<double>{1, 2}, 1.5),
            (std::vector<double>{1.5, 3}));
  EXPECT_EQ(probe.call_static<char>("nNext", 'a'), 'b');
  ExpectNoJniWarnings();
}

TEST_F(NativesTest, CppExceptionsBecomeJavaExceptions) {
  EXPECT_EQ(probe.call_static<std::string>("callFail", 0),
            "java.lang.IllegalArgumentException: bad kind");
  EXPECT_EQ(probe.call_static<std::string>("callFail", 1),
            "java.lang.IndexOutOfBoundsException: too far");
  EXPECT_EQ(probe.call_static<std::string>("callFail", 2), "java.lang.RuntimeException: plain");
  EXPECT_EQ(probe.call_static<std::string>("callFail", 3),
            "java.lang.RuntimeException: a C++ exception");
  EXPECT_EQ(probe.call_static<std::string>("callFail", 4),
            "java.lang.RuntimeException: java.lang.NoClassDefFoundError: no/such/Class");
  // A value that does not fit, on the way back into Java.
  EXPECT_EQ(KX_EXPECT_ERROR(probe.call_static<char>("nNext", '\x7F'), kx::JavaError, kFail, -1001)
                .rfind("java.lang.IllegalArgumentException: ", 0),
            0u);
  EXPECT_EQ(probe.call_static<std::string>("callFail", 0),
            "java.lang.IllegalArgumentException: bad kind")
      << "nothing left pending";
  ExpectNoJniWarnings();
}

TEST_F(NativesTest, AMethodThatIsNotThereIsAJavaError) {
  const std::string what =
      KX_EXPECT_ERROR(probe.register_natives({kx::native<&Add>("noSuchNative")}), kx::JavaError,
                      kFail, -1001);
  EXPECT_NE(what.find("noSuchNative"), std::string::npos) << what;
  ExpectNoJniWarnings();
}

}  // namespace
}  // namespace kx_face_test
