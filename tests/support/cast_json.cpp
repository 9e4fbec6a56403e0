#include "tests/support/cast_json.h"

#include <cstdint>
#include <cstdlib>

#include "pc/cp437.h"

const JsonValue* JsonValue::Member(std::string_view name) const {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == name) return &items[i];
  }
  return nullptr;
}

namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool Document(JsonValue& value, std::string& error) {
    SkipSpace();
    if (!Value(value)) {
      error = error_ + " at byte " + std::to_string(at_);
      return false;
    }
    SkipSpace();
    if (at_ != text_.size()) {
      error = "more after the value at byte " + std::to_string(at_);
      return false;
    }
    return true;
  }

 private:
  bool Fail(const char* reason) {
    error_ = reason;
    return false;
  }
  bool AtEnd() const { return at_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[at_]; }
  void SkipSpace() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) {
      ++at_;
    }
  }
  bool Literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return Fail("an unknown word");
    at_ += word.size();
    return true;
  }

  bool Value(JsonValue& value) {
    switch (Peek()) {
      case '{':
        value.kind = JsonValue::Kind::kObject;
        return Object(value);
      case '[':
        value.kind = JsonValue::Kind::kArray;
        return Array(value);
      case '"':
        value.kind = JsonValue::Kind::kString;
        return String(value.text);
      case 't':
        value.kind = JsonValue::Kind::kBoolean;
        value.boolean = true;
        return Literal("true");
      case 'f':
        value.kind = JsonValue::Kind::kBoolean;
        return Literal("false");
      case 'n':
        return Literal("null");
      default:
        value.kind = JsonValue::Kind::kNumber;
        return Number(value);
    }
  }

  bool Object(JsonValue& value) {
    ++at_;
    SkipSpace();
    if (Peek() == '}') return ++at_, true;
    for (;;) {
      SkipSpace();
      std::string key;
      if (Peek() != '"') return Fail("a member without a quoted name");
      if (!String(key)) return false;
      SkipSpace();
      if (Peek() != ':') return Fail("a member without a colon");
      ++at_;
      SkipSpace();
      JsonValue member;
      if (!Value(member)) return false;
      value.keys.push_back(std::move(key));
      value.items.push_back(std::move(member));
      SkipSpace();
      if (Peek() == '}') return ++at_, true;
      if (Peek() != ',') return Fail("an object not closed");
      ++at_;
    }
  }

  bool Array(JsonValue& value) {
    ++at_;
    SkipSpace();
    if (Peek() == ']') return ++at_, true;
    for (;;) {
      SkipSpace();
      JsonValue item;
      if (!Value(item)) return false;
      value.items.push_back(std::move(item));
      SkipSpace();
      if (Peek() == ']') return ++at_, true;
      if (Peek() != ',') return Fail("an array not closed");
      ++at_;
    }
  }

  bool Digits() {
    const size_t start = at_;
    while (Peek() >= '0' && Peek() <= '9') ++at_;
    return at_ > start;
  }

  bool Number(JsonValue& value) {
    const size_t start = at_;
    if (Peek() == '-') ++at_;
    if (Peek() == '0') {
      ++at_;
    } else if (!Digits()) {
      return Fail("not a value");
    }
    if (Peek() == '.') {
      ++at_;
      if (!Digits()) return Fail("a fraction without digits");
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++at_;
      if (Peek() == '+' || Peek() == '-') ++at_;
      if (!Digits()) return Fail("an exponent without digits");
    }
    value.text = std::string(text_.substr(start, at_ - start));
    value.number = std::strtod(value.text.c_str(), nullptr);
    return true;
  }

  bool Hex4(uint32_t& c) {
    if (at_ + 4 > text_.size()) return Fail("a \\u escape cut short");
    c = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = text_[at_++];
      const int digit = h >= '0' && h <= '9'   ? h - '0'
                        : h >= 'a' && h <= 'f' ? h - 'a' + 10
                        : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                               : -1;
      if (digit < 0) return Fail("a \\u escape with a non-hex digit");
      c = c << 4 | uint32_t(digit);
    }
    return true;
  }

  bool Escape(std::string& out) {
    const char c = Peek();
    ++at_;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out += c;
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        return Fail("an unknown escape");
    }
    uint32_t code;
    if (!Hex4(code)) return false;
    if (code >= 0xDC00 && code <= 0xDFFF) return Fail("a lone low surrogate");
    if (code >= 0xD800 && code <= 0xDBFF) {
      uint32_t low;
      if (text_.substr(at_, 2) != "\\u") return Fail("a lone high surrogate");
      at_ += 2;
      if (!Hex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return Fail("a high surrogate without its low one");
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    pc::AppendUtf8(out, char32_t(code));
    return true;
  }

  // One character of raw UTF-8, checked by its code point: no overlong form, no surrogate,
  // nothing past U+10FFFF.
  bool RawUtf8(std::string& out) {
    const uint8_t lead = uint8_t(Peek());
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF7) return Fail("a byte that begins no UTF-8 sequence");
    if (at_ + size_t(length) > text_.size()) return Fail("a UTF-8 sequence cut short");
    uint32_t code = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const uint8_t next = uint8_t(text_[at_ + size_t(k)]);
      if ((next & 0xC0) != 0x80) return Fail("a UTF-8 sequence broken off");
      code = code << 6 | (next & 0x3F);
    }
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length]) return Fail("an overlong UTF-8 sequence");
    if (code >= 0xD800 && code <= 0xDFFF) return Fail("a surrogate in UTF-8");
    if (code > 0x10FFFF) return Fail("a code point past U+10FFFF");
    out.append(text_.substr(at_, size_t(length)));
    at_ += size_t(length);
    return true;
  }

  bool String(std::string& out) {
    ++at_;
    for (;;) {
      if (AtEnd()) return Fail("a string not closed");
      const uint8_t c = uint8_t(Peek());
      if (c == '"') return ++at_, true;
      if (c < 0x20) return Fail("a raw control character in a string");
      if (c == '\\') {
        ++at_;
        if (!Escape(out)) return false;
      } else if (c >= 0x80) {
        if (!RawUtf8(out)) return false;
      } else {
        out += char(c);
        ++at_;
      }
    }
  }

  std::string_view text_;
  size_t at_ = 0;
  std::string error_;
};

}  // namespace

bool ParseJson(std::string_view text, JsonValue& value, std::string& error) {
  value = JsonValue();
  return Reader(text).Document(value, error);
}
