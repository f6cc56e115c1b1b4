// The JVM's "vfprintf", "exit" and "abort" hooks.
#pragma once

#include <jni.h>

#include <cstdarg>
#include <cstdio>

// The JVM's console output into the log file while logging is on (or to
// standard error when the log cannot be written); a file of the JVM's own
// gets its text. In console mode the console's text goes to the stream the
// JVM named, the lines of -verbose:jni to the log (bootstrap/console_lines.h).
jint JNICALL JvmVfprintfHook(FILE* stream, const char* format, va_list args);
// Notes that the JVM exits.
void JNICALL JvmExitHook(jint code);
// Called by the JVM just before it ends the process abnormally (a start it
// refuses, a crash). During the start it writes what the JVM printed and
// the console did not get to the streams the JVM meant
// (bootstrap/start_transcript.h); it always flushes the log kept open, and
// returns. It allocates nothing and waits for no lock for long.
void JNICALL JvmAbortHook();

// While the JVM starts it prints most of what the log gets (the lines of
// -verbose:jni, a thousand messages or so): the log is kept open from one
// message to the next from KeepJvmLogOpen(true), before JNI_CreateJavaVM,
// to KeepJvmLogOpen(false), after it. Each message is still flushed at
// once; later messages open and close the log each, so that a log moved
// away (rotated) while the program runs is made again.
// The same window keeps the copy of the JVM's words for the abort hook, and
// its start reads the console mode: KX170_JVM_CONSOLE=1 in the environment
// switches it on for this JVM, anything else off.
void KeepJvmLogOpen(bool keep);
