#include "platform/shell/gtk/call_json.h"

#include <locale.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace orvek::platform::shell::gtk {
namespace {

using nlohmann::json;

// Bytes a string run stops at: the closing quote, an escape, a control character (never
// allowed raw) and every non-ASCII byte (checked as UTF-8 on the slow path).
constexpr std::array<bool, 256> kStringStop = [] {
  std::array<bool, 256> stop{};
  for (int c = 0; c < 0x20; ++c) stop[c] = true;
  for (int c = 0x80; c < 0x100; ++c) stop[c] = true;
  stop['"'] = true;
  stop['\\'] = true;
  return stop;
}();

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

class Parser {
 public:
  explicit Parser(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {
    if (text.starts_with("\xEF\xBB\xBF")) p_ += 3;
  }

  std::optional<json> parse() {
    json root;
    // The open containers, innermost last. Elements of an array are only appended while
    // that array is innermost, so these pointers stay valid.
    std::vector<json*> open;
    json* slot = &root;
    while (true) {
      skip_space();
      if (p_ == end_) return std::nullopt;
      bool opened = false;
      switch (*p_) {
        case '{':
          ++p_;
          *slot = json::object();
          skip_space();
          if (p_ < end_ && *p_ == '}') {
            ++p_;
          } else {
            if (open.size() == kMaxCallJsonDepth) return std::nullopt;
            open.push_back(slot);
            if (!(slot = member_slot(*slot))) return std::nullopt;
            opened = true;
          }
          break;
        case '[':
          ++p_;
          *slot = json::array();
          skip_space();
          if (p_ < end_ && *p_ == ']') {
            ++p_;
          } else {
            if (open.size() == kMaxCallJsonDepth) return std::nullopt;
            open.push_back(slot);
            slot = &slot->get_ref<json::array_t&>().emplace_back();
            opened = true;
          }
          break;
        case '"': {
          std::string text;
          if (!string(text)) return std::nullopt;
          *slot = std::move(text);
          break;
        }
        case 't':
          if (!literal("true")) return std::nullopt;
          *slot = true;
          break;
        case 'f':
          if (!literal("false")) return std::nullopt;
          *slot = false;
          break;
        case 'n':
          if (!literal("null")) return std::nullopt;
          *slot = nullptr;
          break;
        default:
          if (!number(*slot)) return std::nullopt;
          break;
      }
      if (opened) continue;

      // A value is complete: close containers until one takes another element.
      while (true) {
        skip_space();
        if (open.empty()) {
          if (p_ != end_) return std::nullopt;
          return root;
        }
        if (p_ == end_) return std::nullopt;
        json* container = open.back();
        char c = *p_++;
        if (c == ',') {
          if (container->is_object()) {
            skip_space();
            if (!(slot = member_slot(*container))) return std::nullopt;
          } else {
            slot = &container->get_ref<json::array_t&>().emplace_back();
          }
          break;
        }
        if (c != (container->is_object() ? '}' : ']')) return std::nullopt;
        open.pop_back();
      }
    }
  }

 private:
  void skip_space() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::string_view(p_, word.size()) != word) {
      return false;
    }
    p_ += word.size();
    return true;
  }

  // Reads `"key" :` and answers where the member's value goes.
  json* member_slot(json& object) {
    if (p_ == end_ || *p_ != '"') return nullptr;
    std::string key;
    if (!string(key)) return nullptr;
    skip_space();
    if (p_ == end_ || *p_ != ':') return nullptr;
    ++p_;
    return &object.get_ref<json::object_t&>()[std::move(key)];
  }

  // At the opening quote.
  bool string(std::string& out) {
    ++p_;
    while (true) {
      const char* run = p_;
      while (p_ < end_ && !kStringStop[static_cast<unsigned char>(*p_)]) ++p_;
      out.append(run, p_);
      if (p_ == end_) return false;
      auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c == '\\') {
        if (!escape(out)) return false;
      } else if (c >= 0x80) {
        if (!utf8_sequence(out)) return false;
      } else {
        return false;  // a raw control character
      }
    }
  }

  // At the backslash.
  bool escape(std::string& out) {
    if (end_ - p_ < 2) return false;
    char kind = p_[1];
    p_ += 2;
    switch (kind) {
      case '"':
        out.push_back('"');
        return true;
      case '\\':
        out.push_back('\\');
        return true;
      case '/':
        out.push_back('/');
        return true;
      case 'b':
        out.push_back('\b');
        return true;
      case 'f':
        out.push_back('\f');
        return true;
      case 'n':
        out.push_back('\n');
        return true;
      case 'r':
        out.push_back('\r');
        return true;
      case 't':
        out.push_back('\t');
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    auto unit = hex4();
    if (!unit) return false;
    std::uint32_t cp = *unit;
    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a low surrogate alone
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
      p_ += 2;
      auto low = hex4();
      if (!low || *low < 0xDC00 || *low > 0xDFFF) return false;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
    }
    append_utf8(out, cp);
    return true;
  }

  std::optional<std::uint32_t> hex4() {
    if (end_ - p_ < 4) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      int d = hex_digit(p_[i]);
      if (d < 0) return std::nullopt;
      value = value * 16 + static_cast<std::uint32_t>(d);
    }
    p_ += 4;
    return value;
  }

  // One well-formed UTF-8 sequence (no overlong form, no surrogate, nothing past U+10FFFF).
  bool utf8_sequence(std::string& out) {
    auto byte = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
    unsigned char lead = byte(0);
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (end_ - p_ < length) return false;
    if (byte(1) < low || byte(1) > high) return false;
    for (int i = 2; i < length; ++i) {
      if (byte(i) < 0x80 || byte(i) > 0xBF) return false;
    }
    out.append(p_, static_cast<std::size_t>(length));
    p_ += length;
    return true;
  }

  bool digits() {
    const char* start = p_;
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    return p_ != start;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  bool number(json& out) {
    const char* start = p_;
    bool negative = p_ < end_ && *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_) return false;
    if (*p_ == '0') {
      ++p_;
    } else if (!(*p_ >= '1' && *p_ <= '9') || !digits()) {
      return false;
    }
    bool integral = true;
    if (p_ < end_ && *p_ == '.') {
      ++p_;
      integral = false;
      if (!digits()) return false;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      integral = false;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!digits()) return false;
    }
    if (integral) {
      if (negative) {
        std::int64_t value = 0;
        if (std::from_chars(start, p_, value).ec == std::errc{}) {
          out = value;
          return true;
        }
      } else {
        std::uint64_t value = 0;
        if (std::from_chars(start, p_, value).ec == std::errc{}) {
          out = value;
          return true;
        }
      }
    }
    // An integer out of range is read as a double, like any other number.
    double value = 0;
    auto [end, ec] = std::from_chars(start, p_, value);
    if (ec == std::errc::result_out_of_range) {
      // The C library tells overflow (refused) from underflow (a tiny or zero value).
      static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
      std::string token(start, p_);
      value = strtod_l(token.c_str(), nullptr, c_locale);
    } else if (ec != std::errc{} || end != p_) {
      return false;
    }
    if (!std::isfinite(value)) return false;
    out = value;
    return true;
  }

  const char* p_;
  const char* end_;
};

}  // namespace

std::optional<nlohmann::json> parse_call_json(std::string_view text) {
  // The reference reader takes a NUL byte for the end of the input.
  return Parser(text.substr(0, text.find('\0'))).parse();
}

}  // namespace orvek::platform::shell::gtk
