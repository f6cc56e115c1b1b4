// The call family, slots 20 to 40: every typed pair gives the same results
// and the same errors, writes exactly its width, and leaves no exception.
#include <cstring>

#include "tests/bridge/bridge_test_support.h"

namespace kx_bridge_test {
namespace {

// Both entries of a pair have this one signature, so a test can take either through the same
// pointer. The arguments after the signature string are variadic and unchecked by the compiler.
template <typename T>
using InstanceCall = HRESULT (IKX_JavaVM::*)(T*, jclass, jobject, const char*, const char*, ...);

template <typename T>
struct TypedPair {
  const char* label;
  InstanceCall<T> first;
  InstanceCall<T> second;
  const char* method;  // returns expected on a Fixture with value 0
  const char* signature;
  T expected;
  const char* failing;  // throws IllegalStateException(fail_text)
  const char16_t* fail_text;
};

class CallFamilyTest : public BridgeTest {
 protected:
  // Calls one entry through its member pointer.
  template <typename T>
  HRESULT Invoke(InstanceCall<T> call, T* out, jclass cls, jobject obj, const char* name,
                 const char* signature) {
    IKX_JavaVM* target = vm;
    return (target->*call)(out, cls, obj, name, signature);
  }

  // Both entries of the pair, one after the other, on every path.
  template <typename T>
  void CheckPair(const TypedPair<T>& pair) {
    // The second round starts after the failures of the first, so its CheckSuccess also shows that
    // a successful call removes an old error record.
    for (InstanceCall<T> call : {pair.first, pair.second}) {
      // Names the entry in failure messages, as the checks themselves are the same for both.
      SCOPED_TRACE(call == pair.first ? "first entry" : "second entry");
      CheckSuccess(pair, call);
      CheckMissingMethod(pair, call);
      CheckThrowing(pair, call);
      CheckNullArguments(pair, call);
    }
  }

  // The out variable sits in a buffer of 0xAA bytes: only its own width may
  // change.
  struct Guarded {
    // The widest results take 8 bytes, which leaves at least 8 guard bytes behind them; the
    // alignment suits each T used here.
    alignas(8) unsigned char bytes[16];
    Guarded() { std::memset(bytes, 0xAA, sizeof bytes); }
    template <typename T>
    T* As() {
      return reinterpret_cast<T*>(bytes);
    }
    // The offset is sizeof(T) after a success and 0 where nothing may be written. For an int16_t,
    // bytes 2 to 15 must still be 0xAA.
    bool UntouchedFrom(size_t offset) const {
      for (size_t i = offset; i < sizeof bytes; ++i) {
        if (bytes[i] != 0xAA) return false;
      }
      return true;
    }
  };

  template <typename T>
  void CheckSuccess(const TypedPair<T>& pair, InstanceCall<T> call) {
    Guarded out;
    // An ASSERT, because after a failure out would hold only the fill pattern. It ends just this
    // helper, and CheckPair goes on with the next check.
    ASSERT_EQ(Invoke(call, out.As<T>(), fixture, object, pair.method, pair.signature), S_OK);
    EXPECT_TRUE(Same(*out.As<T>(), pair.expected));
    EXPECT_TRUE(out.UntouchedFrom(sizeof(T))) << "wrote past " << sizeof(T) << " bytes";
    EXPECT_EQ(ErrorText(vm), u"<none>");
    // An object result is a local reference that must be dropped; for the other types this does
    // nothing.
    Forget(*out.As<T>());
  }

  template <typename T>
  void CheckMissingMethod(const TypedPair<T>& pair, InstanceCall<T> call) {
    Guarded out;
    EXPECT_EQ(Invoke(call, out.As<T>(), fixture, object, "noSuchMethod", pair.signature), E_FAIL);
    EXPECT_TRUE(out.UntouchedFrom(0)) << "out written without a method";
    EXPECT_EQ(ErrorText(vm),
              MissingMemberText(env, fixture, Member::kMethod, "noSuchMethod", pair.signature));
    EXPECT_EQ(ErrorCode(vm), -1001);
    EXPECT_FALSE(env->ExceptionCheck());
  }

  template <typename T>
  void CheckThrowing(const TypedPair<T>& pair, InstanceCall<T> call) {
    Guarded out;
    EXPECT_EQ(Invoke(call, out.As<T>(), fixture, object, pair.failing, pair.signature), E_FAIL);
    EXPECT_EQ(ErrorText(vm), std::u16string(u"java.lang.IllegalStateException: ") + pair.fail_text);
    EXPECT_EQ(ErrorCode(vm), -1001);
    EXPECT_FALSE(env->ExceptionCheck());
  }

