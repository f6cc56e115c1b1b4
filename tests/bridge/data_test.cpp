// Strings, static fields, arrays and service state.
#include <cstring>
#include <vector>

#include "tests/bridge/bridge_test_support.h"
#include "tests/support/test_support.h"

namespace kx_bridge_test {
namespace {

// Moves strings, field values and array contents between Java and native buffers through the
// bridge and compares them with values worked out here. Java-side inputs come from static methods
// of the fixture class, and JavaString chooses the signature that fits the method. Output buffers
// and variables are filled with marker values first, so that a write past the end, or a write on
// failure, shows up. Array and field errors are read back from the bridge's last-error record,
// while the service test checks the locations and the log file name.
class DataTest : public BridgeTest {
 protected:
  jstring JavaString(const char* method, jint argument = 0) {
    const bool takes_int = std::strcmp(method, "ofLength") == 0;
    return static_cast<jstring>(StaticObject(
        method, takes_int ? "(I)Ljava/lang/String;" : "()Ljava/lang/String;", argument));
  }
  // Unit i is 'A' + i % 26, so the text wraps after Z: Letters(27) ends in A again. The tests
  // expect the same pattern from the Java method ofLength.
  std::u16string Letters(int n) {
    std::u16string text;
    for (int i = 0; i < n; ++i) text += static_cast<char16_t>(u'A' + i % 26);
    return text;
  }
};

TEST_F(DataTest, NewStringCarriesTextUnchanged) {
  const std::u16string cases[] = {u"", u"plain", u"Gr\u00fc\u00dfe \u4e16\u754c", u"x\U0001F600y",
                                  Letters(600)};
  for (const auto& text : cases) {
    jstring string = nullptr;
    ASSERT_EQ(vm->NewString(&string, text.c_str()), S_OK);
    EXPECT_EQ(JavaText(env, string), text);
    int32_t length = -1;
    ASSERT_EQ(vm->GetStringLength(&length, string), S_OK);
    EXPECT_EQ(length, static_cast<int32_t>(text.size()));
    vm->DeleteLocalRef(string);
  }
}

TEST_F(DataTest, CopyStringCharsCutsAtCapacityAndAtU0000) {
  // The capacity includes the ending zero. With 512 units, lengths 600 and 512 are both cut to
  // 511, length 511 fits exactly, and a capacity of 1 leaves room for the zero only.
  const struct {
    const char* method;
    int length;
    int32_t capacity;
    std::u16string expected;
  } cases[] = {
      {"ofLength", 600, 512, Letters(511)},
      {"ofLength", 512, 512, Letters(511)},
      {"ofLength", 511, 512, Letters(511)},
      {"ofLength", 3, 512, Letters(3)},
      {"ofLength", 5, 1, u""},
      {"withNul", 0, 512, u"a"},
      {"surrogates", 0, 512, u"x\U0001F600y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.length));
    jstring string = JavaString(c.method, c.length);
    // Eight marker units beyond the stated capacity keep an overrun inside the vector and make it
    // visible.
    std::vector<char16_t> buffer(c.capacity + 8, u'#');
    int32_t capacity = c.capacity;
    ASSERT_EQ(vm->CopyStringChars(buffer.data(), &capacity, string), S_OK);
    EXPECT_EQ(capacity, c.capacity);
    EXPECT_EQ(std::u16string(buffer.data()), c.expected);
    // The copied stretch is zero-filled after an inner U+0000, then ended.
    int32_t stretch = std::min<int32_t>(env->GetStringLength(string), c.capacity - 1);
    // For length 600 and capacity 512, stretch is 511 and only the ending zero at index 511 is
    // checked; index 512 must still hold the marker. After an inner U+0000 the loop covers the
    // rest of the stretch too.
    for (int32_t i = static_cast<int32_t>(c.expected.size()); i <= stretch; ++i) {
      EXPECT_EQ(buffer[i], 0) << i;
    }
    EXPECT_EQ(buffer[stretch + 1], u'#') << "wrote past the copied stretch";
    vm->DeleteLocalRef(string);
  }
}

TEST_F(DataTest, CopyStringCharsRefusesABufferWithoutRoom) {
  jstring string = JavaString("ofLength", 4);
  char16_t buffer[2] = {u'#', u'#'};
  // A capacity of 0 cannot hold even the ending zero, so the call is refused before the buffer is
  // touched. A null capacity pointer gets the same answer.
  int32_t capacity = 0;
  EXPECT_EQ(vm->CopyStringChars(buffer, &capacity, string), E_INVALIDARG);
  EXPECT_EQ(buffer[0], u'#');
  EXPECT_EQ(vm->CopyStringChars(buffer, nullptr, string), E_INVALIDARG);
  vm->DeleteLocalRef(string);
}

TEST_F(DataTest, GetStringStopsAtU0000) {
  const struct {
    const char* method;
    int length;
    std::u16string expected;
  } cases[] = {{"withNul", 0, u"a"},
               {"surrogates", 0, u"x\U0001F600y"},
               {"ofLength", 600, Letters(600)},
               {"ofLength", 0, u""}};
  for (const auto& c : cases) {
    jstring string = JavaString(c.method, c.length);
    IKX_String* text = nullptr;
    ASSERT_EQ(vm->GetString(&text, string), S_OK) << c.method;
    EXPECT_EQ(TakeText(text), c.expected) << c.method;
    vm->DeleteLocalRef(string);
  }
  IKX_String* text = nullptr;
  // A null Java string fails, and text keeps its null start value, so there is no string object to
  // take over.
  EXPECT_EQ(vm->GetString(&text, nullptr), E_FAIL);
  EXPECT_EQ(text, nullptr);
}

TEST_F(DataTest, StaticFields) {
  int32_t number = 0;
  ASSERT_EQ(vm->GetStaticIntField(&number, fixture, "staticInt"), S_OK);
  EXPECT_EQ(number, 42);
  // The second element stands guard: a 32-bit store of -1234 into the first would overwrite it.
  int16_t pair[2] = {0x1111, 0x2222};
  ASSERT_EQ(vm->GetStaticShortField(&pair[0], fixture, "staticShort"), S_OK);
  EXPECT_EQ(pair[0], -1234);
  EXPECT_EQ(pair[1], 0x2222) << "wrote past two bytes";
  EXPECT_EQ(ErrorText(vm), u"<none>");
}

TEST_F(DataTest, StaticFieldErrors) {
  const struct {
    const char* label;
    jclass cls;
    const char* name;
    bool is_short;
    std::u16string text;
  } cases[] = {
      {"missing int", fixture, "missing", false,
       MissingMemberText(env, fixture, Member::kStaticField, "missing", "I")},
      {"missing short", fixture, "missing", true,
       MissingMemberText(env, fixture, Member::kStaticField, "missing", "S")},
      {"wrong type", fixture, "staticLong", false,
       MissingMemberText(env, fixture, Member::kStaticField, "staticLong", "I")},
      {"null class", nullptr, "staticInt", false, u"KXJava Internal Exception"},
      {"null name", fixture, nullptr, true, u"KXJava Internal Exception"},
  };
  for (const auto& c : cases) {
    int32_t number = 99;
    int16_t small = 99;
    const HRESULT result = c.is_short ? vm->GetStaticShortField(&small, c.cls, c.name)
                                      : vm->GetStaticIntField(&number, c.cls, c.name);
    EXPECT_EQ(result, E_FAIL) << c.label;
    EXPECT_EQ(number, 99) << c.label;
    EXPECT_EQ(small, 99) << c.label;
    EXPECT_EQ(ErrorText(vm), c.text) << c.label;
    EXPECT_EQ(ErrorCode(vm), -1001) << c.label;
    EXPECT_FALSE(env->ExceptionCheck()) << c.label;
  }
}

TEST_F(DataTest, StringArrays) {
  jobjectArray array = nullptr;
  ASSERT_EQ(vm->NewStringArray(&array, 3), S_OK);
  ASSERT_EQ(env->GetArrayLength(array), 3);
  // The check runs in Java and takes an Object, so it can be handed whatever the new array holds
  // in a slot.
  jmethodID is_empty = env->GetStaticMethodID(fixture, "isEmptyString", "(Ljava/lang/Object;)Z");
  for (jsize i = 0; i < 3; ++i) {
    jobject element = env->GetObjectArrayElement(array, i);
    EXPECT_TRUE(env->CallStaticBooleanMethod(fixture, is_empty, element)) << i;
    env->DeleteLocalRef(element);
  }

  jstring value = nullptr;
  ASSERT_EQ(vm->NewString(&value, u"set"), S_OK);
  ASSERT_EQ(vm->SetObjectArrayElement(array, 2, value), S_OK);
  jobject stored = env->GetObjectArrayElement(array, 2);
  EXPECT_EQ(JavaText(env, static_cast<jstring>(stored)), u"set");
  env->DeleteLocalRef(stored);

  // Index 3 is the first one past the end of three elements. The bridge turns the Java exception
  // into its record and leaves nothing pending.
  EXPECT_EQ(vm->SetObjectArrayElement(array, 3, value), E_FAIL);
  EXPECT_EQ(ErrorText(vm),
            u"java.lang.ArrayIndexOutOfBoundsException: Index 3 out of bounds for length 3");
  EXPECT_EQ(ErrorCode(vm), -1001);
  // A jclass handle is itself a reference to a java.lang.Class object, which a String[] cannot
  // store.
  EXPECT_EQ(vm->SetObjectArrayElement(array, 0, fixture), E_FAIL) << "a Class in a String[]";
  EXPECT_EQ(ErrorText(vm),
            u"java.lang.ArrayStoreException: type mismatch: can not store java.lang.Class to "
            u"java.lang.String[0]");
  EXPECT_EQ(vm->SetObjectArrayElement(nullptr, 0, value), E_FAIL);
  EXPECT_EQ(ErrorText(vm), u"KXJava Internal Exception");
  EXPECT_FALSE(env->ExceptionCheck());

  jobjectArray empty = nullptr;
  ASSERT_EQ(vm->NewStringArray(&empty, 0), S_OK);
  EXPECT_EQ(env->GetArrayLength(empty), 0);
  vm->DeleteLocalRef(empty);
  vm->DeleteLocalRef(value);
  vm->DeleteLocalRef(array);
}

TEST_F(DataTest, NewByteArray) {
  jbyteArray array = nullptr;
  ASSERT_EQ(vm->NewByteArray(&array, 10), S_OK);
  EXPECT_EQ(env->GetArrayLength(array), 10);
  vm->DeleteLocalRef(array);
  EXPECT_EQ(vm->NewByteArray(&array, -1), E_FAIL);
  EXPECT_EQ(ErrorText(vm), u"java.lang.NegativeArraySizeException: -1");
  EXPECT_EQ(ErrorCode(vm), -1001);
}

// ReadByteArray and WriteByteArray copy from the first element, whatever
// the second argument says, and refuse counts outside the array.
TEST_F(DataTest, ByteCopiesAtAndPastTheBounds) {
  // The array has 10 elements, so 10 is the largest accepted count and 11 the first refused one.
  // Zero is a valid copy that moves nothing.
  const struct {
    int32_t count;
    bool accepted;
  } cases[] = {{0, true}, {4, true}, {10, true}, {11, false}, {-1, false}, {1 << 30, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    // A new array is needed in each round, because an accepted write changes its contents.
    auto array = static_cast<jbyteArray>(StaticObject("bytes", "(I)[B", 10));
    unsigned char destination[16];
    std::memset(destination, 0xEE, sizeof destination);
    // If the 7 were used as an offset, a count of 4 would already run past element 9. It is
    // accepted, and the bytes come from element 0.
    const HRESULT read = vm->ReadByteArray(array, 7, c.count, destination);
    const int copied = c.accepted ? c.count : 0;
    // Element i starts as i + 1. For a count of 4 the destination holds 1, 2, 3, 4 and then 0xEE,
    // and after the write the array holds four times 0x40 and then 5 to 10.
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(destination[i], i < copied ? i + 1 : 0xEE) << i;
    }

    unsigned char source[16];
    std::memset(source, 0x40, sizeof source);
    // For the count of 1 << 30 the source has only 16 bytes, so the refusal has to come before any
    // byte is copied.
    const HRESULT written = vm->WriteByteArray(array, 3, source, c.count);
    jbyte elements[10];
    env->GetByteArrayRegion(array, 0, 10, elements);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(elements[i], i < copied ? 0x40 : i + 1) << i;

    if (c.accepted) {
      EXPECT_EQ(read, S_OK);
      EXPECT_EQ(written, S_OK);
      EXPECT_EQ(ErrorText(vm), u"<none>");
    } else {
      EXPECT_EQ(read, E_FAIL);
      EXPECT_EQ(written, E_FAIL);
      EXPECT_EQ(ErrorText(vm), u"KXJava Byte count is negative or exceeds the array length");
      EXPECT_EQ(ErrorCode(vm), -1001);
    }
    vm->DeleteLocalRef(array);
  }
  // The null array is refused before the null destination matters.
  EXPECT_EQ(vm->ReadByteArray(nullptr, 0, 1, nullptr), E_FAIL);
  EXPECT_EQ(ErrorText(vm), u"KXJava Internal Exception");
}

TEST_F(DataTest, ServiceState) {
  IKX_String* text = nullptr;
  ASSERT_EQ(vm->GetJDKLocation(&text), S_OK);
  EXPECT_EQ(TakeText(text), kJdkLocation);
  ASSERT_EQ(vm->GetJREBinLocation(&text), S_OK);
  EXPECT_EQ(TakeText(text), kJreBinLocation);

  ASSERT_EQ(vm->GetLogFileName(&text), S_OK);
  EXPECT_EQ(TakeText(text), kx_test::ToUtf16(LogFile()));
  const std::u16string other = kx_test::ToUtf16(PrepareHome() + "/data/other.out");
  // SetLogFileName switches logging on again, which LoggingSwitches in internals_test.cpp checks.
  EXPECT_EQ(vm->SetLogging(0), S_OK);
  EXPECT_EQ(vm->SetLogFileName(other.c_str()), S_OK);
  ASSERT_EQ(vm->GetLogFileName(&text), S_OK);
  EXPECT_EQ(TakeText(text), other);

  // Starts at -1, so that 1 can only come from the call.
  int32_t created = -1;
  EXPECT_EQ(vm->IsJVMCreatedHere(&created), S_OK);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(vm->IsJVMCreatedHere(nullptr), E_INVALIDARG);
}

TEST_F(DataTest, ClassPathAndVersionOfACreatedJvm) {
  // Asks the JVM directly for a system property, as an independent source for the comparison. The
  // text is copied into result before the references are deleted.
  auto property = [&](const char* name) {
    jclass system = env->FindClass("java/lang/System");
    jmethodID get =
        env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
    jstring key = env->NewStringUTF(name);
    auto value = static_cast<jstring>(env->CallStaticObjectMethod(system, get, key));
    std::u16string result = JavaText(env, value);
    env->DeleteLocalRef(value);
    env->DeleteLocalRef(key);
    env->DeleteLocalRef(system);
    return result;
  };
  IKX_String* text = nullptr;
  ASSERT_EQ(vm->GetClassPath(&text), S_OK);
  const std::u16string class_path = TakeText(text);
  // The module started this JVM itself, so the class path it reports must be the one the JVM runs
  // with.
  EXPECT_EQ(class_path, property("java.class.path"));
  EXPECT_NE(class_path.find(kx_test::ToUtf16(FixtureJar())), std::u16string::npos);
  ASSERT_EQ(vm->GetJavaVersion(&text), S_OK);
  EXPECT_EQ(TakeText(text), property("java.version"));
  EXPECT_EQ(vm->GetClassPath(nullptr), E_INVALIDARG);
}

}  // namespace
}  // namespace kx_bridge_test
