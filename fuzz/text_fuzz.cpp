// The platform layer's text helpers (os/utf.h, os/wide.h) on arbitrary text
// and sizes, each against a plain model of what its contract says:
//   - UTF conversion: the count is the whole result's, whatever the
//     capacity; a cut output is terminated, a prefix of the whole one and
//     never splits a character; valid text goes there and back unchanged;
//   - bounded copies (wcscpy_s, wcscat_s, wcsncpy) never write past the
//     capacity and store what the contract says;
//   - the tokenizer gives the non-empty pieces between delimiters;
//   - the number reader saturates; the number writer writes what the C
//     runtime does; the search finds the first occurrence;
//   - the formatter (%s %d %u %%) stores the formatted text, cut to the
//     capacity, and says when it cut.
// Every buffer is a heap block of exactly its capacity, so that ASan sees a
// write one unit too far.
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "os/utf.h"
#include "os/wide.h"

namespace {

using Text = std::u16string;

// A heap block of exactly count units.
template <typename Unit>
std::unique_ptr<Unit[]> Block(size_t count) {
  return std::unique_ptr<Unit[]>(new Unit[count == 0 ? 1 : count]);
}

Text WideText(FuzzedDataProvider& input, size_t max_units) {
  Text text;
  size_t units = input.ConsumeIntegralInRange<size_t>(0, max_units);
  for (size_t i = 0; i < units && input.remaining_bytes() >= 2; ++i) {
    auto unit = input.ConsumeIntegral<uint16_t>();
    if (unit != 0) text.push_back(static_cast<char16_t>(unit));
  }
  return text;
}

std::string NarrowText(FuzzedDataProvider& input, size_t max_bytes) {
  std::string text = input.ConsumeRandomLengthString(max_bytes);
  return std::string(text.c_str());  // up to the first NUL
}

// The code points of a UTF-16 text: units of a character stay together.
bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

bool ValidUtf16(const Text& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsHighSurrogate(text[i])) {
      if (i + 1 >= text.size() || !IsLowSurrogate(text[i + 1])) return false;
      ++i;
    } else if (IsLowSurrogate(text[i])) {
      return false;
    }
  }
  return true;
}

