// Native methods from C++ functions and lambdas: signatures deduced, values
// and objects both ways, on host threads and on threads Java started, C++
// exceptions turned into Java ones.
#include <optional>
#include <sstream>
#include <stdexcept>

#include "tests/face/face_test_support.h"

namespace kx_face_test {
namespace {

int Add(int a, int b) { return a + b; }

std::int64_t Sum(const std::vector<std::int32_t>& values) {
  // The total is 64 bits wide, so adding 32-bit elements does not overflow where an int would.
  std::int64_t total = 0;
  for (std::int32_t v : values) total += v;
  return total;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  // Extraction skips runs of white space, so " a bc  d " gives "a", "bc" and "d" with no empty
  // words.
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Each kind throws something the wrapper has to translate in its own way: two standard types with
// a Java counterpart, a plain runtime_error, a value that is no std::exception, and for any other
// kind an error that began as a Java exception.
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

// The lambdas capture nothing, so unary plus turns each into a function pointer, and being
// constexpr they can serve as template arguments of kx::native.
constexpr auto kShout = [](std::string text) { return text + "!"; };
// The noexcept is part of the function's type, so this one checks that kx::native also deduces a
// signature from a noexcept pointer.
constexpr auto kScale = [](std::vector<double> values, double factor) noexcept {
  for (double& v : values) v *= factor;
  return values;
};
// 'a' gives 'b', but '\x7F' gives the byte 0x80, which is not ASCII; the exceptions test uses that
// as a result that cannot go back to Java.
constexpr auto kNext = [](char c) { return static_cast<char>(c + 1); };

// The name lets kx::Ref<Builder> stand for a known Java class, so nAppend can be registered with
// its signature deduced, where a plain kx::Object needs one written out.
struct Builder {
  static constexpr char kName[] = "java/lang/StringBuilder";
};

kx::Ref<Builder> Append(kx::Ref<Builder> builder, const std::string& text) {
  // StringBuilder.append changes the builder in place and returns it; that second handle is
  // dropped and the one passed in is returned.
  builder.call<kx::Ref<Builder>>("append", text);
  return builder;
}
// A Java null arrives as an empty handle, so it is tested before the call.
std::string Describe(const kx::Object& o) { return o ? o.call<std::string>("toString") : "null"; }
kx::Object Same(kx::Object o) { return o; }
// Calls getName on the java.lang.Class object itself; the statics of the class it stands for would
// go through call_static.
std::string ClassName(const kx::Class& c) { return c.call<std::string>("getName"); }

// Holds a native's argument after the native has returned, which the rules for handles do not
// allow; Keep and UseKept exist to bring that error about.
std::optional<kx::Object> g_kept;
void Keep(kx::Object o) { g_kept = std::move(o); }
std::string UseKept() { return g_kept->call<std::string>("toString"); }

constexpr const char* kDescribeSig = "(Ljava/lang/Object;)Ljava/lang/String;";
constexpr const char* kSameSig = "(Ljava/lang/Object;)Ljava/lang/Object;";

class NativesTest : public FaceTest {
 protected:
  // The natives are registered again for each test, on the probe class that FaceTest::SetUp has
  // just looked up, so that call must come first.
  void SetUp() override {
    FaceTest::SetUp();
    probe.register_natives({kx::native<&Add>("nAdd"), kx::native<+kShout>("nShout"),
                            kx::native<&Sum>("nSum"), kx::native<&Words>("nWords"),
                            kx::native<+kScale>("nScale"), kx::native<+kNext>("nNext"),
                            kx::native<&Fail>("nFail")});
    // The signatures written out belong to natives that take or return kx::Object or kx::Class,
    // whose Java type cannot be deduced. nAppend and nUseKept need none, since Ref<Builder> and
    // std::string name their types.
    probe.register_natives(
        {kx::native<&Append>("nAppend"), kx::native<&Describe>("nDescribe", kx::sig(kDescribeSig)),
         kx::native<&Same>("nSame", kx::sig(kSameSig)),
         kx::native<&ClassName>("nClassName", kx::sig("(Ljava/lang/Class;)Ljava/lang/String;")),
         kx::native<&Keep>("nKeep", kx::sig("(Ljava/lang/Object;)V")),
         kx::native<&UseKept>("nUseKept")});
  }
};

TEST_F(NativesTest, ValuesCrossBothWays) {
  EXPECT_EQ(probe.call_static<int>("nAdd", 2, 3), 5);
  // The two bytes C3 A9 are one character, so this shows that text beyond ASCII survives the way
  // in and out.
  EXPECT_EQ(object.call<std::string>("nShout", "hey \xC3\xA9"), "hey \xC3\xA9!");
  EXPECT_EQ(probe.call_static<std::int64_t>("nSum", std::vector<std::int32_t>{1, 2, 3}), 6);
  EXPECT_EQ(probe.call_static<std::vector<std::string>>("nWords", " a bc  d "),
            (std::vector<std::string>{"a", "bc", "d"}));
  EXPECT_EQ(probe.call_static<std::vector<double>>("nScale", std::vector<double>{1, 2}, 1.5),
            (std::vector<double>{1.5, 3}));
  EXPECT_EQ(probe.call_static<char>("nNext", 'a'), 'b');
  ExpectNoJniWarnings();
}

// The Java method callFail returns the text of the exception it caught, so the checks see what
// Java code would see: the class chosen for the C++ type, then the message.
TEST_F(NativesTest, CppExceptionsBecomeJavaExceptions) {
  EXPECT_EQ(probe.call_static<std::string>("callFail", 0),
            "java.lang.IllegalArgumentException: bad kind");
  EXPECT_EQ(probe.call_static<std::string>("callFail", 1),
            "java.lang.IndexOutOfBoundsException: too far");
  EXPECT_EQ(probe.call_static<std::string>("callFail", 2), "java.lang.RuntimeException: plain");
  EXPECT_EQ(probe.call_static<std::string>("callFail", 3),
            "java.lang.RuntimeException: a C++ exception");
  // The Java error thrown inside the native does not come back as its own class; its text becomes
  // the message of a RuntimeException.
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

TEST_F(NativesTest, ObjectsCrossBothWays) {
  const kx::Class builder_class = TheVm().find_class("java/lang/StringBuilder");
  const kx::Class string_class = TheVm().find_class("java/lang/String");
  // Counted after the two class handles are made, since they hold references for the whole test.
  // Without JVMTI there is no count, and the comparison below is left out.
  const int refs_before = CanCountLocalRefs() ? LocalRefCount() : 0;
  // The loop makes a leak plain: one reference lost per round would add 500 to the count. The
  // handles made inside it are gone at the end of each round.
  for (int i = 0; i < 500; ++i) {
    const kx::Object built = probe.call_static<kx::Object>(
        "nAppend", kx::sig("(Ljava/lang/StringBuilder;Ljava/lang/String;)Ljava/lang/StringBuilder;"),
        builder_class.construct(std::string("ab")), std::string("c"));
    ASSERT_EQ(built.call<std::string>("toString"), "abc");
    ASSERT_EQ(probe.call_static<std::string>("nDescribe", kx::sig(kDescribeSig), built), "abc");
  }
  if (CanCountLocalRefs()) {
    EXPECT_EQ(LocalRefCount(), refs_before) << "the calls keep no reference";
  }
  const kx::Object same =
      probe.call_static<kx::Object>("nSame", kx::sig(kSameSig), std::string("same"));
  EXPECT_EQ(same.call<std::string>("toString"), "same");
  // Null goes through both ways: it enters as an empty handle, leaves as null, and the handle the
  // caller gets tests false.
  EXPECT_FALSE(probe.call_static<kx::Object>("nSame", kx::sig(kSameSig), nullptr));
  EXPECT_EQ(probe.call_static<std::string>("nDescribe", kx::sig(kDescribeSig), nullptr), "null");
  if (JvmNamesClasses()) {
    EXPECT_EQ(probe.call_static<std::string>(
                  "nClassName", kx::sig("(Ljava/lang/Class;)Ljava/lang/String;"), string_class),
              "java.lang.String");
  }
  ExpectNoJniWarnings();
}

// A native that takes or makes objects on threads that Java starts and ends:
// each call has its own bridge object, nothing is left for the thread's end.
TEST_F(NativesTest, ObjectNativesRunOnThreadsJavaStarted) {
  // Per thread and 200 calls: "abc" 200 times, and the digits of 0 .. 199.
  EXPECT_EQ(probe.call_static<std::string>("objectNativesOnJavaThreads", 8, 200), "8720");
  // Per thread, the text "abc" counts 3 for each call and the call's index adds its digits. With 2
  // calls that is 6 + 2 = 8, so 100 threads give 800. With 200 calls it is 600 + 490 = 1090, so 8
  // threads give 8720. The many short threads, in three rounds, put the weight on threads starting
  // and ending.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(probe.call_static<std::string>("objectNativesOnJavaThreads", 100, 2), "800");
  }
  ExpectNoJniWarnings();
}

TEST_F(NativesTest, AnObjectKeptBeyondItsCallIsAnError) {
  probe.call_static("nKeep", kx::sig("(Ljava/lang/Object;)V"), std::string("kept"));
  // g_kept still holds a value here, so UseKept reaches the handle; it is the handle that refuses
  // the call, because the native call it belonged to is over.
  const std::string text = probe.call_static<std::string>("callUseKept");
  EXPECT_EQ(text.rfind("java.lang.RuntimeException: kx: a kx::Object was used after", 0), 0u) << text;
  g_kept.reset();  // lets go of what it held, calling nothing
  ExpectNoJniWarnings();
}

TEST_F(NativesTest, SignaturesThatDoNotFitAreRefused) {
  struct Case {
    // A function pointer puts off building the method until KX_EXPECT_ERROR runs it, since
    // kx::native throws as soon as it is given a signature that does not fit.
    kx::NativeMethod (*make)();
    const char* problem;
  };
  // A signature must agree with the C++ function in more than its count. Same may return any
  // object, so a declared StringBuilder result is refused, while Append takes a StringBuilder and
  // cannot be declared to accept any Object. The last signature stops at the closing parenthesis
  // and so has no result type.
  const Case cases[] = {
      {[] { return kx::native<&Same>("nSame", kx::sig("(Ljava/lang/Object;)Ljava/lang/StringBuilder;")); },
       "does not fit the result type"},
      {[] { return kx::native<&Append>("nAppend", kx::sig("(Ljava/lang/Object;Ljava/lang/String;)Ljava/lang/StringBuilder;")); },
       "does not fit the parameter types"},
      {[] { return kx::native<&Describe>("nDescribe", kx::sig("(I)Ljava/lang/String;")); },
       "does not fit the parameter types"},
      {[] { return kx::native<&Describe>("nDescribe", kx::sig("(Ljava/lang/Object;I)Ljava/lang/String;")); },
       "does not fit the number of parameters"},
      {[] { return kx::native<&ClassName>("nClassName", kx::sig("(Ljava/lang/Class;)")); },
       "has no valid result type"},
  };
  for (const Case& each : cases) {
    const std::string what = KX_EXPECT_ERROR(each.make(), kx::Error, kInvalidArgument, 0);
    EXPECT_NE(what.find(each.problem), std::string::npos) << what;
  }
}

TEST_F(NativesTest, AMethodThatIsNotThereIsAJavaError) {
  // The C++ side is in order here, so kx::native succeeds and the JVM refuses the name at
  // registration; hence a JavaError with the bridge's code.
  const std::string what =
      KX_EXPECT_ERROR(probe.register_natives({kx::native<&Add>("noSuchNative")}), kx::JavaError,
                      kFail, -1001);
  EXPECT_NE(what.find("noSuchNative"), std::string::npos) << what;
  ExpectNoJniWarnings();
}

}  // namespace
}  // namespace kx_face_test
