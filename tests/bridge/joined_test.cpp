// A JVM that the host started itself: the module joins it, and FindClass
// falls back to a class loader over the configured class path (CLASSPATH
// holds the fixture jar; the JVM's own class path does not).
#include <string>
#include <vector>

#include "bridge/jni_vm_manager.h"
#include "tests/bridge/bridge_test_support.h"
#include "tests/bridge/joined_support.h"
#include "tests/support/test_support.h"

namespace kx_bridge_test {
namespace {

// Checks how the bridge behaves in a JVM it did not start, above all the class loader it builds
// when the JVM's own lookup misses. SetUp starts the host JVM before it creates the bridge,
// because the bridge has to find that JVM running in order to join it. Each test gets a new bridge
// and so starts without a loader, while the JVM is shared by the whole process. LoaderOf and
// UrlsOf look at the loader from the Java side, and Collected shows whether it is still
// referenced.
class JoinedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(StartHostJvm(), nullptr);
    vm = static_cast<CKX_JNIVMManager*>(CreateBridge(u""));
    ASSERT_NE(vm, nullptr);
    ASSERT_EQ(vm->GetJNIEnv(&env), S_OK);
  }
  void TearDown() override {
    // A test that releases the bridge itself sets vm to null, so that it is not released twice.
    if (vm != nullptr) vm->Release();
  }

  jobject LoaderOf(jclass cls) {
    jclass class_class = env->FindClass("java/lang/Class");
    jmethodID get = env->GetMethodID(class_class, "getClassLoader", "()Ljava/lang/ClassLoader;");
    jobject loader = env->CallObjectMethod(cls, get);
    // The host JVM runs with -Xcheck:jni, which expects an exception check after a call into Java.
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(class_class);
    return loader;
  }
  std::vector<std::u16string> UrlsOf(jobject loader) {
    jclass loader_class = env->FindClass("java/net/URLClassLoader");
    jmethodID get_urls = env->GetMethodID(loader_class, "getURLs", "()[Ljava/net/URL;");
    auto urls = static_cast<jobjectArray>(env->CallObjectMethod(loader, get_urls));
    EXPECT_FALSE(env->ExceptionCheck());
    jclass object_class = env->FindClass("java/lang/Object");
    // Looked up on Object, but the call is virtual, so each URL's own toString() runs.
    jmethodID to_string = env->GetMethodID(object_class, "toString", "()Ljava/lang/String;");
    std::vector<std::u16string> result;
    for (jsize i = 0; i < env->GetArrayLength(urls); ++i) {
      jobject url = env->GetObjectArrayElement(urls, i);
      auto text = static_cast<jstring>(env->CallObjectMethod(url, to_string));
      EXPECT_FALSE(env->ExceptionCheck());
      result.push_back(JavaText(env, text));
      env->DeleteLocalRef(text);
      env->DeleteLocalRef(url);
    }
    env->DeleteLocalRef(object_class);
    env->DeleteLocalRef(urls);
    env->DeleteLocalRef(loader_class);
    return result;
  }
  bool Collected(jweak weak) {
    jclass system = env->FindClass("java/lang/System");
    jmethodID gc = env->GetStaticMethodID(system, "gc", "()V");
    for (int i = 0; i < 10 && !env->IsSameObject(weak, nullptr); ++i) {
      env->CallStaticVoidMethod(system, gc);
      EXPECT_FALSE(env->ExceptionCheck());
    }
    env->DeleteLocalRef(system);
    return env->IsSameObject(weak, nullptr);
  }

  CKX_JNIVMManager* vm = nullptr;
  JNIEnv* env = nullptr;
};

TEST_F(JoinedTest, ClassesComeThroughOneLoader) {
  int32_t created = -1;
  ASSERT_EQ(vm->IsJVMCreatedHere(&created), S_OK);
  EXPECT_EQ(created, 0);

  jclass known = nullptr;
  ASSERT_EQ(vm->FindClass(&known, "java/lang/String"), S_OK);
  // String is found by the JVM itself, so no loader is needed yet.
  EXPECT_EQ(vm->ClassLoaderForTest(), nullptr) << "built only on a miss";
  vm->DeleteLocalRef(known);

  jclass fixture = nullptr;
  ASSERT_EQ(vm->FindClass(&fixture, "kxtest/Fixture"), S_OK);
  ASSERT_NE(fixture, nullptr);
  // The handle stays the bridge's property; the test compares it but must not delete it.
  jobject loader = vm->ClassLoaderForTest();
  ASSERT_NE(loader, nullptr);
  jclass nested = nullptr;
  ASSERT_EQ(vm->FindClass(&nested, "kxtest/Fixture$NoDefaultConstructor"), S_OK);
  EXPECT_EQ(vm->ClassLoaderForTest(), loader) << "built once";
  jobject first = LoaderOf(fixture);
  jobject second = LoaderOf(nested);
  // Compared as objects, since getClassLoader returns a new local reference and not the bridge's
  // global handle.
  EXPECT_TRUE(env->IsSameObject(first, loader));
  EXPECT_TRUE(env->IsSameObject(second, loader));

  // The class works as any other.
  jobject object = nullptr;
  ASSERT_EQ(vm->NewObject(&object, fixture, "(I)", 1), S_OK);
  int32_t value = 0;
  ASSERT_EQ(vm->CallIntMethod(&value, fixture, object, "getInt", "()I"), S_OK);
  EXPECT_EQ(value, 2);
  for (jobject ref :
       {object, first, second, static_cast<jobject>(nested), static_cast<jobject>(fixture)}) {
    env->DeleteLocalRef(ref);
  }
}

