// What the JVM printed while it starts, kept in memory for a JVM that refuses
// to start.
//
// HotSpot ends the process inside JNI_CreateJavaVM when its initialization
// fails (too small a heap, conflicting collectors): its "abort" hook is the
// last code of ours that runs, so the host never gets to show the log. The
// hook then writes this copy to the console streams the JVM meant, as the
// JVM would have without a "vfprintf" hook.
//
// The copy holds the last kStartTranscriptBytes bytes, each with its stream.
// Add runs under the output hooks' lock; WriteStartTranscript runs in a dying
// process and only reads static memory and calls the system's plain write.
// A stream that the process did not have as standard output or error when it
// loaded the module and when the start began is never written.
#pragma once

#include <cstddef>

constexpr size_t kStartTranscriptBytes = 64 * 1024;

// stream: 1 (standard output) or 2 (standard error).
void BeginStartTranscript();
void EndStartTranscript();
bool StartTranscriptActive();
void AddToStartTranscript(int stream, const char* text, size_t size);
void WriteStartTranscript();
