/* Calls every slot of IKX_JavaVM through the C view, by position, and checks
 * what each gives back. Compiled as C11, with nothing but the public header
 * (which defines S_OK, E_FAIL and the other results outside Windows). */
#include <stdio.h>
#include <string.h>

#include "kxjvm170/ikx_javavm.h"

const char* KxCheckCView(IKX_JavaVM* vm, char* message, size_t capacity);

#define CHECK(condition)                                                        \
  do {                                                                          \
    if (!(condition)) {                                                         \
      snprintf(message, capacity, "%s:%d: %s", __FILE__, __LINE__, #condition); \
      return message;                                                           \
    }                                                                           \
  } while (0)

static int SameText(IKX_String* text, const char16_t* expected) {
  const char16_t* chars = NULL;
  int same = 0;
  if (text != NULL && text->lpVtbl->GetText(text, &chars) == S_OK && chars != NULL) {
    size_t i = 0;
    while (chars[i] != 0 && chars[i] == expected[i]) ++i;
    same = chars[i] == 0 && expected[i] == 0;
  }
  if (text != NULL) text->lpVtbl->Release(text);
  return same;
}

// Whether the text begins with a decimal digit, as every java.version does.
static int StartsWithDigit(IKX_String* text) {
  const char16_t* chars = NULL;
  int starts = 0;
  if (text->lpVtbl->GetText(text, &chars) == S_OK && chars != NULL) {
    starts = chars[0] >= u'0' && chars[0] <= u'9';
  }
  text->lpVtbl->Release(text);
  return starts;
}

static const char* CheckLifetime(IKX_JavaVM* vm, char* message, size_t capacity) {
  const IKX_JavaVMVtbl* v = vm->lpVtbl;
  void* out = NULL;
  CHECK(v->QueryInterface(vm, &IID_IKX_JavaVM, &out) == S_OK && out == vm);
  CHECK(v->AddRef(vm) == 3);
  CHECK(v->Release(vm) == 2);
  CHECK(v->Release(vm) == 1);
  IKX_JavaVM* held = NULL;
  CHECK(v->AcquireInstance(vm, &held) == S_OK && held == vm);
  CHECK(v->AcquireInstance(vm, &held) == S_OK);
  CHECK(v->ReleaseInstance(vm, &held) == S_OK && held == NULL);
  return NULL;
}

static const char* CheckClassesAndStrings(IKX_JavaVM* vm, char* message, size_t capacity) {
  const IKX_JavaVMVtbl* v = vm->lpVtbl;
  jclass cls = NULL;
  CHECK(v->FindClass(vm, &cls, "kxtest/Missing") == E_FAIL);
  int32_t code = 7;
  CHECK(v->GetLastErrorCode(vm, &code) == S_OK && code == 0);
  IKX_String* text = NULL;
  CHECK(v->GetLastErrorText(vm, &text) == S_OK);
  CHECK(SameText(text, u"java.lang.NoClassDefFoundError: kxtest/Missing"));

  CHECK(v->FindClass(vm, &cls, "kxtest/Fixture") == S_OK && cls != NULL);
  jobject object = NULL;
  CHECK(v->NewDefaultObject(vm, &object, cls) == S_OK && object != NULL);
  jobject made = NULL;
  CHECK(v->NewObject(vm, &made, cls, "(I)", 9) == S_OK && made != NULL);
  jobject copy = NULL;
  CHECK(v->CastRef(vm, &copy, made) == S_OK && copy == made);
  jobject global = NULL;
  CHECK(v->NewGlobalRef(vm, &global, made) == S_OK && global != NULL);
  CHECK(v->DeleteGlobalRef(vm, global) == S_OK);

  jstring string = NULL;
  CHECK(v->NewString(vm, &string, u"x\U0001F600y") == S_OK && string != NULL);
  int32_t length = 0;
  CHECK(v->GetStringLength(vm, &length, string) == S_OK && length == 4);
  char16_t buffer[8];
  int32_t buffer_capacity = 3;
  CHECK(v->CopyStringChars(vm, buffer, &buffer_capacity, string) == S_OK);
  CHECK(buffer[0] == u'x' && buffer[1] == 0xD83D && buffer[2] == 0);
  IKX_String* back = NULL;
  CHECK(v->GetString(vm, &back, string) == S_OK);
  CHECK(SameText(back, u"x\U0001F600y"));

  CHECK(v->DeleteLocalRef(vm, string) == S_OK);
  CHECK(v->DeleteLocalRef2(vm, made) == S_OK);
  CHECK(v->DeleteLocalRef3(vm, object) == S_OK);
  CHECK(v->DeleteLocalRef(vm, cls) == S_OK);
  return NULL;
}

static const char* CheckCalls(IKX_JavaVM* vm, char* message, size_t capacity) {
  const IKX_JavaVMVtbl* v = vm->lpVtbl;
  jclass cls = NULL;
  CHECK(v->FindClass(vm, &cls, "kxtest/Fixture") == S_OK);
  jobject o = NULL;
  CHECK(v->NewObject(vm, &o, cls, "(I)", 4) == S_OK);

  int32_t i = 0;
  CHECK(v->CallIntMethod(vm, &i, cls, o, "getInt", "()I") == S_OK && i == 5);
  CHECK(v->CallIntMethod2(vm, &i, cls, o, "sumInts", "(IJD)I", 1, (jlong)2, 3.0) == S_OK &&
        i == 6);
  int16_t s = 0;
  CHECK(v->CallShortMethod(vm, &s, cls, o, "getShort", "()S") == S_OK && s == -12345);
  CHECK(v->CallShortMethod2(vm, &s, cls, o, "getShort", "()S") == S_OK && s == -12345);
  float f = 0;
  CHECK(v->CallFloatMethod(vm, &f, cls, o, "getFloat", "()F") == S_OK && f == 1.5f);
  CHECK(v->CallFloatMethod2(vm, &f, cls, o, "getFloat", "()F") == S_OK && f == 1.5f);
  double d = 0;
  CHECK(v->CallDoubleMethod(vm, &d, cls, o, "getDouble", "()D") == S_OK && d == -2.25e100);
  CHECK(v->CallDoubleMethod2(vm, &d, cls, o, "getDouble", "()D") == S_OK && d == -2.25e100);
  int8_t b = 0;
  CHECK(v->CallByteMethod(vm, &b, cls, o, "getByte", "()B") == S_OK && b == -5);
  CHECK(v->CallByteMethod2(vm, &b, cls, o, "getByte", "()B") == S_OK && b == -5);
  CHECK(v->CallVoidMethod(vm, cls, o, "setValue", "(I)V", 10) == S_OK);
  CHECK(v->CallVoidMethod2(vm, cls, o, "setValue", "(I)V", 20) == S_OK);
  CHECK(v->CallIntMethod(vm, &i, cls, o, "getInt", "()I") == S_OK && i == 21);
  jobject r = NULL;
  CHECK(v->CallObjectMethod(vm, &r, cls, o, "getObject", "()Ljava/lang/Object;") == S_OK);
  CHECK(r != NULL && v->DeleteLocalRef(vm, r) == S_OK);
  CHECK(v->CallObjectMethod2(vm, &r, cls, o, "getObject", "()Ljava/lang/Object;") == S_OK);
  CHECK(r != NULL && v->DeleteLocalRef(vm, r) == S_OK);
  int32_t z = 9;
  CHECK(v->CallBooleanMethod(vm, &z, cls, o, "getTrue", "()Z") == S_OK && z == 1);
  CHECK(v->CallBooleanMethod2(vm, &z, cls, o, "getFalse", "()Z") == S_OK && z == 0);
  int64_t l = 0;
  CHECK(v->CallLongMethod(vm, &l, cls, o, "getLong", "()J") == S_OK && l == 0x123456789ABCDEFLL);
  CHECK(v->CallLongMethod2(vm, &l, cls, o, "getLong", "()J") == S_OK &&
        l == 0x123456789ABCDEFLL);
  CHECK(v->CallStaticBooleanMethod(vm, &z, cls, "staticTrue", "()Z") == S_OK && z == 1);
  CHECK(v->CallStaticObjectMethod(vm, &r, cls, "staticObject", "(I)Ljava/lang/Object;", 3) ==
        S_OK);
  CHECK(r != NULL && v->DeleteLocalRef(vm, r) == S_OK);
  CHECK(v->CallStaticVoidMethod(vm, cls, "staticVoid", "()V") == S_OK);
  CHECK(v->CallIntMethod(vm, &i, cls, o, "failInt", "()I") == E_FAIL);
  int32_t code = 0;
  CHECK(v->GetLastErrorCode(vm, &code) == S_OK && code == -1001);

  CHECK(v->GetStaticIntField(vm, &i, cls, "staticInt") == S_OK && i == 42);
  CHECK(v->GetStaticShortField(vm, &s, cls, "staticShort") == S_OK && s == -1234);
  CHECK(v->DeleteLocalRef(vm, o) == S_OK);
  CHECK(v->DeleteLocalRef(vm, cls) == S_OK);
  return NULL;
}

static const char* CheckArraysAndService(IKX_JavaVM* vm, char* message, size_t capacity) {
  const IKX_JavaVMVtbl* v = vm->lpVtbl;
  jobjectArray strings = NULL;
  CHECK(v->NewStringArray(vm, &strings, 2) == S_OK && strings != NULL);
  jstring element = NULL;
  CHECK(v->NewString(vm, &element, u"e") == S_OK);
  CHECK(v->SetObjectArrayElement(vm, strings, 1, element) == S_OK);
  CHECK(v->SetObjectArrayElement(vm, strings, 2, element) == E_FAIL);
  jbyteArray bytes = NULL;
  CHECK(v->NewByteArray(vm, &bytes, 4) == S_OK && bytes != NULL);
  const unsigned char source[4] = {1, 2, 3, 4};
  unsigned char destination[4] = {0, 0, 0, 0};
  CHECK(v->WriteByteArray(vm, bytes, 0, source, 4) == S_OK);
  CHECK(v->ReadByteArray(vm, bytes, 0, 4, destination) == S_OK);
  CHECK(memcmp(source, destination, 4) == 0);

  JNIEnv* env = NULL;
  CHECK(v->GetJNIEnv(vm, &env) == S_OK && env != NULL);
  CHECK((*env)->GetArrayLength(env, bytes) == 4);

  IKX_String* text = NULL;
  CHECK(v->GetJDKLocation(vm, &text) == S_OK);
  CHECK(SameText(text, u"/opt/kx-test-jdk"));
  CHECK(v->GetJREBinLocation(vm, &text) == S_OK);
  CHECK(SameText(text, u"/opt/kx-test-jdk/jre/bin"));
  CHECK(v->SetLogFileName(vm, u"/nonexistent/c-view.out") == S_OK);
  CHECK(v->GetLogFileName(vm, &text) == S_OK);
  CHECK(SameText(text, u"/nonexistent/c-view.out"));
  CHECK(v->SetLogging(vm, 0) == S_OK);
  int32_t created = 0;
  CHECK(v->IsJVMCreatedHere(vm, &created) == S_OK && created == 1);
  CHECK(v->GetClassPath(vm, &text) == S_OK && text != NULL);
  text->lpVtbl->Release(text);
  CHECK(v->GetJavaVersion(vm, &text) == S_OK);
  CHECK(text != NULL && StartsWithDigit(text));
  CHECK(v->DeleteLocalRef(vm, bytes) == S_OK);
  CHECK(v->DeleteLocalRef(vm, element) == S_OK);
  CHECK(v->DeleteLocalRef(vm, strings) == S_OK);
  return NULL;
}

const char* KxCheckCView(IKX_JavaVM* vm, char* message, size_t capacity) {
  const char* failure = CheckLifetime(vm, message, capacity);
  if (failure == NULL) failure = CheckClassesAndStrings(vm, message, capacity);
  if (failure == NULL) failure = CheckCalls(vm, message, capacity);
  if (failure == NULL) failure = CheckArraysAndService(vm, message, capacity);
  return failure;
}
