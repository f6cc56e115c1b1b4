// Classes, references and objects in a JVM that the module created.
#include "tests/bridge/bridge_test_support.h"
#include "tests/support/jni_local_refs.h"

namespace kx_bridge_test {
namespace {

// Drives class lookup, object construction and reference calls through the bridge, then checks
// each outcome with raw JNI or the bridge's last-error record. Lonely and Collected work as a
// pair: the first leaves an object with one strong reference and one weak one, and the second
// requests garbage collection and tells whether the weak one was cleared. A constructor that
// throws leaves its Java exception pending, so a test either clears it or lets the next bridge
// call do so before going on.
class ClassesTest : public BridgeTest {
 protected:
  // Whether the object behind a weak reference was collected.
  bool Collected(jweak weak) {
    jclass system = env->FindClass("java/lang/System");
    jmethodID gc = env->GetStaticMethodID(system, "gc", "()V");
    // System.gc() is a request, so it is repeated up to five times and stops as soon as the weak
    // reference compares equal to null.
    for (int i = 0; i < 5 && !env->IsSameObject(weak, nullptr); ++i) {
      env->CallStaticVoidMethod(system, gc);
      EXPECT_FALSE(env->ExceptionCheck());
    }
    env->DeleteLocalRef(system);
    return env->IsSameObject(weak, nullptr);
  }

