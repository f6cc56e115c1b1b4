// Passes standard error through while the object lives, with one given line
// taken out (or put in other words). Output goes on at once, from a thread
// of the filter's own, so nothing waits and nothing is lost if the process
// ends in between.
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
  void Forward(int input, int output);

  std::string line_;
  std::string replacement_;
  int saved_ = -1;
  std::thread reader_;
};

}  // namespace kxhost