// A UTF-8 continuation byte never starts a character.
bool StartsCharacter(const std::string& text, size_t at) {
  return at == text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

bool StartsCharacter(const Text& text, size_t at) {
  return at == 0 || at == text.size() || !IsLowSurrogate(text[at]) ||
         !IsHighSurrogate(text[at - 1]);
}

std::string ToUtf8(const Text& text, size_t capacity, size_t* needed) {
  auto out = Block<char>(capacity);
  *needed = OsUtf16ToUtf8(text.c_str(), capacity == 0 ? nullptr : out.get(), capacity);
  return capacity == 0 ? std::string() : std::string(out.get());
}

Text ToUtf16(const std::string& text, size_t capacity, size_t* needed) {
  auto out = Block<char16_t>(capacity);
  *needed = OsUtf8ToUtf16(text.c_str(), capacity == 0 ? nullptr : out.get(), capacity);
  return capacity == 0 ? Text() : Text(out.get());
}

// The largest prefix of whole, which fits capacity - 1 units and ends at a
// character boundary.
template <typename String>
void CheckCut(const String& whole, const String& cut, size_t capacity) {
  if (capacity == 0) return;
  if (whole.size() < capacity) {
    KX_FUZZ_CHECK(cut == whole);
    return;
  }
  KX_FUZZ_CHECK(cut.size() < capacity && whole.compare(0, cut.size(), cut) == 0);
  KX_FUZZ_CHECK(StartsCharacter(whole, cut.size()));
  // No longer prefix would have fitted: the next character does not.
  size_t next = cut.size() + 1;
  while (next < whole.size() && !StartsCharacter(whole, next)) ++next;
  KX_FUZZ_CHECK(next > capacity - 1);
}

void CheckUtf(FuzzedDataProvider& input) {
  size_t capacity = input.ConsumeIntegralInRange<size_t>(0, 64);
  std::string narrow = NarrowText(input, 256);
  size_t needed = 0;
  size_t again = 0;
  Text wide = ToUtf16(narrow, narrow.size() * 2 + 1, &needed);
  KX_FUZZ_CHECK(wide.size() == needed);
  Text cut = ToUtf16(narrow, capacity, &again);
  KX_FUZZ_CHECK(again == needed);
  CheckCut(wide, cut, capacity);
  // Decoded text is valid UTF-16 and goes back to itself.
  KX_FUZZ_CHECK(ValidUtf16(wide));
  std::string back = ToUtf8(wide, wide.size() * 3 + 1, &needed);
  KX_FUZZ_CHECK(ToUtf16(back, back.size() * 2 + 1, &again) == wide);

  Text units = WideText(input, 128);
  std::string encoded = ToUtf8(units, units.size() * 3 + 1, &needed);
  KX_FUZZ_CHECK(encoded.size() == needed);
  std::string encoded_cut = ToUtf8(units, capacity, &again);
  KX_FUZZ_CHECK(again == needed);
  CheckCut(encoded, encoded_cut, capacity);
  Text decoded = ToUtf16(encoded, encoded.size() * 2 + 1, &again);
  if (ValidUtf16(units)) KX_FUZZ_CHECK(decoded == units);
  KX_FUZZ_CHECK(decoded.size() == units.size());  // a lone surrogate becomes one U+FFFD
}

void CheckCopies(FuzzedDataProvider& input) {
  size_t capacity = input.ConsumeIntegralInRange<size_t>(0, 40);
  Text first = WideText(input, 48);
  Text second = WideText(input, 48);
  auto buffer = Block<char16_t>(capacity);
  int copied = wcscpy_s(capacity == 0 ? nullptr : buffer.get(), capacity, first.c_str());
  if (capacity == 0) {
    KX_FUZZ_CHECK(copied == EINVAL);
    return;
  }
  KX_FUZZ_CHECK((copied == 0) == (first.size() < capacity));
  KX_FUZZ_CHECK(Text(buffer.get()) == (copied == 0 ? first : Text()));
  int joined = wcscat_s(buffer.get(), capacity, second.c_str());
  Text whole = (copied == 0 ? first : Text()) + second;
  KX_FUZZ_CHECK((joined == 0) == (whole.size() < capacity));
  KX_FUZZ_CHECK(Text(buffer.get()) == (joined == 0 ? whole : Text()));

  // wcsncpy: count units, zero-filled, unterminated when the source is as long.
  wcsncpy(buffer.get(), second.c_str(), capacity);
  for (size_t i = 0; i < capacity; ++i) {
    KX_FUZZ_CHECK(buffer[i] == (i < second.size() ? second[i] : 0));
  }
  // An unterminated destination is refused, not read past its capacity.
  for (size_t i = 0; i < capacity; ++i) buffer[i] = u'x';
  KX_FUZZ_CHECK(wcscat_s(buffer.get(), capacity, u"") == EINVAL && buffer[0] == 0);
}

void CheckTokens(FuzzedDataProvider& input) {
  Text delimiters = WideText(input, 4);
  Text text = WideText(input, 64);
  std::vector<Text> expected;
  Text piece;
  for (char16_t unit : text + delimiters.substr(0, 1)) {
    if (delimiters.find(unit) != Text::npos) {
      if (!piece.empty()) expected.push_back(piece);
      piece.clear();
    } else {
      piece.push_back(unit);
    }
  }
  if (!piece.empty()) expected.push_back(piece);
  auto buffer = Block<char16_t>(text.size() + 1);
  text.copy(buffer.get(), text.size());
  buffer[text.size()] = 0;
  char16_t* context = nullptr;
  std::vector<Text> tokens;
  for (char16_t* token = wcstok(buffer.get(), delimiters.c_str(), &context); token != nullptr;
       token = wcstok(nullptr, delimiters.c_str(), &context)) {
    tokens.emplace_back(token);
    KX_FUZZ_CHECK(tokens.size() <= text.size());
  }
  KX_FUZZ_CHECK(tokens == expected);
}

// What _wtoi reads: white space, a sign, decimal digits, saturated.
int ModelNumber(const Text& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = std::min<long long>(value * 10 + (text[i] - u'0'), 1LL << 32);
  }
  if (negative)
    return value > -static_cast<long long>(INT_MIN) ? INT_MIN : static_cast<int>(-value);
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

Text ModelDigits(int value, int radix) {
  if (radix < 2 || radix > 36) return Text();
  bool negative = radix == 10 && value < 0;
  unsigned int magnitude =
      negative ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
  Text digits;
  do {
    unsigned int digit = magnitude % static_cast<unsigned int>(radix);
    digits.insert(digits.begin(),
                  static_cast<char16_t>(digit < 10 ? u'0' + digit : u'a' + digit - 10));
    magnitude /= static_cast<unsigned int>(radix);
  } while (magnitude != 0);
  return negative ? u"-" + digits : digits;
}

Text ModelUnsigned(unsigned int value) {
  Text digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value != 0);
  return digits;
}

