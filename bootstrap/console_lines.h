// The JVM's console text in console mode: each piece goes to the console
// stream the JVM named, as it would without a "vfprintf" hook, except the
// lines of -verbose:jni (unified logging's tag set jni,resolve), which the
// product keeps in its log.
//
// Unified logging writes a line in pieces through the hook (each decoration
// such as "[0.018s]", "[debug]", "[jni,resolve]", then " ", then the message
// with its line end), so a line that begins with "[" is held, per calling
// thread, until its end comes or kHeldLineLimit bytes are held; the
// decorations at its front then tell where it goes. Any other text goes on
// at once, in order with what the JVM writes to the same stream itself (a
// warning's heading comes through the hook, its text and line end do not).
#pragma once

#include <cstddef>

constexpr size_t kHeldLineLimit = 1024;

class ConsoleTextSink {
 public:
  virtual void ToConsole(const char* text, size_t size) = 0;
  virtual void ToLog(const char* text, size_t size) = 0;

 protected:
  ~ConsoleTextSink() = default;
};

// Routes one piece of text of the calling thread.
void RouteConsoleText(const char* text, size_t size, ConsoleTextSink* sink);

// Whether the line's leading decorations ("[...]" groups) include the tag
// set jni,resolve (padding blanks aside).
bool IsJniResolveLine(const char* line, size_t size);