  // A new object reachable only through the returned local reference, and a
  // weak reference to it.
  jobject Lonely(jweak* weak) {
    jobject ref = nullptr;
    EXPECT_EQ(vm->NewObject(&ref, fixture, "(I)", 3), S_OK);
    *weak = env->NewWeakGlobalRef(ref);
    return ref;
  }
};

TEST_F(ClassesTest, KnownClassKeepsAnOlderRecord) {
  int32_t out = 0;
  // Leaves a record with code -1001, which the successful lookup below must not discard.
  ASSERT_EQ(vm->CallIntMethod(&out, fixture, object, "failInt", "()I"), E_FAIL);
  jclass string = nullptr;
  ASSERT_EQ(vm->FindClass(&string, "java/lang/String"), S_OK);
  ASSERT_NE(string, nullptr);
  EXPECT_EQ(ErrorText(vm), u"java.lang.IllegalStateException: boom int");
  EXPECT_EQ(ErrorCode(vm), -1001);
  vm->DeleteLocalRef(string);
}

TEST_F(ClassesTest, MissingClassGivesTheJvmsTextWithCodeZero) {
  // Starts as a non-null handle, so the null seen later proves that the failed lookup wrote to the
  // variable.
  jclass cls = reinterpret_cast<jclass>(object);
  EXPECT_EQ(vm->FindClass(&cls, "kxtest/Missing"), E_FAIL);
  EXPECT_EQ(cls, nullptr);
  EXPECT_EQ(ErrorText(vm), u"java.lang.NoClassDefFoundError: kxtest/Missing");
  EXPECT_EQ(ErrorCode(vm), 0);
  EXPECT_FALSE(env->ExceptionCheck());
}

TEST_F(ClassesTest, VeryLongMissingNameIsCutTo511Characters) {
  // The name has 7 + 700 = 707 characters and the exception prefix 32, so the full text would be
  // 739 long before the cut.
  const std::string name = "kxtest/" + std::string(700, 'Q');
  jclass cls = nullptr;
  EXPECT_EQ(vm->FindClass(&cls, name.c_str()), E_FAIL);
  const std::u16string text = ErrorText(vm);
  EXPECT_EQ(text.size(), 511u);
  EXPECT_EQ(text.rfind(u"java.lang.NoClassDefFoundError: kxtest/QQQ", 0), 0u);
}

TEST_F(ClassesTest, FindClassClearsAnExceptionLeftPending) {
  jclass throwing = nullptr;
  ASSERT_EQ(vm->FindClass(&throwing, "kxtest/Fixture$ThrowingConstructor"), S_OK);
  jobject none = nullptr;
  // The call reports S_OK although the constructor throws; the pending exception is the state this
  // test needs.
  ASSERT_EQ(vm->NewObject(&none, throwing, "()"), S_OK);
  ASSERT_TRUE(env->ExceptionCheck());
  jclass string = nullptr;
  EXPECT_EQ(vm->FindClass(&string, "java/lang/String"), S_OK);
  EXPECT_FALSE(env->ExceptionCheck());
  vm->DeleteLocalRef(string);
  vm->DeleteLocalRef(throwing);
}

TEST_F(ClassesTest, NewObjectPicksTheConstructorByItsArgumentPart) {
  const struct {
    const char* arguments;
    int32_t expected;  // getInt() = value + 1
    bool with_text;
  } cases[] = {{"()", 1, false}, {"(I)", 8, false}, {"(Ljava/lang/String;I)", 8, true}};
  jstring text = nullptr;
  ASSERT_EQ(vm->NewString(&text, u"t"), S_OK);
  for (const auto& c : cases) {
    jobject made = nullptr;
    const HRESULT result = c.with_text ? vm->NewObject(&made, fixture, c.arguments, text, 7)
                                       : vm->NewObject(&made, fixture, c.arguments, 7);
    ASSERT_EQ(result, S_OK) << c.arguments;
    int32_t value = 0;
    ASSERT_EQ(vm->CallIntMethod(&value, fixture, made, "getInt", "()I"), S_OK);
    EXPECT_EQ(value, c.expected) << c.arguments;
    vm->DeleteLocalRef(made);
  }
  vm->DeleteLocalRef(text);
}

TEST_F(ClassesTest, NewObjectLeavesConstructorExceptionsPending) {
  jclass throwing = nullptr;
  ASSERT_EQ(vm->FindClass(&throwing, "kxtest/Fixture$ThrowingConstructor"), S_OK);
  jobject made = object;
  EXPECT_EQ(vm->NewObject(&made, throwing, "()"), S_OK);
  EXPECT_EQ(made, nullptr);
  EXPECT_TRUE(env->ExceptionCheck());
  env->ExceptionClear();

  jclass no_default = nullptr;
  ASSERT_EQ(vm->FindClass(&no_default, "kxtest/Fixture$NoDefaultConstructor"), S_OK);
  made = object;
  EXPECT_EQ(vm->NewObject(&made, no_default, "()"), E_FAIL);
  EXPECT_EQ(made, nullptr);
  EXPECT_TRUE(env->ExceptionCheck());  // the JVM's no-such-method error
  env->ExceptionClear();
  // Construction errors are reported by the pending Java exception alone and leave no record in
  // the bridge.
  EXPECT_EQ(ErrorText(vm), u"<none>");

  made = object;
  EXPECT_EQ(vm->NewDefaultObject(&made, no_default), E_FAIL);
  EXPECT_EQ(made, object) << "a failed NewDefaultObject leaves the variable alone";
  env->ExceptionClear();
  EXPECT_EQ(vm->NewObject(&made, nullptr, "()"), E_FAIL);
  EXPECT_EQ(vm->NewDefaultObject(&made, nullptr), E_FAIL);
  vm->DeleteLocalRef(no_default);
  vm->DeleteLocalRef(throwing);
}

// The JVM keeps the new object's local reference when the constructor throws;
// on a host thread that never returns to Java it would stay for good.
TEST_F(ClassesTest, ThrowingConstructorsLeaveNoLocalReference) {
  jclass throwing = nullptr;
  ASSERT_EQ(vm->FindClass(&throwing, "kxtest/Fixture$ThrowingConstructor"), S_OK);
  // Counted after FindClass, so the reference in throwing is part of the baseline.
  const int before = kx_test::LocalRefCount(env);
  // Two constructors throw in each round, so one leaked reference per call would raise the count
  // by 200.
  for (int i = 0; i < 100; ++i) {
    jobject made = object;
    ASSERT_EQ(vm->NewObject(&made, throwing, "()"), S_OK);
    ASSERT_EQ(made, nullptr);
    env->ExceptionClear();
    made = object;
    ASSERT_EQ(vm->NewDefaultObject(&made, throwing), S_OK);
    ASSERT_EQ(made, nullptr);
    env->ExceptionClear();
  }
  EXPECT_EQ(kx_test::LocalRefCount(env), before);

  jobject made = nullptr;
  ASSERT_EQ(vm->NewObject(&made, fixture, "(I)", 4), S_OK);
  ASSERT_NE(made, nullptr) << "a constructor that returns still hands out its object";
  EXPECT_EQ(kx_test::LocalRefCount(env), before + 1);
  vm->DeleteLocalRef(made);
  vm->DeleteLocalRef(throwing);
}

TEST_F(ClassesTest, TheThreeDeleteLocalRefEntriesDeleteTheReference) {
  // Each round needs a new object, because deleting the reference uses it up.
  for (auto remove :
       {&IKX_JavaVM::DeleteLocalRef, &IKX_JavaVM::DeleteLocalRef2, &IKX_JavaVM::DeleteLocalRef3}) {
    jweak weak = nullptr;
    jobject ref = Lonely(&weak);
    EXPECT_EQ((vm->*remove)(ref), S_OK);
    EXPECT_TRUE(Collected(weak));
    env->DeleteWeakGlobalRef(weak);
  }
}

TEST_F(ClassesTest, GlobalReferences) {
  jweak weak = nullptr;
  jobject local = Lonely(&weak);
  jobject global = nullptr;
  ASSERT_EQ(vm->NewGlobalRef(&global, local), S_OK);
  EXPECT_EQ(env->GetObjectRefType(global), JNIGlobalRefType);
  // With the local reference gone, the global one is the only strong holder, so the next check
  // depends on it alone.
  vm->DeleteLocalRef(local);
  EXPECT_FALSE(Collected(weak)) << "the global reference keeps it";
  EXPECT_EQ(vm->DeleteGlobalRef(global), S_OK);
  EXPECT_TRUE(Collected(weak));
  env->DeleteWeakGlobalRef(weak);
}

TEST_F(ClassesTest, CastRefCopiesTheHandle) {
  jobject out = nullptr;
  EXPECT_EQ(vm->CastRef(&out, object), S_OK);
  // Compares the handles themselves and not the objects, which shows that no new reference was
  // made.
  EXPECT_EQ(out, object);
  EXPECT_EQ(vm->CastRef(&out, nullptr), S_OK);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
}  // namespace kx_bridge_test
