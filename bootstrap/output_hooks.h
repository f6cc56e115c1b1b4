// The JVM's "vfprintf" and "exit" hooks.
#pragma once

#include <jni.h>

#include <cstdarg>
#include <cstdio>

// Appends the JVM's console output to the log file while logging is on.
jint JNICALL JvmVfprintfHook(FILE* stream, const char* format, va_list args);
// Ignores the JVM's exit notification.
void JNICALL JvmExitHook(jint code);
