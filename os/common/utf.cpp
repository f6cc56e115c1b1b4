// UTF-16 <-> UTF-8 conversion (see os/utf.h).
#include "os/utf.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;
// A byte b of text that is not UTF-8 travels as the lone surrogate U+DC00 + b
// (only 0x80 .. 0xFF occur: ASCII is always valid).
constexpr char32_t kEscapeBase = 0xDC00;
constexpr char32_t kEscapedFirst = 0xDC80;
constexpr char32_t kEscapedLast = 0xDCFF;

// Appends whole code points to a bounded output while counting the whole
// result. A code point whose units do not all fit is not stored, nor is
// anything after it, so a cut output never ends in a partial sequence.
template <typename Unit>
class BoundedOut {
 public:
  BoundedOut(Unit* out, size_t capacity)
      : out_(out), terminate_(out != nullptr && capacity > 0), room_(terminate_ ? capacity - 1 : 0) {}
  void Put(const Unit* units, size_t count) {
    if (!full_ && needed_ + count <= room_) {
      for (size_t i = 0; i < count; ++i) out_[needed_ + i] = units[i];
      stored_ = needed_ + count;
    } else {
      full_ = true;
    }
    needed_ += count;
  }
  size_t Finish() {
    if (terminate_) out_[stored_] = 0;
    return needed_;
  }

 private:
  Unit* out_;
  bool terminate_;
  size_t room_;  // units that may be stored before the terminator
  size_t needed_ = 0;
  size_t stored_ = 0;
  bool full_ = false;
};

// Decodes one code point from UTF-8 at *p and advances *p; invalid input
// (overlong forms, surrogates, values above U+10FFFF, truncated or stray
// bytes) yields U+FFFD and advances over the maximal invalid prefix.
char32_t DecodeUtf8(const unsigned char*& p) {
  unsigned char lead = *p++;
  if (lead < 0x80) return lead;
  int extra;
  char32_t cp;
  char32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1; cp = lead & 0x1F; minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2; cp = lead & 0x0F; minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3; cp = lead & 0x07; minimum = 0x10000;
  } else {
    return kReplacement;
  }
  for (int i = 0; i < extra; ++i) {
    unsigned char c = *p;
    // A byte that cannot continue the sequence is not consumed: it is
    // examined afresh (the "maximal subpart" rule of Unicode).
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (i == 0) {
      if (lead == 0xE0) low = 0xA0;         // overlong
      if (lead == 0xED) high = 0x9F;        // surrogates
      if (lead == 0xF0) low = 0x90;         // overlong
      if (lead == 0xF4) high = 0x8F;        // above U+10FFFF
    }
    if (c < low || c > high) return kReplacement;
    cp = (cp << 6) | (c & 0x3F);
    ++p;
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

// bytes: a lone U+DC80 .. U+DCFF stands for the byte it carries.
size_t EncodeUtf16(const char16_t* text, char* out, size_t capacity, bool bytes) {
  BoundedOut<char> result(out, capacity);
  if (text != nullptr) {
    for (const char16_t* p = text; *p != 0;) {
      char32_t cp = *p++;
      if (cp >= 0xD800 && cp <= 0xDBFF) {
        if (*p >= 0xDC00 && *p <= 0xDFFF) {
          cp = 0x10000 + ((cp - 0xD800) << 10) + (*p - 0xDC00);
          ++p;
        } else {
          cp = kReplacement;
        }
      } else if (bytes && cp >= kEscapedFirst && cp <= kEscapedLast) {
        char byte = static_cast<char>(cp - kEscapeBase);
        result.Put(&byte, 1);
        continue;
      } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
        cp = kReplacement;
      }
      char units[4];
      size_t count;
      if (cp < 0x80) {
        units[0] = static_cast<char>(cp);
        count = 1;
      } else if (cp < 0x800) {
        units[0] = static_cast<char>(0xC0 | (cp >> 6));
        units[1] = static_cast<char>(0x80 | (cp & 0x3F));
        count = 2;
      } else if (cp < 0x10000) {
        units[0] = static_cast<char>(0xE0 | (cp >> 12));
        units[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        units[2] = static_cast<char>(0x80 | (cp & 0x3F));
        count = 3;
      } else {
        units[0] = static_cast<char>(0xF0 | (cp >> 18));
        units[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        units[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        units[3] = static_cast<char>(0x80 | (cp & 0x3F));
        count = 4;
      }
      result.Put(units, count);
    }
  }
  return result.Finish();
}

}  // namespace

size_t OsUtf16ToUtf8(const char16_t* text, char* out, size_t capacity) {
  return EncodeUtf16(text, out, capacity, false);
}

size_t OsUtf16ToBytes(const char16_t* text, char* out, size_t capacity) {
  return EncodeUtf16(text, out, capacity, true);
}

namespace {

// A U+FFFD that the text spells out itself, not one that stands for an
// invalid sequence.
bool SpellsReplacement(const unsigned char* p) {
  return p[0] == 0xEF && p[1] == 0xBF && p[2] == 0xBD;
}

// bytes: each byte that starts no valid sequence becomes U+DC00 + byte.
size_t DecodeUtf8Text(const char* text, char16_t* out, size_t capacity, bool bytes) {
  BoundedOut<char16_t> result(out, capacity);
  if (text != nullptr) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
      const unsigned char* start = p;
      char32_t cp = DecodeUtf8(p);
      if (bytes && cp == kReplacement && !SpellsReplacement(start)) {
        cp = kEscapeBase + *start;
        p = start + 1;
      }
      char16_t units[2];
      size_t count = 1;
      if (cp >= 0x10000) {
        cp -= 0x10000;
        units[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
        units[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        count = 2;
      } else {
        units[0] = static_cast<char16_t>(cp);
      }
      result.Put(units, count);
    }
  }
  return result.Finish();
}

}  // namespace

size_t OsUtf8ToUtf16(const char* text, char16_t* out, size_t capacity) {
  return DecodeUtf8Text(text, out, capacity, false);
}

size_t OsBytesToUtf16(const char* text, char16_t* out, size_t capacity) {
  return DecodeUtf8Text(text, out, capacity, true);
}
