// Java exceptions and other failures: the text is the bridge's (also on the
// routes that go through the JNIEnv), the code -1001, nothing is left
// pending, and failures that are not Java exceptions are plain kx::Error.
#include <functional>
#include <vector>

#include "tests/face/face_test_support.h"
#include "tests/support/test_support.h"

namespace kx_face_test {
namespace {

using ExceptionTest = FaceTest;

constexpr int32_t kJavaCode = -1001;

TEST_F(ExceptionTest, ContractParseInt) {
  try {
    TheVm().find_class("java/lang/Integer").call_static<int>("parseInt", std::string("x"));
    ADD_FAILURE() << "no exception";
  } catch (const kx::JavaError& e) {
    EXPECT_STREQ(e.what(), "java.lang.NumberFormatException: For input string: \"x\"");
    EXPECT_EQ(e.code(), kJavaCode);
    EXPECT_EQ(static_cast<uint32_t>(e.hresult()), kFail);
    const kx::Error& base = e;
    const std::runtime_error& runtime = e;
    EXPECT_EQ(base.code(), kJavaCode);
    EXPECT_STREQ(runtime.what(), e.what());
  }
  EXPECT_FALSE(TheVm().env()->ExceptionCheck());
}

// The bridge's own text for IllegalStateException(message), from a raw
// bridge call of a static method that returns an object.
std::string BridgeText(const kx::Class& probe, const std::string& message) {
  IKX_JavaVM* bridge = TheVm().bridge();
  JNIEnv* env = TheVm().env();
  std::u16string units = kx_test::ToUtf16(message);
  jstring text = env->NewString(reinterpret_cast<const jchar*>(units.data()),
                                static_cast<jsize>(units.size()));
  jobject out = nullptr;
  EXPECT_EQ(static_cast<uint32_t>(bridge->CallStaticObjectMethod(
                &out, static_cast<jclass>(probe.ref()), "sThrowObject",
                "(Ljava/lang/String;)Ljava/lang/Object;", text)),
            kFail);
  env->DeleteLocalRef(text);
  int32_t code = 0;
  EXPECT_EQ(bridge->GetLastErrorCode(&code), 0);
  EXPECT_EQ(code, kJavaCode);
  IKX_String* error = nullptr;
  EXPECT_EQ(bridge->GetLastErrorText(&error), 0);
  return kx::detail::take_text(error);
}

struct Route {
  const char* label;
  std::function<void(const kx::Class&, const kx::Object&, const std::string&)> call;
};

const std::vector<Route>& Routes() {
  static const std::vector<Route> routes = {
      {"static int, JNIEnv",
       [](auto& p, auto&, auto& m) { p.template call_static<int>("sThrowInt", m); }},
      {"static long, JNIEnv",
       [](auto& p, auto&, auto& m) { p.template call_static<std::int64_t>("sThrowLong", m); }},
      {"static text, slot",
       [](auto& p, auto&, auto& m) { p.template call_static<std::string>("sThrowText", m); }},
      {"static void, slot", [](auto& p, auto&, auto& m) { p.call_static("sThrowVoid", m); }},
      {"instance int, slot", [](auto&, auto& o, auto& m) { o.template call<int>("iThrowInt", m); }},
      {"instance char, JNIEnv",
       [](auto&, auto& o, auto& m) { o.template call<char16_t>("iThrowChar", m); }},
  };
  return routes;
}

TEST_F(ExceptionTest, EveryRouteGivesTheBridgesText) {
  const std::string prefix = "java.lang.IllegalStateException: ";
  const std::string astral = "\xF0\x9F\x98\x80";
  const std::vector<std::pair<const char*, std::string>> messages = {
      {"plain", "boom"},
      {"astral", astral + " ok"},
      {"embedded nul", std::string("a\0b", 3)},
      {"longer than a record", std::string(600, 'x')},
      {"a pair cut by the record's end", std::string(477, 'x') + astral},
  };
  for (const auto& labelled : messages) {
    const std::string& message = labelled.second;
    SCOPED_TRACE(labelled.first);
    const std::string expected = BridgeText(probe, message);
    if (message == "boom") {
      EXPECT_EQ(expected, prefix + "boom");
    } else if (message.size() == 600) {
      EXPECT_EQ(expected, prefix + std::string(511 - prefix.size(), 'x'));
    }
    for (const Route& route : Routes()) {
      SCOPED_TRACE(route.label);
      const std::string what =
          KX_EXPECT_ERROR(route.call(probe, object, message), kx::JavaError, kFail, kJavaCode);
      EXPECT_EQ(what, expected);
      EXPECT_FALSE(TheVm().env()->ExceptionCheck());
    }
  }
}

// An exception whose toString fails: the face's own route keeps its class
// name; the bridge's slots give the bridge's fixed text.
TEST_F(ExceptionTest, AnExceptionWithoutTextKeepsItsClassName) {
  for (int kind : {0, 1}) {  // toString throws; toString gives null
    SCOPED_TRACE(kind);
    EXPECT_EQ(
        KX_EXPECT_ERROR(probe.call_static<int>("sBadInt", kind), kx::JavaError, kFail, kJavaCode),
        JvmNamesClasses() ? "kxface.Probe$BadText" : "KXJava Unknown Exception");
    EXPECT_EQ(KX_EXPECT_ERROR(probe.call_static<kx::Object>("sBadObject",
                                                            kx::sig("(I)Ljava/lang/Object;"), kind),
                              kx::JavaError, kFail, kJavaCode),
              "KXJava Unknown Exception");
    EXPECT_FALSE(TheVm().env()->ExceptionCheck());
  }
}

// The JVM words a missing member its own way per lookup; each route gives
// that text as a JavaError.
TEST_F(ExceptionTest, MissingMembersAreJavaErrors) {
  const std::string method = "java.lang.NoSuchMethodError: ";
  const std::string field = "java.lang.NoSuchFieldError: ";
  const std::vector<std::pair<std::string, std::function<void()>>> cases = {
      {method, [&] { probe.call_static<int>("nope"); }},
      {method, [&] { probe.call_static<bool>("nope"); }},
      {method, [&] { object.call<int>("nope"); }},
      {method, [&] { object.call<char16_t>("nope"); }},
      {method, [&] { probe.construct(2.5); }},
      {field, [&] { probe.get_static<int>("nope"); }},
      {field, [&] { probe.get_static<std::int16_t>("nope"); }},
      {field, [&] { probe.get_static<std::int64_t>("nope"); }},
      {field, [&] { object.get<int>("nope"); }},
      {field, [&] { object.set("nope", 1); }},
      {field, [&] { probe.set_static("nope", "x"); }},
  };
  for (const auto& expected : cases) {
    const std::string& prefix = expected.first;
    const std::function<void()>& call = expected.second;
    const std::string what = KX_EXPECT_ERROR(call(), kx::JavaError, kFail, kJavaCode);
    EXPECT_EQ(what.rfind(prefix, 0), 0u) << what;
    EXPECT_NE(what.find(what.find("<init>") != std::string::npos ? "<init>" : "nope"),
              std::string::npos)
        << what;
    EXPECT_FALSE(TheVm().env()->ExceptionCheck());
  }
}

TEST_F(ExceptionTest, AConstructorThatThrows) {
  EXPECT_EQ(KX_EXPECT_ERROR(probe.construct(true), kx::JavaError, kFail, kJavaCode),
            "java.lang.IllegalArgumentException: the constructor refused");
  EXPECT_FALSE(TheVm().env()->ExceptionCheck());
}

// The bridge records a missing class with code 0; the face throws it as the
// Java error it is, like every other failure on the Java side.
TEST_F(ExceptionTest, AMissingClassIsAJavaError) {
  EXPECT_EQ(KX_EXPECT_ERROR(TheVm().find_class("no.such.Thing"), kx::JavaError, kFail, kJavaCode),
            "java.lang.NoClassDefFoundError: no/such/Thing");
  EXPECT_FALSE(TheVm().env()->ExceptionCheck());
}

TEST_F(ExceptionTest, NullHandlesAreErrors) {
  KX_EXPECT_ERROR(kx::Object().call<int>("hashCode"), kx::Error, kNullPointer, 0);
  KX_EXPECT_ERROR(kx::Class().call_static<int>("x"), kx::Error, kNullPointer, 0);
  KX_EXPECT_ERROR(kx::Global().call<int>("hashCode"), kx::Error, kNullPointer, 0);
  KX_EXPECT_ERROR(object.global().call_static<int>("sI", 1), kx::Error, kInvalidArgument, 0);
  KX_EXPECT_ERROR(probe.call_static<int>(static_cast<const char*>(nullptr)), kx::Error,
                  kInvalidArgument, 0);
  EXPECT_FALSE(object.global().is_class());
  EXPECT_TRUE(probe.global().is_class());
}

// The bridge describes a Java exception (ExceptionDescribe: its heading goes
// to the JVM's log, its stack trace to System.err); the JNIEnv route does
// the same, so the log reads alike whichever route met the exception.
TEST_F(ExceptionTest, TheJNIEnvRouteDescribesTheExceptionLikeTheBridge) {
  auto headings = [] {
    const std::string log = kx_test::ReadFile(LogFile());
    size_t count = 0;
    for (size_t at = log.find("Exception in thread"); at != std::string::npos;
         at = log.find("Exception in thread", at + 1)) {
      ++count;
    }
    return count;
  };
  const size_t before = headings();
  KX_EXPECT_ERROR(probe.call_static<int>("sThrowInt", "m"), kx::JavaError, kFail, kJavaCode);
  EXPECT_EQ(headings(), before + 1) << "the JNIEnv route";
  KX_EXPECT_ERROR(probe.call_static<std::string>("sThrowText", "m"), kx::JavaError, kFail,
                  kJavaCode);
  EXPECT_EQ(headings(), before + 2) << "the bridge's slot";
}

}  // namespace
}  // namespace kx_face_test
