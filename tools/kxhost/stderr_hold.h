// Holds back what is written to standard error while the object lives. The
// bridge prints the stack trace of every Java exception it turns into a last
// error; for a lookup of a name that the user typed (a class, a method) the
// one-line message that kxhost prints says all that matters.
#pragma once

namespace kxhost {

class StderrHold {
 public:
  StderrHold();
  ~StderrHold();
  StderrHold(const StderrHold&) = delete;
  StderrHold& operator=(const StderrHold&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace kxhost
