/* The machine-dependent part of jni.h for Windows x64, as a Windows JDK has
 * it: jint is a long (32 bits under the LLP64 model), jlong an __int64.
 * Cross-builds use it with the jni.h of a Linux JDK, whose own jni_md.h
 * would make jint an int. */
#ifndef _JAVASOFT_JNI_MD_H_
#define _JAVASOFT_JNI_MD_H_

#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
#define JNICALL __stdcall

typedef long jint;
typedef __int64 jlong;
typedef signed char jbyte;

#endif /* !_JAVASOFT_JNI_MD_H_ */
