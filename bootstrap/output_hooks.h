// The JVM's "vfprintf" and "exit" hooks.
#pragma once

#include <jni.h>

#include <cstdarg>
#include <cstdio>

// The JVM's console output into the log file while logging is on (or to
// standard error when the log cannot be written); a file of the JVM's own
// gets its text.
jint JNICALL JvmVfprintfHook(FILE* stream, const char* format, va_list args);
// Notes that the JVM exits.
void JNICALL JvmExitHook(jint code);

// While the JVM starts it prints most of what the log gets (the lines of
// -verbose:jni, a thousand messages or so): the log is kept open from one
// message to the next from KeepJvmLogOpen(true), before JNI_CreateJavaVM,
// to KeepJvmLogOpen(false), after it. Each message is still flushed at
// once; later messages open and close the log each, so that a log moved
// away (rotated) while the program runs is made again.
void KeepJvmLogOpen(bool keep);
