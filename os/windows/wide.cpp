// Wide text helpers on char16_t (see os/wide.h). The C runtime's functions
// are used where they do exactly what the contract says; the bounded copies,
// the tokeniser, the number reader and the formatter are our own, because
// the runtime's secure functions end the process on a buffer too small, its
// wcstok keeps its position in a global, and its _wtoi does not saturate.
#include "os/wide.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "os/windows/wide_cast.h"

namespace {

using kx_os::Utf16;
using kx_os::Wide;

// Appends to a bounded buffer; remembers whether anything was cut.
class Writer {
 public:
  Writer(char16_t* buffer, int capacity) : buffer_(buffer), capacity_(capacity) {}
  void Put(char16_t c) {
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

// Decimal digits of value into out (>= 11 characters).
void DecimalText(unsigned int value, char* out) {
  char reversed[11];
  int n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  int i = 0;
  while (n > 0) out[i++] = reversed[--n];
  out[i] = 0;
}

}  // namespace

// Ordinal, unlike kernel32's lstrcmpW, which compares linguistically.
int lstrcmpW(const char16_t* a, const char16_t* b) {
  if (a == nullptr) a = u"";
  if (b == nullptr) b = u"";
  return wcscmp(a, b);
}

char16_t* CharLowerW(char16_t* text) {
  if (text == nullptr) return text;
  return Utf16(::CharLowerW(Wide(text)));
}

char16_t* _wcsupr(char16_t* text) {
  if (text == nullptr) return text;
  return Utf16(::_wcsupr(Wide(text)));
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
    char16_t kind = p[1];
    char digits[12];
    if (kind == u'%') {
      out.Put(u'%');
    } else if (kind == u's') {
      const char16_t* text = va_arg(args, const char16_t*);
      if (text == nullptr) {
        out.PutAscii("(null)");
      } else {
        out.Put(text);
      }
    } else if (kind == u'd') {
      int value = va_arg(args, int);
      if (value < 0) out.Put(u'-');
      DecimalText(value < 0 ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value),
                  digits);
      out.PutAscii(digits);
    } else if (kind == u'u') {
      DecimalText(va_arg(args, unsigned int), digits);
      out.PutAscii(digits);
    } else {
      out.Put(u'%');  // not supported: copied as it stands
      continue;
    }
    ++p;
  }
  return out.Finish();
}

size_t wcslen(const char16_t* text) { return ::wcslen(Wide(text)); }

int wcscmp(const char16_t* a, const char16_t* b) {
  int result = ::wcscmp(Wide(a), Wide(b));
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

char16_t* wcsncpy(char16_t* destination, const char16_t* source, size_t count) {
  return Utf16(::wcsncpy(Wide(destination), Wide(source), count));
}

int wcscpy_s(char16_t* destination, size_t capacity, const char16_t* source) {
  if (destination == nullptr || capacity == 0) return EINVAL;
  if (source == nullptr) {
    destination[0] = 0;
    return EINVAL;
  }
  size_t length = wcslen(source);
  if (length >= capacity) {
    destination[0] = 0;
    return ERANGE;
  }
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
  if (length >= capacity - start) {
    destination[0] = 0;
    return ERANGE;
  }
  std::memmove(destination + start, source, (length + 1) * sizeof(char16_t));
  return 0;
}

const char16_t* wcsstr(const char16_t* text, const char16_t* part) {
  return Utf16(::wcsstr(Wide(text), Wide(part)));
}

char16_t* wcsstr(char16_t* text, const char16_t* part) {
  return const_cast<char16_t*>(wcsstr(static_cast<const char16_t*>(text), part));
}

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
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  long long magnitude = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    magnitude = magnitude * 10 + (*p - u'0');
    if (magnitude > limit) magnitude = limit;  // stays saturated over later digits
  }
  return static_cast<int>(negative ? -magnitude : magnitude);
}

char16_t* _itow(int value, char16_t* buffer, int radix) {
  if (buffer == nullptr) return buffer;
  if (radix < 2 || radix > 36) {
    buffer[0] = 0;
    return buffer;
  }
  return Utf16(::_itow(value, Wide(buffer), radix));
}

size_t mbstowcs(char16_t* destination, const char* source, size_t count) {
  if (source == nullptr) return static_cast<size_t>(-1);
  return ::mbstowcs(Wide(destination), source, count);
}