  template <typename T>
  void CheckNullArguments(const TypedPair<T>& pair, InstanceCall<T> call) {
    // Each case has one null and two valid arguments, so each of the three must be refused by
    // itself. A null signature is not covered.
    struct {
      jclass cls;
      jobject obj;
      const char* name;
    } cases[] = {{nullptr, object, pair.method},
                 {fixture, nullptr, pair.method},
                 {fixture, object, nullptr}};
    for (const auto& c : cases) {
      Guarded out;
      EXPECT_EQ(Invoke(call, out.As<T>(), c.cls, c.obj, c.name, pair.signature), E_FAIL);
      EXPECT_TRUE(out.UntouchedFrom(0));
      // No Java exception is behind this failure, so the record has a fixed text, with the same
      // code as a thrown exception.
      EXPECT_EQ(ErrorText(vm), u"KXJava Internal Exception");
      EXPECT_EQ(ErrorCode(vm), -1001);
    }
  }

  template <typename T>
  bool Same(T actual, T expected) {
    // Compares the bits, so floating-point results must match exactly and even 0.0 and -0.0 would
    // differ.
    return std::memcmp(&actual, &expected, sizeof(T)) == 0;
  }
  // Overload resolution prefers this plain function to the template for jobject. A new reference
  // has no value known in advance, so the text of the object is compared and the expected argument
  // ignored.
  bool Same(jobject actual, jobject /*expected*/) {
    return JavaText(env, static_cast<jstring>(actual)) == u"object:0";
  }
  template <typename T>
  void Forget(T) {}
  // Chosen over the empty template for object results, so that repeated checks don't pile up local
  // references.
  void Forget(jobject ref) { env->DeleteLocalRef(ref); }
};

TEST_F(CallFamilyTest, IntPair) {
  // The expected 1 is the fixture's value 0 plus the one that getInt adds.
  CheckPair<int32_t>({"int", &IKX_JavaVM::CallIntMethod, &IKX_JavaVM::CallIntMethod2, "getInt",
                      "()I", 1, "failInt", u"boom int"});
}

TEST_F(CallFamilyTest, ShortPair) {
  CheckPair<int16_t>({"short", &IKX_JavaVM::CallShortMethod, &IKX_JavaVM::CallShortMethod2,
                      "getShort", "()S", -12345, "failShort", u"boom short"});
}

TEST_F(CallFamilyTest, FloatPair) {
  CheckPair<float>({"float", &IKX_JavaVM::CallFloatMethod, &IKX_JavaVM::CallFloatMethod2,
                    "getFloat", "()F", 1.5f, "failFloat", u"boom float"});
}

TEST_F(CallFamilyTest, DoublePair) {
  CheckPair<double>({"double", &IKX_JavaVM::CallDoubleMethod, &IKX_JavaVM::CallDoubleMethod2,
                     "getDouble", "()D", -2.25e100, "failDouble", u"boom double"});
}

TEST_F(CallFamilyTest, BytePair) {
  CheckPair<int8_t>({"byte", &IKX_JavaVM::CallByteMethod, &IKX_JavaVM::CallByteMethod2, "getByte",
                     "()B", -5, "failByte", u"boom byte"});
}

TEST_F(CallFamilyTest, ObjectPair) {
  // The null is only a filler for expected, which the jobject overload of Same doesn't read.
  CheckPair<jobject>({"object", &IKX_JavaVM::CallObjectMethod, &IKX_JavaVM::CallObjectMethod2,
                      "getObject", "()Ljava/lang/Object;", nullptr, "failObject", u"boom object"});
}

TEST_F(CallFamilyTest, BooleanPair) {
  CheckPair<int32_t>({"boolean", &IKX_JavaVM::CallBooleanMethod, &IKX_JavaVM::CallBooleanMethod2,
                      "getTrue", "()Z", 1, "failBoolean", u"boom boolean"});
  // False is a full 32-bit zero, whatever the variable held.
  for (auto call : {&IKX_JavaVM::CallBooleanMethod, &IKX_JavaVM::CallBooleanMethod2}) {
    // Starts with all bits set: a call that wrote a single byte would leave 0xFFFFFF00, which is
    // -256 and not 0.
    int32_t out = -1;
    ASSERT_EQ((vm->*call)(&out, fixture, object, "getFalse", "()Z"), S_OK);
    EXPECT_EQ(out, 0);
  }
}

TEST_F(CallFamilyTest, LongPair) {
  CheckPair<int64_t>({"long", &IKX_JavaVM::CallLongMethod, &IKX_JavaVM::CallLongMethod2, "getLong",
                      "()J", 0x123456789ABCDEFLL, "failLong", u"boom long"});
}

TEST_F(CallFamilyTest, VoidPairRunsTheMethodAndReportsItsException) {
  for (auto call : {&IKX_JavaVM::CallVoidMethod, &IKX_JavaVM::CallVoidMethod2}) {
    ASSERT_EQ((vm->*call)(fixture, object, "setValue", "(I)V", 41), S_OK);
    int32_t value = 0;
    ASSERT_EQ(vm->CallIntMethod(&value, fixture, object, "getInt", "()I"), S_OK);
    EXPECT_EQ(value, 42);

    EXPECT_EQ((vm->*call)(fixture, object, "failVoid", "()V"), E_FAIL);
    EXPECT_EQ(ErrorText(vm), u"java.lang.IllegalStateException: boom void");
    EXPECT_EQ(ErrorCode(vm), -1001);
    EXPECT_EQ((vm->*call)(fixture, object, "noSuchMethod", "()V"), E_FAIL);
    EXPECT_EQ(ErrorText(vm),
              MissingMemberText(env, fixture, Member::kMethod, "noSuchMethod", "()V"));
    EXPECT_EQ((vm->*call)(fixture, nullptr, "setValue", "(I)V", 1), E_FAIL);
    EXPECT_EQ(ErrorText(vm), u"KXJava Internal Exception");
  }
}

TEST_F(CallFamilyTest, ArgumentsPassThroughUnchanged) {
  jstring text = nullptr;
  ASSERT_EQ(vm->NewString(&text, u"word"), S_OK);
  jobject joined = nullptr;
  ASSERT_EQ(vm->CallObjectMethod(&joined, fixture, object, "join",
                                 "(ILjava/lang/String;)Ljava/lang/String;", 7, text),
            S_OK);
  // The number goes in first and the text second, but they come out as "word:7", so swapped or
  // damaged arguments would show.
  EXPECT_EQ(JavaText(env, static_cast<jstring>(joined)), u"word:7");

  int32_t sum = 0;
  // 1 - 8589934592 + 8589934594.5 is 3.5, which arrives as 3. The large parts cancel only if both
  // the long and the double pass at full width: the low 32 bits of the long are all zero.
  ASSERT_EQ(vm->CallIntMethod(&sum, fixture, object, "sumInts", "(IJD)I", 1, jlong{-(1LL << 33)},
                              (1LL << 33) + 2.5),
            S_OK);
  EXPECT_EQ(sum, 3);
  vm->DeleteLocalRef(joined);
  vm->DeleteLocalRef(text);
}

TEST_F(CallFamilyTest, StaticMembers) {
  int32_t flag = -1;
  ASSERT_EQ(vm->CallStaticBooleanMethod(&flag, fixture, "staticTrue", "()Z"), S_OK);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(vm->CallStaticBooleanMethod(&flag, fixture, "staticFalse", "()Z"), S_OK);
  EXPECT_EQ(flag, 0);

  jobject result = nullptr;
  ASSERT_EQ(
      vm->CallStaticObjectMethod(&result, fixture, "staticObject", "(I)Ljava/lang/Object;", 5),
      S_OK);
  EXPECT_EQ(JavaText(env, static_cast<jstring>(result)), u"static:5");
  vm->DeleteLocalRef(result);

  int32_t calls = 0;
  // The counter is static and may already have been raised by another test in this process, so the
  // check is on the difference and not on a fixed number.
  ASSERT_EQ(vm->GetStaticIntField(&calls, fixture, "staticVoidCalls"), S_OK);
  ASSERT_EQ(vm->CallStaticVoidMethod(fixture, "staticVoid", "()V"), S_OK);
  int32_t after = 0;
  ASSERT_EQ(vm->GetStaticIntField(&after, fixture, "staticVoidCalls"), S_OK);
  EXPECT_EQ(after, calls + 1);
}

TEST_F(CallFamilyTest, StaticMembersReportErrors) {
  int32_t flag = 77;
  jobject result = nullptr;
  const struct {
    const char* label;
    HRESULT result;
  } cases[] = {
      {"boolean throws", vm->CallStaticBooleanMethod(&flag, fixture, "staticFailBoolean", "()Z")},
      {"object throws",
       vm->CallStaticObjectMethod(&result, fixture, "staticFailObject", "()Ljava/lang/Object;")},
      {"void throws", vm->CallStaticVoidMethod(fixture, "staticFail", "()V")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, E_FAIL) << c.label;
  EXPECT_EQ(ErrorText(vm), u"java.lang.IllegalStateException: boom static");
  EXPECT_EQ(ErrorCode(vm), -1001);

  flag = 77;
  EXPECT_EQ(vm->CallStaticBooleanMethod(&flag, fixture, "missing", "()Z"), E_FAIL);
  EXPECT_EQ(flag, 77);
  EXPECT_EQ(ErrorText(vm),
            MissingMemberText(env, fixture, Member::kStaticMethod, "missing", "()Z"));
  EXPECT_EQ(vm->CallStaticVoidMethod(nullptr, "staticVoid", "()V"), E_FAIL);
  EXPECT_EQ(ErrorText(vm), u"KXJava Internal Exception");
  EXPECT_EQ(vm->CallStaticObjectMethod(&result, fixture, nullptr, "()V"), E_FAIL);
  EXPECT_EQ(ErrorCode(vm), -1001);
}

TEST_F(CallFamilyTest, NextSuccessfulCallLeavesNoRecord) {
  int32_t out = 0;
  ASSERT_EQ(vm->CallIntMethod(&out, fixture, object, "failInt", "()I"), E_FAIL);
  ASSERT_EQ(vm->CallIntMethod(&out, fixture, object, "getInt", "()I"), S_OK);
  EXPECT_EQ(ErrorText(vm), u"<none>");
  EXPECT_EQ(ErrorCode(vm), kNoRecord);
}

// The exception and its text, read on this native thread, are not held once
// the call has returned: no local reference is left behind.
TEST_F(CallFamilyTest, FailedCallKeepsNoReferenceToItsException) {
  int32_t out = 0;
  ASSERT_EQ(vm->CallIntMethod(&out, fixture, object, "failTracked", "()I"), E_FAIL);
  // The text has to be read before the next call, whose success would remove the record.
  EXPECT_EQ(ErrorText(vm), u"tracked failure");
  int32_t collected = 0;
  ASSERT_EQ(vm->CallStaticBooleanMethod(&collected, fixture, "trackedCollected", "()Z"), S_OK);
  EXPECT_EQ(collected, 1);
}

// How much of the exception's text reaches the record.
TEST_F(CallFamilyTest, ExceptionTexts) {
  const std::u16string prefix = u"java.lang.RuntimeException: ";
  std::u16string letters;
  // The letters repeat after 26, so a text that is cut or shifted by a few places can't pass as
  // the right one.
  for (int i = 0; i < 600; ++i) letters += static_cast<char16_t>(u'a' + i % 26);

  int32_t out = 0;
  ASSERT_EQ(vm->CallIntMethod(&out, fixture, object, "failLongText", "(I)I", 600), E_FAIL);
  // The record keeps at most 511 characters. The prefix takes 28 of them, so 483 of the 600
  // letters remain.
  EXPECT_EQ(ErrorText(vm), (prefix + letters).substr(0, 511));
  // 511 - 28 = 483 letters fill the limit exactly, and the whole text must arrive with nothing
  // cut.
  const int short_length = 511 - static_cast<int>(prefix.size());
  ASSERT_EQ(vm->CallIntMethod(&out, fixture, object, "failLongText", "(I)I", short_length), E_FAIL);
  EXPECT_EQ(ErrorText(vm), prefix + letters.substr(0, short_length));

  // When the exception yields no usable text, a fixed one is recorded under the usual code, and
  // nothing raised on the way may stay pending.
  for (const char* method : {"failBadToString", "failNullToString"}) {
    ASSERT_EQ(vm->CallIntMethod2(&out, fixture, object, method, "()I"), E_FAIL) << method;
    EXPECT_EQ(ErrorText(vm), u"KXJava Unknown Exception") << method;
    EXPECT_EQ(ErrorCode(vm), -1001);
    EXPECT_FALSE(env->ExceptionCheck()) << method;
  }
}

}  // namespace
}  // namespace kx_bridge_test
