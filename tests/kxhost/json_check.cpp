#include "tests/kxhost/json_check.h"

#include <cstdlib>
#include <cstring>

namespace kxhost_test {
namespace {

const Json kMissing;

class Reader {
 public:
  explicit Reader(const std::string& text) : text_(text) {}

  bool Document(Json* out, std::string* error) {
    bool ok = Value(out, 0) && (Space(), pos_ == text_.size());
    if (!ok) *error = "not JSON at offset " + std::to_string(pos_);
    return ok;
  }

 private:
  void Space() {
    while (pos_ < text_.size() && std::strchr(" \t\r\n", text_[pos_]) != nullptr) ++pos_;
  }
  bool Take(char c) {
    Space();
    if (pos_ < text_.size() && text_[pos_] == c) return ++pos_, true;
    return false;
  }
  bool Word(const char* word) {
    size_t length = std::strlen(word);
    if (text_.compare(pos_, length, word) != 0) return false;
    pos_ += length;
    return true;
  }

  bool Value(Json* out, int depth) {
    if (depth > 64) return false;
    Space();
    if (pos_ >= text_.size()) return false;
    char c = text_[pos_];
    if (c == '{') return Object(out, depth);
    if (c == '[') return Array(out, depth);
    if (c == '"') return out->type = Json::Type::kString, String(&out->text);
    if (Word("true")) return out->type = Json::Type::kBool, out->boolean = true, true;
    if (Word("false")) return out->type = Json::Type::kBool, true;
    if (Word("null")) return true;
    return Number(out);
  }

  bool Object(Json* out, int depth) {
    out->type = Json::Type::kObject;
    ++pos_;
    if (Take('}')) return true;
    do {
      std::string name;
      Json value;
      Space();
      if (pos_ >= text_.size() || text_[pos_] != '"' || !String(&name) || !Take(':') ||
          !Value(&value, depth + 1)) {
        return false;
      }
      out->members.emplace_back(name, value);
    } while (Take(','));
    return Take('}');
  }

  bool Array(Json* out, int depth) {
    out->type = Json::Type::kArray;
    ++pos_;
    if (Take(']')) return true;
    do {
      Json value;
      if (!Value(&value, depth + 1)) return false;
      out->items.push_back(value);
    } while (Take(','));
    return Take(']');
  }

  bool Number(Json* out) {
    size_t start = pos_;
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    size_t digits = pos_;
    while (pos_ < text_.size() && std::strchr("0123456789.eE+-", text_[pos_]) != nullptr) ++pos_;
    if (pos_ == digits) return false;
    std::string number = text_.substr(start, pos_ - start);
    char* end = nullptr;
    out->number = std::strtod(number.c_str(), &end);
    out->type = Json::Type::kNumber;
    return *end == '\0';
  }

  bool Hex4(unsigned* out) {
    if (pos_ + 4 > text_.size()) return false;
    std::string hex = text_.substr(pos_, 4);
    char* end = nullptr;
    *out = static_cast<unsigned>(std::strtoul(hex.c_str(), &end, 16));
    pos_ += 4;
    return *end == '\0';
  }

  static void AppendUtf8(unsigned code, std::string* out) {
    if (code < 0x80) {
      out->push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (code >> 6)));
      out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out->push_back(static_cast<char>(0xE0 | (code >> 12)));
      out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | (code >> 18)));
      out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }

  bool Escape(std::string* out) {
    char c = text_[pos_++];
    const char* simple = std::strchr("\"\\/bfnrt", c);
    if (simple != nullptr && c != '\0') {
      static const char kValues[] = "\"\\/\b\f\n\r\t";
      out->push_back(kValues[simple - "\"\\/bfnrt"]);
      return true;
    }
    unsigned code = 0;
    if (c != 'u' || !Hex4(&code)) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
      unsigned low = 0;
      if (!Word("\\u") || !Hex4(&low) || low < 0xDC00 || low > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      return false;
    }
    AppendUtf8(code, out);
    return true;
  }

  // One well-formed UTF-8 sequence, copied to out.
  bool Utf8Sequence(std::string* out) {
    unsigned char lead = static_cast<unsigned char>(text_[pos_]);
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (length == 0 || pos_ + length > text_.size()) return false;
    for (size_t i = 1; i < length; ++i) {
      if ((static_cast<unsigned char>(text_[pos_ + i]) & 0xC0) != 0x80) return false;
    }
    out->append(text_, pos_, length);
    pos_ += length;
    return true;
  }

  bool String(std::string* out) {
    ++pos_;
    while (pos_ < text_.size()) {
      unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') return ++pos_, true;
      if (c < 0x20) return false;
      if (c == '\\') {
        ++pos_;
        if (pos_ >= text_.size() || !Escape(out)) return false;
      } else if (!Utf8Sequence(out)) {
        return false;
      }
    }
    return false;
  }

  const std::string& text_;
  size_t pos_ = 0;
};

}  // namespace

const Json& Json::operator[](const std::string& name) const {
  for (const auto& member : members) {
    if (member.first == name) return member.second;
  }
  return kMissing;
}

const Json& Json::operator[](size_t index) const {
  return index < items.size() ? items[index] : kMissing;
}

bool ParseJson(const std::string& text, Json* out, std::string* error) {
  *out = Json();
  return Reader(text).Document(out, error);
}

}  // namespace kxhost_test