TEST_F(JoinedTest, MissingClassGivesTheLoadersTextWithDots) {
  jclass cls = nullptr;
  EXPECT_EQ(vm->FindClass(&cls, "kxtest/sub/Missing"), E_FAIL);
  EXPECT_EQ(cls, nullptr);
  // The loader is asked with dots in place of slashes, and its exception is the one recorded, with
  // code -1001. In a JVM the module created, a miss gives code 0.
  EXPECT_EQ(ErrorText(vm), u"java.lang.ClassNotFoundException: kxtest.sub.Missing");
  EXPECT_EQ(ErrorCode(vm), -1001);
  EXPECT_FALSE(env->ExceptionCheck());
  EXPECT_NE(vm->ClassLoaderForTest(), nullptr);
}

TEST_F(JoinedTest, ClassPathIsTheConfiguredOneAndVersionIsNotReported) {
  IKX_String* text = nullptr;
  ASSERT_EQ(vm->GetClassPath(&text), S_OK);
  const std::u16string class_path = TakeText(text);
  const std::u16string jar = kx_test::ToUtf16(FixtureJar());
  // The colon in front shows that other entries come before the jar, and the double one behind it
  // that the empty entry from CLASSPATH is kept.
  EXPECT_NE(class_path.find(u":" + jar + u"::"), std::u16string::npos)
      << kx_test::ToUtf8(class_path);
  EXPECT_EQ(class_path.substr(class_path.size() - 2), u":.");
  EXPECT_EQ(vm->GetJavaVersion(&text), E_FAIL);
}

// One URL per non-empty entry, in order: empty entries take no index.
TEST_F(JoinedTest, LoaderHasOneUrlPerNonEmptyEntry) {
  jclass cls = nullptr;
  // The lookup is needed for its side effect: it makes the bridge build the loader examined below.
  ASSERT_EQ(vm->FindClass(&cls, "kxtest/Fixture"), S_OK);
  IKX_String* text = nullptr;
  ASSERT_EQ(vm->GetClassPath(&text), S_OK);
  const std::u16string class_path = TakeText(text);
  std::vector<std::u16string> entries;
  size_t start = 0;
  // Splits at colons and drops empty pieces. For "a::b" the pieces start at 0, 2 and 3; the one at
  // 2 is empty and skipped, and start = 5 ends the loop.
  while (start <= class_path.size()) {
    size_t end = class_path.find(u':', start);
    if (end == std::u16string::npos) end = class_path.size();
    if (end > start) entries.push_back(class_path.substr(start, end - start));
    start = end + 1;
  }
  const std::vector<std::u16string> urls = UrlsOf(vm->ClassLoaderForTest());
  ASSERT_EQ(urls.size(), entries.size());
  const std::u16string jar = kx_test::ToUtf16(FixtureJar());
  for (size_t i = 0; i < urls.size(); ++i) {
    EXPECT_EQ(urls[i].rfind(u"file:", 0), 0u) << i;
    // Only the jar's URL is compared in full; other entries are checked for the file: prefix
    // alone.
    if (entries[i] == jar) {
      EXPECT_EQ(urls[i], u"file:" + jar) << i;
    }
  }
  env->DeleteLocalRef(cls);
}

TEST_F(JoinedTest, DeletingTheBridgeDeletesTheLoadersGlobalReference) {
  jclass cls = nullptr;
  ASSERT_EQ(vm->FindClass(&cls, "kxtest/Missing"), E_FAIL);
  // A weak reference lets the test watch the loader without keeping it alive.
  jweak loader = env->NewWeakGlobalRef(vm->ClassLoaderForTest());
  ASSERT_NE(loader, nullptr);
  EXPECT_FALSE(Collected(loader)) << "held by the bridge";
  // Zero means this was the last reference, so the bridge is gone and has given up its global
  // reference. The JVM and env live on, which the check below needs.
  EXPECT_EQ(vm->Release(), 0u);
  vm = nullptr;
  EXPECT_TRUE(Collected(loader));
  env->DeleteWeakGlobalRef(loader);
}

}  // namespace
}  // namespace kx_bridge_test
