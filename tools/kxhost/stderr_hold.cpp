#include "tools/kxhost/stderr_hold.h"

#include <cstdio>

#include "tools/kxhost/system.h"

namespace kxhost {

StderrHold::StderrHold() {
  std::fflush(stderr);
  const int sink = sys::OpenNullDevice();
  if (sink < 0) return;
  saved_ = sys::SaveStderr();
  if (saved_ >= 0 && !sys::RedirectStderr(sink)) {
    sys::Close(saved_);
    saved_ = -1;
  }
  sys::Close(sink);
}

StderrHold::~StderrHold() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  sys::RedirectStderr(saved_);
  sys::Close(saved_);
}

}  // namespace kxhost
