/*
 * Puts a pipe in place of standard error and forwards it line by line to the saved original from a
 * reader thread, changing the first line that matches. The destructor restores the descriptor,
 * which ends the thread.
 */
#include "tools/kxhost/stderr_filter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace kxhost {
namespace {

// Loops because write may accept only part of the text.
void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

StderrFilter::StderrFilter(std::string line, std::string replacement)
    : line_(std::move(line)), replacement_(std::move(replacement)) {
  std::fflush(stderr);
  int pipe_fds[2];
  // On a setup failure saved_ stays or becomes -1, and the destructor then does nothing.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return;
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved_ < 0 || dup2(pipe_fds[1], STDERR_FILENO) < 0) {
    if (saved_ >= 0) close(saved_);
    saved_ = -1;
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    return;
  }
  // Leaves descriptor 2 as this process's write end; with this one open, the reader would never
  // see the end.
  close(pipe_fds[1]);
  reader_ = std::thread(&StderrFilter::Forward, this, pipe_fds[0], saved_);
}

StderrFilter::~StderrFilter() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  // Closes the pipe's last write end: the reader sees its end and finishes.
  dup2(saved_, STDERR_FILENO);
  // Join before closing, as the thread still writes to saved_.
  reader_.join();
  close(saved_);
}

void StderrFilter::Forward(int input, int output) {
  std::string pending;
  bool changed = false;
  char chunk[4096];
  for (;;) {
    ssize_t n = read(input, chunk, sizeof chunk);
    if (n <= 0) break;
    pending.append(chunk, static_cast<size_t>(n));
    size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      std::string text = pending.substr(0, end + 1);
      pending.erase(0, end + 1);
      if (!changed && text.compare(0, end, line_) == 0 && end == line_.size()) {
        changed = true;
        if (!replacement_.empty()) WriteAll(output, replacement_ + "\n");
        continue;
      }
      WriteAll(output, text);
    }
  }
  // A last piece without a line end is never compared.
  WriteAll(output, pending);
  close(input);
}

}  // namespace kxhost
