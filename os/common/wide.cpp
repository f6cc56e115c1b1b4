// Wide text helpers on char16_t (see os/wide.h) that are the same on every
// platform: the bounded copies, the tokeniser, the number reader and writer
// and the formatter. Case mapping and the locale's multibyte text are per
// platform (posix/wide.cpp, windows/wide.cpp).
#include "os/wide.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>

namespace {

// Appends to a bounded buffer; remembers whether anything was cut.
class Writer {
 public:
  // The buffer must not be null and the capacity must be at least 1, since Finish writes a
  // terminator even when nothing was put; wvnsprintfW checks both first.
  Writer(char16_t* buffer, int capacity) : buffer_(buffer), capacity_(capacity) {}
  void Put(char16_t c) {
    // One unit is kept for the terminator: with capacity 4 three units are stored, and a fourth
    // only sets cut_.
    if (length_ < capacity_ - 1) {
      buffer_[length_++] = c;
    } else {
      cut_ = true;
    }
  }
  void Put(const char16_t* text) {
    for (; *text != 0 && !cut_; ++text) Put(*text);
  }
  void PutAscii(const char* text) {
    for (; *text != 0 && !cut_; ++text) Put(static_cast<char16_t>(*text));
  }
  int Finish() {
    buffer_[length_] = 0;
    // After a cut the buffer still holds the terminated beginning of the text; only the result
    // tells.
    return cut_ ? -1 : length_;
  }

 private:
  char16_t* buffer_;
  int capacity_;
  int length_ = 0;
  bool cut_ = false;
};

bool IsWhiteSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

bool IsDelimiter(char16_t c, const char16_t* delimiters) {
  for (const char16_t* d = delimiters; *d != 0; ++d) {
    if (*d == c) return true;
  }
  return false;
}

// Digits of value in the radix, most significant first, into out (>= 33).
void UnsignedToText(unsigned int value, unsigned int radix, char* out) {
  // Radix 2 needs the most room, 32 digits. The lowest digit comes first: 26 in radix 16 gives
  // 'a', then '1', and is turned round to "1a".
  char reversed[33];
  int n = 0;
  // The body runs once even for zero, which gives "0" rather than an empty text.
  do {
    unsigned int digit = value % radix;
    reversed[n++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + (digit - 10));
    value /= radix;
  } while (value != 0);
  int i = 0;
  while (n > 0) out[i++] = reversed[--n];
  out[i] = 0;
}

}  // namespace

int lstrcmpW(const char16_t* a, const char16_t* b) {
  // A null text compares as an empty one; wcscmp itself reads both pointers unchecked.
  if (a == nullptr) a = u"";
  if (b == nullptr) b = u"";
  return wcscmp(a, b);
}

int wnsprintfW(char16_t* buffer, int capacity, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int result = wvnsprintfW(buffer, capacity, format, args);
  va_end(args);
  return result;
}

int wvnsprintfW(char16_t* buffer, int capacity, const char16_t* format, va_list args) {
  if (buffer == nullptr || capacity <= 0) return -1;
  Writer out(buffer, capacity);
  if (format == nullptr) return out.Finish();
  for (const char16_t* p = format; *p != 0; ++p) {
    if (*p != u'%') {
      out.Put(*p);
      continue;
    }
    // At worst this reads the terminator, as *p is a percent sign; a lone one at the end is then
    // copied by the last branch.
    char16_t kind = p[1];
    if (kind == u'%') {
      out.Put(u'%');
      ++p;
    } else if (kind == u's') {
      const char16_t* text = va_arg(args, const char16_t*);
      if (text == nullptr) {
        out.PutAscii("(null)");
      } else {
        out.Put(text);
      }
      ++p;
    } else if (kind == u'd') {
      int value = va_arg(args, int);
      char digits[34];
      if (value < 0) {
        digits[0] = '-';
        // Negating as unsigned also works for INT_MIN, whose magnitude 2147483648 does not fit an
        // int.
        UnsignedToText(0u - static_cast<unsigned int>(value), 10, digits + 1);
      } else {
        UnsignedToText(static_cast<unsigned int>(value), 10, digits);
      }
      out.PutAscii(digits);
      ++p;
    } else if (kind == u'u') {
      char digits[33];
      UnsignedToText(va_arg(args, unsigned int), 10, digits);
      out.PutAscii(digits);
      ++p;
    } else {
      // Only the percent sign is consumed, so the next round copies the character after it: "%x"
      // comes out as "%x", and no argument is taken for it.
      out.Put(u'%');  // not supported: copied as it stands
    }
  }
  return out.Finish();
}

