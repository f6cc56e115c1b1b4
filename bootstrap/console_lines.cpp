// Console mode's line routing (see bootstrap/console_lines.h).
#include "bootstrap/console_lines.h"

#include <cstring>
#include <new>

namespace {

constexpr char kJniResolveTags[] = "jni,resolve";

// The calling thread's line in the making.
struct HeldLine {
  char text[kHeldLineLimit] = {};
  size_t size = 0;
  bool mid_line = false;         // the thread's last text sent on did not end a line
  bool mid_line_to_log = false;  // and that line goes to the log
};

// The thread's line, made with its first text, so that the module's
// thread-local block, which every thread that enters the module has
// allocated for it, stays small: only threads that print pay for a line.
// Plain data; the freer below releases the line when the thread ends, and a
// text printed after that (by a later exit hook of the thread) goes on
// unheld.
struct HeldLineSlot {
  HeldLine* line;
  bool ended;
};
thread_local HeldLineSlot t_line = {nullptr, false};

struct HeldLineFreer {
  HeldLineFreer() = default;
  HeldLineFreer(const HeldLineFreer&) = delete;
  HeldLineFreer& operator=(const HeldLineFreer&) = delete;
  ~HeldLineFreer() {
    delete t_line.line;
    t_line = {nullptr, true};
  }
  void Arm() {}
};

HeldLine* ThreadLine() {
  if (t_line.line != nullptr || t_line.ended) return t_line.line;
  thread_local HeldLineFreer freer;
  freer.Arm();
  t_line.line = new (std::nothrow) HeldLine();
  return t_line.line;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void Send(bool to_log, const char* text, size_t size, ConsoleTextSink* sink) {
  if (to_log) {
    sink->ToLog(text, size);
  } else {
    sink->ToConsole(text, size);
  }
}

// A text that begins with "[" at the start of a line; or, after a line the
// hook did not see end (a warning's heading, whose text the JVM writes
// itself), a decoration on its own or a whole decorated line.
bool StartsHeldLine(const HeldLine& line, const char* text, size_t piece, bool ends_line) {
  if (text[0] != '[') return false;
  return !line.mid_line || ends_line || text[piece - 1] == ']';
}

}  // namespace

bool IsJniResolveLine(const char* line, size_t size) {
  const size_t tags_length = sizeof(kJniResolveTags) - 1;
  size_t at = 0;
  while (at < size && line[at] == '[') {
    const void* close = std::memchr(line + at, ']', size - at);
    if (close == nullptr) return false;
    size_t begin = at + 1;
    size_t end = static_cast<size_t>(static_cast<const char*>(close) - line);
    while (begin < end && IsBlank(line[begin])) ++begin;
    while (end > begin && IsBlank(line[end - 1])) --end;
    if (end - begin == tags_length &&
        std::memcmp(line + begin, kJniResolveTags, tags_length) == 0) {
      return true;
    }
    at = static_cast<size_t>(static_cast<const char*>(close) - line) + 1;
  }
  return false;
}

void RouteConsoleText(const char* text, size_t size, ConsoleTextSink* sink) {
  HeldLine* held = ThreadLine();
  // Without a line to hold it in, the text goes on as the JVM wrote it.
  if (held == nullptr) {
    sink->ToConsole(text, size);
    return;
  }
  HeldLine& line = *held;
  while (size > 0) {
    const void* found = std::memchr(text, '\n', size);
    const size_t piece =
        found != nullptr ? static_cast<size_t>(static_cast<const char*>(found) - text) + 1 : size;
    const bool ends_line = found != nullptr;
    if (line.size > 0 || StartsHeldLine(line, text, piece, ends_line)) {
      // Held: as much as fits; a line longer than the limit is decided by
      // its front and its rest follows it.
      const size_t room = kHeldLineLimit - line.size;
      const size_t taken = piece < room ? piece : room;
      std::memcpy(line.text + line.size, text, taken);
      line.size += taken;
      if ((ends_line && taken == piece) || line.size == kHeldLineLimit) {
        const bool to_log = IsJniResolveLine(line.text, line.size);
        Send(to_log, line.text, line.size, sink);
        line.size = 0;
        if (taken < piece) Send(to_log, text + taken, piece - taken, sink);
        line.mid_line = !ends_line;
        line.mid_line_to_log = to_log && !ends_line;
      }
    } else {
      Send(line.mid_line && line.mid_line_to_log, text, piece, sink);
      if (ends_line) line.mid_line_to_log = false;
      line.mid_line = !ends_line;
    }
    text += piece;
    size -= piece;
  }
}