void CheckNumbers(FuzzedDataProvider& input) {
  Text text = WideText(input, 24);
  if (input.ConsumeBool())
    text = Text(u" \t-+0123456789").substr(input.ConsumeIntegralInRange<size_t>(0, 13)) + text;
  KX_FUZZ_CHECK(_wtoi(text.c_str()) == ModelNumber(text));
  int value = input.ConsumeIntegral<int>();
  int radix = input.ConsumeIntegralInRange<int>(-1, 40);
  auto buffer = Block<char16_t>(33);
  KX_FUZZ_CHECK(_itow(value, buffer.get(), radix) == buffer.get());
  KX_FUZZ_CHECK(Text(buffer.get()) == ModelDigits(value, radix));

  Text part = WideText(input, 4);
  const char16_t* found = wcsstr(text.c_str(), part.c_str());
  size_t at = text.find(part);
  KX_FUZZ_CHECK(found == (at == Text::npos ? nullptr : text.c_str() + at));
  KX_FUZZ_CHECK((wcscmp(text.c_str(), part.c_str()) == 0) == (text == part));
  KX_FUZZ_CHECK(wcslen(text.c_str()) == text.size());
}

// One argument of a format: what %s, %d or %u consumes.
struct Argument {
  char16_t kind;
  Text text;
  int number;
};

// The formatter's arguments are passed as they are consumed; up to four.
template <typename... Args>
int Format(char16_t* buffer, int capacity, const Text& format, const std::vector<Argument>& list,
           size_t next, Args... args) {
  if (next == list.size()) return wnsprintfW(buffer, capacity, format.c_str(), args...);
  if constexpr (sizeof...(Args) < 4) {
    const Argument& argument = list[next];
    if (argument.kind == u's') {
      return Format(
          buffer, capacity, format, list, next + 1, args...,
          argument.number < 0 ? static_cast<const char16_t*>(nullptr) : argument.text.c_str());
    }
    if (argument.kind == u'd')
      return Format(buffer, capacity, format, list, next + 1, args..., argument.number);
    return Format(buffer, capacity, format, list, next + 1, args...,
                  static_cast<unsigned int>(argument.number));
  }
  return -2;  // not reached: at most four arguments are made
}

void CheckFormat(FuzzedDataProvider& input) {
  int capacity = input.ConsumeIntegralInRange<int>(1, 48);
  Text raw = WideText(input, 24);
  // The format up to a fifth conversion, and the text it should give.
  Text format;
  Text expected;
  std::vector<Argument> arguments;
  for (size_t i = 0; i < raw.size(); ++i) {
    char16_t unit = raw[i];
    char16_t kind = i + 1 < raw.size() ? raw[i + 1] : 0;
    if (unit != u'%' || (kind != u's' && kind != u'd' && kind != u'u' && kind != u'%')) {
      format.push_back(unit);
      expected.push_back(unit);
      continue;
    }
    if (kind != u'%' && arguments.size() == 4) break;
    format += unit;
    format += kind;
    ++i;
    if (kind == u'%') {
      expected.push_back(u'%');
      continue;
    }
    Argument argument{kind, WideText(input, 8), input.ConsumeIntegral<int>()};
    if (kind == u's') {
      expected += argument.number < 0 ? Text(u"(null)") : argument.text;
    } else if (kind == u'd') {
      expected += ModelDigits(argument.number, 10);
    } else {
      expected += ModelUnsigned(static_cast<unsigned int>(argument.number));
    }
    arguments.push_back(argument);
  }
  auto buffer = Block<char16_t>(static_cast<size_t>(capacity));
  int result = Format(buffer.get(), capacity, format, arguments, 0);
  bool fits = expected.size() < static_cast<size_t>(capacity);
  KX_FUZZ_CHECK(result == (fits ? static_cast<int>(expected.size()) : -1));
  KX_FUZZ_CHECK(Text(buffer.get()) == (fits ? expected : expected.substr(0, capacity - 1)));
}

void CheckCase(FuzzedDataProvider& input) {
  Text text = WideText(input, 32);
  auto buffer = Block<char16_t>(text.size() + 1);
  text.copy(buffer.get(), text.size());
  buffer[text.size()] = 0;
  CharLowerW(buffer.get());
  KX_FUZZ_CHECK(wcslen(buffer.get()) == text.size());
  _wcsupr(buffer.get());
  KX_FUZZ_CHECK(wcslen(buffer.get()) == text.size());
  std::string narrow = NarrowText(input, 32);
  size_t needed = mbstowcs(static_cast<char16_t*>(nullptr), narrow.c_str(), 0);
  if (needed != static_cast<size_t>(-1)) {
    auto out = Block<char16_t>(needed + 1);
    KX_FUZZ_CHECK(mbstowcs(out.get(), narrow.c_str(), needed + 1) == needed);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  switch (input.ConsumeIntegralInRange<int>(0, 5)) {
    case 0:
      CheckUtf(input);
      break;
    case 1:
      CheckCopies(input);
      break;
    case 2:
      CheckTokens(input);
      break;
    case 3:
      CheckNumbers(input);
      break;
    case 4:
      CheckFormat(input);
      break;
    default:
      CheckCase(input);
      break;
  }
  return 0;
}
