#include "tests/bridge/bridge_test_support.h"

#include <cstdlib>
#include <memory>

#include "tests/support/test_support.h"

namespace kx_bridge_test {

std::string FixtureJar() { return kx_test::RequiredEnv("KX_TEST_BRIDGE_JAR"); }

const std::string& PrepareHome(bool check_jni) {
  static std::unique_ptr<kx_test::TempDir> home;
  if (home) return home->path();
  home = std::make_unique<kx_test::TempDir>();
  const std::string config = *home / "config";
  kx_test::MakeDirs(config);
  kx_test::MakeDirs(*home / "data");
  std::string reg =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Vorlane\\Corvenna\\17.0\\Java\\KXRTConfig\\KXJVMconfig]\r\n";
  reg += check_jni ? "\"Count\"=\"2\"\r\n\"0\"=\"-Xmx128m\"\r\n\"1\"=\"-Xcheck:jni\"\r\n"
                   // The whole heap committed and touched at start, so that the
                   // process's resident size measures the module, not the JVM
                   // filling its young generation.
                   : "\"Count\"=\"3\"\r\n\"0\"=\"-Xmx128m\"\r\n\"1\"=\"-Xms128m\"\r\n"
                     "\"2\"=\"-XX:+AlwaysPreTouch\"\r\n";
  reg += "\r\n[HKEY_LOCAL_MACHINE\\Software\\Vorlane\\Corvenna\\17.0\\Java]\r\n";
  reg += "\"JDKLocation\"=\"" + kx_test::ToUtf8(kJdkLocation) + "\"\r\n";
  reg += "\"JREBinLocation\"=\"" + kx_test::ToUtf8(kJreBinLocation) + "\"\r\n";
  kx_test::WriteFile(config + "/system.reg", reg);
  kx_test::SetEnv("KX170_CONFIG_DIR", config.c_str());
  kx_test::SetEnv("XDG_DATA_HOME", (*home / "data").c_str());
  kx_test::SetEnv("JAVA_HOME", kx_test::RequiredEnv("KX_TEST_JAVA_HOME").c_str());
  kx_test::SetEnv("CLASSPATH", nullptr);
  return home->path();
}

std::string LogFile() { return PrepareHome() + "/data/vm.out"; }

IKX_JavaVM* CreateBridge(const std::u16string& class_path) {
  PrepareHome();
  CreateJavaVMFn create = ModuleCreator();
  if (create == nullptr) {
    ADD_FAILURE() << "KX_CreateJavaVM not found";
    return nullptr;
  }
  IKX_JavaVM* vm = nullptr;
  const HRESULT result = create(&vm, class_path.c_str());
  EXPECT_TRUE(result == S_OK || result == 8) << std::hex << result;
  EXPECT_NE(vm, nullptr);
  return vm;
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
