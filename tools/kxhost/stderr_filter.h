// Takes one given line out of what the JVM prints on standard error while
// it starts (or puts it in other words), and passes everything else through
// at once, in order.
//
// On POSIX systems nothing is done to descriptor 2: the C library's stderr
// stream is replaced for the time being by one that writes to descriptor 2
// itself (glibc lets a program assign stderr). The JVM prints its early
// notes (before its output hook is in place) on the stream that stderr was
// when its library was loaded, so that stream lives for the rest of the
// process and passes everything through once the filter is gone. Text that
// Java code writes goes to descriptor 2 directly and is never touched.
// When the process started without a standard error, nothing is written.
//
// On Windows, standard error goes through a pipe and a reader thread while
// the filter lives.
#pragma once

#include <string>
#include <thread>

namespace kxhost {

class StderrFilter {
 public:
  // line and replacement without their line end; an empty replacement drops
  // the line. Only its first occurrence is changed.
  StderrFilter(std::string line, std::string replacement);
  // Standard error is itself again, and everything written has gone out.
  ~StderrFilter();
  StderrFilter(const StderrFilter&) = delete;
  StderrFilter& operator=(const StderrFilter&) = delete;

 private:
#ifdef _WIN32
  void Forward(int input, int output);

  std::string line_;
  std::string replacement_;
  int saved_ = -1;
  std::thread reader_;
#else
  void* previous_ = nullptr;  // the stderr stream before
#endif
};

}  // namespace kxhost
