#include "tests/bridge/bridge_test_support.h"

#include "tests/support/test_support.h"

namespace kx_bridge_test {

std::string FixtureJar() { return kx_test::RequiredEnv("KX_TEST_BRIDGE_JAR"); }

IKX_JavaVM* CreateBridge(const std::u16string& class_path) {
  PrepareHome();
  CreateJavaVMFn create = ModuleCreator();
  if (create == nullptr) {
    ADD_FAILURE() << "KX_CreateJavaVM not found";
    return nullptr;
  }
  IKX_JavaVM* vm = nullptr;
  const HRESULT result = create(&vm, class_path.c_str());
  EXPECT_TRUE(result == S_OK || result == KX_CLASS_PATH_NOT_USED) << std::hex << result;
  EXPECT_NE(vm, nullptr);
  return vm;
}

bool NewFixture(IKX_JavaVM* vm, int32_t value, jclass* cls, jobject* instance) {
  return vm->FindClass(cls, "kxtest/Fixture") == S_OK &&
         vm->NewObject(instance, *cls, "(I)", value) == S_OK;
}

std::u16string TakeText(IKX_String* text) {
  if (text == nullptr) return u"<null>";
  const char16_t* chars = nullptr;
  std::u16string result = SUCCEEDED(text->GetText(&chars)) && chars ? chars : u"<no text>";
  text->Release();
  return result;
}

std::u16string ErrorText(IKX_JavaVM* vm) {
  IKX_String* text = nullptr;
  if (FAILED(vm->GetLastErrorText(&text))) return u"<none>";
  return TakeText(text);
}

int32_t ErrorCode(IKX_JavaVM* vm) {
  int32_t code = 0;
  return SUCCEEDED(vm->GetLastErrorCode(&code)) ? code : kNoRecord;
}

std::u16string JavaText(JNIEnv* env, jstring text) {
  if (text == nullptr) return u"<null>";
  const jchar* chars = env->GetStringChars(text, nullptr);
  std::u16string result(reinterpret_cast<const char16_t*>(chars),
                        static_cast<size_t>(env->GetStringLength(text)));
  env->ReleaseStringChars(text, chars);
  return result;
}

std::u16string MissingMemberText(JNIEnv* env, jclass cls, Member kind, const char* name,
                                 const char* signature) {
  bool found = false;
  if (kind == Member::kMethod) found = env->GetMethodID(cls, name, signature) != nullptr;
  if (kind == Member::kStaticMethod)
    found = env->GetStaticMethodID(cls, name, signature) != nullptr;
  if (kind == Member::kStaticField) found = env->GetStaticFieldID(cls, name, signature) != nullptr;
  jthrowable error = env->ExceptionOccurred();
  env->ExceptionClear();
  if (found || error == nullptr) return u"<found>";
  jclass object = env->FindClass("java/lang/Object");
  jmethodID to_string = env->GetMethodID(object, "toString", "()Ljava/lang/String;");
  auto text = static_cast<jstring>(env->CallObjectMethod(error, to_string));
  std::u16string result = JavaText(env, text);
  env->DeleteLocalRef(text);
  env->DeleteLocalRef(object);
  env->DeleteLocalRef(error);
  return result;
}

int64_t LiveBlocks() { return SharedDiagnostic(KX_DIAG_LIVE_BLOCKS, 0); }

void BridgeTest::SetUp() {
  vm = CreateBridge(kx_test::ToUtf16(FixtureJar()));
  ASSERT_NE(vm, nullptr);
  ASSERT_EQ(vm->GetJNIEnv(&env), S_OK);
  ASSERT_EQ(vm->FindClass(&fixture, "kxtest/Fixture"), S_OK);
  ASSERT_EQ(vm->NewDefaultObject(&object, fixture), S_OK);
  ASSERT_NE(object, nullptr);
}

void BridgeTest::TearDown() {
  if (vm == nullptr) return;
  if (env != nullptr) {
    EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
    env->ExceptionClear();
    if (object != nullptr) vm->DeleteLocalRef(object);
    if (fixture != nullptr) vm->DeleteLocalRef(fixture);
  }
  vm->Release();
}

jobject BridgeTest::StaticObject(const char* name, const char* signature, jint argument) {
  jmethodID method = env->GetStaticMethodID(fixture, name, signature);
  EXPECT_NE(method, nullptr) << name;
  if (method == nullptr) return nullptr;
  return env->CallStaticObjectMethod(fixture, method, argument);
}

}  // namespace kx_bridge_test