size_t wcslen(const char16_t* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

int wcscmp(const char16_t* a, const char16_t* b) {
  // Testing a for its end is enough: if b ends first, the units differ and the loop stops.
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

// The rest of the count is filled with zeros, but a source of count or more units leaves no
// terminator: "abcd" with count 3 stores just "abc".
char16_t* wcsncpy(char16_t* destination, const char16_t* source, size_t count) {
  size_t i = 0;
  for (; i < count && source[i] != 0; ++i) destination[i] = source[i];
  for (; i < count; ++i) destination[i] = 0;
  return destination;
}

int wcscpy_s(char16_t* destination, size_t capacity, const char16_t* source) {
  if (destination == nullptr || capacity == 0) return EINVAL;
  if (source == nullptr) {
    destination[0] = 0;
    return EINVAL;
  }
  size_t length = wcslen(source);
  // Text that does not fit is refused whole, leaving an empty destination instead of a cut copy.
  if (length >= capacity) {
    destination[0] = 0;
    return ERANGE;
  }
  // The extra unit carries the terminator along, and memmove allows the two ranges to overlap.
  std::memmove(destination, source, (length + 1) * sizeof(char16_t));
  return 0;
}

int wcscat_s(char16_t* destination, size_t capacity, const char16_t* source) {
  if (destination == nullptr || capacity == 0) return EINVAL;
  if (source == nullptr) {
    destination[0] = 0;
    return EINVAL;
  }
  size_t start = 0;
  while (start < capacity && destination[start] != 0) ++start;
  if (start == capacity) {  // the destination is not terminated within its capacity
    destination[0] = 0;
    return EINVAL;
  }
  size_t length = wcslen(source);
  // With capacity 8 and 5 units present, 3 are left: two more units fit with their terminator,
  // three give ERANGE and also clear the old text.
  if (length >= capacity - start) {
    destination[0] = 0;
    return ERANGE;
  }
  std::memmove(destination + start, source, (length + 1) * sizeof(char16_t));
  return 0;
}

const char16_t* wcsstr(const char16_t* text, const char16_t* part) {
  if (*part == 0) return text;
  for (; *text != 0; ++text) {
    size_t i = 0;
    while (part[i] != 0 && text[i] == part[i]) ++i;
    if (part[i] == 0) return text;
  }
  return nullptr;
}

char16_t* wcsstr(char16_t* text, const char16_t* part) {
  // The cast to const picks the other overload; without it this function would call itself.
  return const_cast<char16_t*>(wcsstr(static_cast<const char16_t*>(text), part));
}

// Pass the text on the first call and null afterwards; context carries the position. The text is
// changed in place: ",,a,b" split at commas yields "a", "b", then null, with no empty tokens.
char16_t* wcstok(char16_t* text, const char16_t* delimiters, char16_t** context) {
  if (context == nullptr || delimiters == nullptr) return nullptr;
  char16_t* p = text != nullptr ? text : *context;
  if (p == nullptr) return nullptr;
  while (*p != 0 && IsDelimiter(*p, delimiters)) ++p;
  if (*p == 0) {
    *context = p;
    return nullptr;
  }
  char16_t* token = p;
  while (*p != 0 && !IsDelimiter(*p, delimiters)) ++p;
  // At the end of the text p stays on the terminator, so the next call finds nothing and returns
  // null.
  if (*p != 0) {
    *p = 0;
    ++p;
  }
  *context = p;
  return token;
}

int _wtoi(const char16_t* text) {
  if (text == nullptr) return 0;
  const char16_t* p = text;
  while (IsWhiteSpace(*p)) ++p;
  bool negative = false;
  if (*p == u'+' || *p == u'-') {
    negative = *p == u'-';
    ++p;
  }
  // Accumulate the magnitude up to one past INT_MAX, then saturate.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  long long magnitude = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    magnitude = magnitude * 10 + (*p - u'0');
    // Clamping after each digit keeps the next multiplication by ten well within long long,
    // however many digits follow.
    if (magnitude > limit) {
      magnitude = limit;
      // keep consuming digits; the value stays saturated
    }
  }
  return static_cast<int>(negative ? -magnitude : magnitude);
}

// The buffer's size is not known here: the caller must provide up to 33 units, for 32 binary
// digits and the terminator.
char16_t* _itow(int value, char16_t* buffer, int radix) {
  if (buffer == nullptr) return buffer;
  if (radix < 2 || radix > 36) {
    buffer[0] = 0;
    return buffer;
  }
  char digits[34];
  // Only radix 10 shows a sign: -1 gives "-1" there, but "ffffffff" in radix 16.
  if (radix == 10 && value < 0) {
    digits[0] = '-';
    UnsignedToText(0u - static_cast<unsigned int>(value), 10, digits + 1);
  } else {
    // Other radixes show the bits of the value, as the C runtime does.
    UnsignedToText(static_cast<unsigned int>(value), static_cast<unsigned int>(radix), digits);
  }
  int i = 0;
  for (; digits[i] != 0; ++i) buffer[i] = static_cast<char16_t>(digits[i]);
  buffer[i] = 0;
  return buffer;
}
