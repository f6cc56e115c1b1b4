#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "tools/kxhost/jvm_output.h"

namespace kxhost {
namespace {

// The one stream of the process's life (see jvm_output.h).
struct FilterStream {
  std::mutex mutex;
  FILE* stream = nullptr;
  bool stderr_open = false;  // descriptor 2 was standard error when kxhost began
  bool filtering = false;
  std::vector<LineChange> changes;  // those not made yet
  std::string pending;  // a line begun while filtering
};

FilterStream& Stream() {
  static FilterStream* stream = new FilterStream();  // never destroyed: the JVM may write late
  return *stream;
}

void WriteOut(const FilterStream& state, const char* data, size_t size) {
  if (!state.stderr_open) return;
  while (size > 0) {
    const ssize_t n = write(STDERR_FILENO, data, size);
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void WriteLines(FilterStream& state) {
  size_t end;
  while ((end = state.pending.find('\n')) != std::string::npos) {
    std::string text = state.pending.substr(0, end + 1);
    state.pending.erase(0, end + 1);
    const std::string line = text.substr(0, end);
    auto change = std::find_if(state.changes.begin(), state.changes.end(),
                               [&line](const LineChange& c) { return LineMatches(c, line); });
    if (change != state.changes.end()) {
      text = change->replacement.empty() ? std::string() : change->replacement + "\n";
      state.changes.erase(change);
    }
    WriteOut(state, text.data(), text.size());
  }
}

ssize_t StreamWrite(void* cookie, const char* data, size_t size) {
  auto* state = static_cast<FilterStream*>(cookie);
  std::lock_guard<std::mutex> lock(state->mutex);
  if (!state->filtering) {
    WriteOut(*state, data, size);
  } else {
    state->pending.append(data, size);
    WriteLines(*state);
  }
  return static_cast<ssize_t>(size);
}

FILE* OpenStream(FilterStream& state) {
  if (state.stream != nullptr) return state.stream;
  state.stderr_open = fcntl(STDERR_FILENO, F_GETFD) != -1;
  cookie_io_functions_t functions = {nullptr, &StreamWrite, nullptr, nullptr};
  state.stream = fopencookie(&state, "w", functions);
  if (state.stream != nullptr) setvbuf(state.stream, nullptr, _IONBF, 0);
  return state.stream;
}

}  // namespace

StderrFilter::StderrFilter(std::vector<LineChange> changes) {
  FilterStream& state = Stream();
  std::fflush(stderr);
  std::lock_guard<std::mutex> lock(state.mutex);
  FILE* stream = OpenStream(state);
  if (stream == nullptr) return;
  state.filtering = true;
  state.changes = std::move(changes);
  previous_ = stderr;
  stderr = stream;
}

StderrFilter::~StderrFilter() {
  if (previous_ == nullptr) return;
  FilterStream& state = Stream();
  std::lock_guard<std::mutex> lock(state.mutex);
  stderr = static_cast<FILE*>(previous_);
  state.filtering = false;
  WriteOut(state, state.pending.data(), state.pending.size());
  state.pending.clear();
}

}  // namespace kxhost
