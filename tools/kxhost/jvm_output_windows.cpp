#include <algorithm>
#include <cstdio>

#include "tools/kxhost/jvm_output.h"
#include "tools/kxhost/system.h"

namespace kxhost {

using sys::WriteAll;

StderrFilter::StderrFilter(std::vector<LineChange> changes) : changes_(std::move(changes)) {
  std::fflush(stderr);
  int read_end = -1;
  int write_end = -1;
  if (!sys::MakePipe(&read_end, &write_end)) return;
  saved_ = sys::SaveStderr();
  if (saved_ < 0 || !sys::RedirectStderr(write_end)) {
    if (saved_ >= 0) sys::Close(saved_);
    saved_ = -1;
    sys::Close(read_end);
    sys::Close(write_end);
    return;
  }
  sys::Close(write_end);
  reader_ = std::thread(&StderrFilter::Forward, this, read_end, saved_);
}

StderrFilter::~StderrFilter() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  // Closes the pipe's last write end: the reader sees its end and finishes.
  sys::RedirectStderr(saved_);
  reader_.join();
  sys::Close(saved_);
}

void StderrFilter::Forward(int input, int output) {
  std::string pending;
  char chunk[4096];
  for (;;) {
    const long n = sys::ReadFrom(input, chunk, sizeof chunk);
    if (n <= 0) break;
    pending.append(chunk, static_cast<size_t>(n));
    size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      std::string text = pending.substr(0, end + 1);
      pending.erase(0, end + 1);
      const std::string line = text.substr(0, end);
      auto change = std::find_if(changes_.begin(), changes_.end(),
                                 [&line](const LineChange& c) { return LineMatches(c, line); });
      if (change != changes_.end()) {
        if (!change->replacement.empty()) WriteAll(output, change->replacement + "\n");
        changes_.erase(change);
        continue;
      }
      WriteAll(output, text);
    }
  }
  WriteAll(output, pending);
  sys::Close(input);
}

}  // namespace kxhost
