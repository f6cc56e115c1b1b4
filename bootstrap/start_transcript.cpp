// The JVM's words of its start, in a ring of static memory (see
// bootstrap/start_transcript.h).
#include "bootstrap/start_transcript.h"

#include <atomic>
#include <cstdint>
#include <initializer_list>

#include "os/console.h"

namespace {

char g_text[kStartTranscriptBytes];
uint8_t g_stream[kStartTranscriptBytes];  // 1 or 2 for each byte of g_text
// Bytes ever added since the start began; the last kStartTranscriptBytes of
// them are in the ring, at their count modulo its size.
std::atomic<size_t> g_added{0};
std::atomic<bool> g_active{false};
std::atomic<bool> g_usable[3] = {};

// Whether the process had the stream when it loaded the module: a descriptor
// taken later by a file (the JVM's lib/modules) is not a console.
struct StreamsAtLoad {
  StreamsAtLoad() {
    open[1] = OsStandardStreamOpen(1);
    open[2] = OsStandardStreamOpen(2);
  }
  bool open[3] = {};
};
const StreamsAtLoad g_at_load;

}  // namespace

void BeginStartTranscript() {
  for (int stream : {1, 2}) {
    g_usable[stream].store(g_at_load.open[stream] && OsStandardStreamOpen(stream),
                           std::memory_order_relaxed);
  }
  g_added.store(0, std::memory_order_relaxed);
  g_active.store(true, std::memory_order_release);
}

void EndStartTranscript() {
  g_active.store(false, std::memory_order_release);
  g_added.store(0, std::memory_order_relaxed);
}

bool StartTranscriptActive() { return g_active.load(std::memory_order_acquire); }

void AddToStartTranscript(int stream, const char* text, size_t size) {
  if (!StartTranscriptActive() || (stream != 1 && stream != 2)) return;
  size_t added = g_added.load(std::memory_order_relaxed);
  // Of a text longer than the ring only its end can be kept.
  if (size > kStartTranscriptBytes) {
    added += size - kStartTranscriptBytes;
    text += size - kStartTranscriptBytes;
    size = kStartTranscriptBytes;
  }
  for (size_t i = 0; i < size; ++i) {
    const size_t at = (added + i) % kStartTranscriptBytes;
    g_text[at] = text[i];
    g_stream[at] = static_cast<uint8_t>(stream);
  }
  g_added.store(added + size, std::memory_order_release);
}

void WriteStartTranscript() {
  const size_t end = g_added.load(std::memory_order_acquire);
  size_t from = end > kStartTranscriptBytes ? end - kStartTranscriptBytes : 0;
  // One write per run of bytes for the same stream that lies in one piece of
  // the ring.
  while (from < end) {
    const size_t at = from % kStartTranscriptBytes;
    const uint8_t stream = g_stream[at];
    size_t run = 1;
    while (from + run < end && at + run < kStartTranscriptBytes && g_stream[at + run] == stream) {
      ++run;
    }
    if (stream < 3 && g_usable[stream].load(std::memory_order_relaxed)) {
      OsWriteStandardStream(stream, g_text + at, run);
    }
    from += run;
  }
}
